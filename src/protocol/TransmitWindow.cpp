#include "protocol/M_TRN.h"

#include "core/A____A.h"
#include "core/WindowAccess.h"
#include "midi/Transport.h"
#include "protocol/ZZZZZQt.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

QPointer<M_TRN> M_TRN::instance_;

M_TRN* M_TRN::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new M_TRN; }, [](M_TRN* w) { w->show(); });
}

M_TRN* M_TRN::existing() { return instance_; }

M_TRN::M_TRN()
    : TransferWindow(Layout{"Transmit", QSize(395, 108), QRect(12, 8, 371, 12), QRect(11, 25, 260, 15),
                            QRect(12, 73, 111, 15), QRect(135, 73, 78, 17), QRect(214, 70, 75, 20),
                            QRect(300, 70, 75, 20)}) {
    BankTrnView::set(this);
}

M_TRN::~M_TRN() { BankTrnView::unset(this); }

void M_TRN::StartCom_Action() {
    A____A::Receive_ON = true;
    TRNINcR = 0;
    A____A::Receive_TYPE = 1;
    PBar->setMaximum(100);
    PBar->setValue(0);
    TransmitBrv();
    Stat->setText("Check Kuvo Cube Communication");
    StartCom->setEnabled(false);
}

void M_TRN::TransmitBrv() {
    if (A____A::Receive_TYPE != 1) return;
    // The last write's dump still waits out its pause: an acknowledgement now
    // cannot be its own (the unit repeated the one before), and taking it
    // would start the next write early and end the transmit before every
    // preset has left.
    if (TRNINcR > 0 && Transport::pending() > 0) return;
    // A preset whose data is damaged cannot be written and would bring no
    // acknowledgement: it is reported and skipped, so the transmit goes on.
    while (TRNINcR < 100 && !isFull(A____A::VORN_PRG[0][TRNINcR])) {
        const ProgRef& p = A____A::VORN_PRG[0][TRNINcR];
        ZZZZZ::Send_Write_Preset(p ? p->Data : std::string(), TRNINcR, p ? p->Name : std::string());
        ++TRNINcR;
        PBar->setValue(TRNINcR);
    }
    if (TRNINcR < 100) {
        const int32_t n = TRNINcR;
        const ProgRef& p = A____A::VORN_PRG[0][n];
        ZZZZZ::Send_Write_Preset(p->Data, n, p->Name);
        Stat->setText(QString("Transmiting Preset: U-%1  ").arg(n, 2, 10, QChar('0')) +
                      QString::fromLatin1(p->Name.data(), static_cast<qsizetype>(p->Name.size())));
        TRNINcR = n + 1;
        PBar->setValue(TRNINcR);
    } else {
        StartCom->setEnabled(true);
        close();
    }
}

void M_TRN::HScroll1_ValueChanged(int value) {
    // Stored and shown only: the acknowledgements set the pace of the writes.
    A____A::TimeIntTP = value;
    SSPanel1->setText(QString::number(value * 10) + " mS");
}

void M_TRN::Event_Activate() { Form_Activate(); }

void M_TRN::Form_Activate() {
    for (int32_t* t : {&A____A::TimeIntTP, &A____A::TimeIntTW, &A____A::TimeIntTC, &A____A::TimeIntTE})
        if (*t < 1) *t = 1;
    // Applies like a user move, also when the value does not change.
    const QSignalBlocker block(HScroll1);
    HScroll1->setValue(A____A::TimeIntTP);
    HScroll1_ValueChanged(HScroll1->value());
}

void M_TRN::Event_Close() {
    A____A::Receive_ON = false;
    A____A::Receive_TYPE = 0;
    if (instance_ == this) instance_ = nullptr;
    BankTrnView::unset(this);
}
