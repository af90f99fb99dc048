/*
 * Runs the Transmit window, which walks through the 100 user presets in A____A::VORN_PRG[0] and
 * writes them to the unit. Start resets TRNINcR and takes the first step; each further step is a
 * call of TransmitBrv from outside, and TRNINcR carries the position from one to the next.
 * A____A::Receive_TYPE must be 1 for a step to do anything. When no preset is left, the window
 * closes itself and Event_Close clears the shared receive state.
 */
#include "protocol/M_TRN.h"

#include "core/A____A.h"
#include "protocol/BankWinStyle.h"
#include "protocol/ZZZZZ_Send.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

QPointer<M_TRN> M_TRN::instance_;

M_TRN* M_TRN::get() {
    if (instance_) return instance_;
    if (QCoreApplication::closingDown()) return nullptr;
    // Assigned before show(), so that a nested get() returns this window rather than a second one.
    instance_ = new M_TRN();
    instance_->show();
    return instance_;
}

M_TRN* M_TRN::existing() { return instance_; }

M_TRN::M_TRN(QWidget* parent) : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Transmit");
    BankWinStyle::dialogFrame(this, 395, 108);

    PBar = new QProgressBar(this);
    PBar->setGeometry(12, 8, 371, 12);
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    Stat = BankWinStyle::text(this, "-", 11, 25, 260, 15);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(12, 73, 111, 15);
    HScroll1->setRange(0, 100);
    HScroll1->setValue(0);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(20);
    HScroll1->setTracking(true);

    SSPanel1 = BankWinStyle::text(this, "-", 135, 73, 78, 17);

    PushButton1 = BankWinStyle::button(this, "Cancel", 214, 70, 75, 20);
    StartCom = BankWinStyle::button(this, "Start", 300, 70, 75, 20);
    StartCom->setDefault(true);

    PBar->setObjectName("PBar");
    Stat->setObjectName("Stat");
    HScroll1->setObjectName("HScroll1");
    SSPanel1->setObjectName("SSPanel1");
    PushButton1->setObjectName("PushButton1");
    StartCom->setObjectName("StartCom");

    connect(StartCom, &QPushButton::clicked, this, &M_TRN::StartCom_Action);
    connect(PushButton1, &QPushButton::clicked, this, &M_TRN::PushButton1_Action);
    connect(HScroll1, &QScrollBar::valueChanged, this, &M_TRN::HScroll1_ValueChanged);

    setWindowModality(Qt::ApplicationModal);
}

void M_TRN::StartCom_Action() {
    A____A::Receive_ON = true;
    TRNINcR = 0;
    A____A::Receive_TYPE = 1;
    PBar->setMaximum(100);
    PBar->setValue(0);
    // Needs the index and Receive_TYPE set above: with another type TransmitBrv returns without
    // writing, and with an old index it would start in the middle of the bank.
    TransmitBrv();
    Stat->setText("Check Kuvo Cube Communication");
    StartCom->setEnabled(false);
}

void M_TRN::TransmitBrv() {
    if (A____A::Receive_TYPE != 1) return;
    // A preset whose data is damaged cannot be written and would bring no
    // acknowledgement: it is reported and skipped, so the transmit goes on.
    while (TRNINcR < 100 && !isFull(A____A::VORN_PRG[0][TRNINcR])) {
        const ProgRef& p = A____A::VORN_PRG[0][TRNINcR];
        // The entry may be null here, so empty strings stand in for its data and name.
        ZZZZZ::Send_Write_Preset(p ? p->Data : std::string(), TRNINcR, p ? p->Name : std::string());
        ++TRNINcR;
        PBar->setValue(TRNINcR);
    }
    if (TRNINcR < 100) {
        const int32_t n = TRNINcR;
        // The loop stopped at an entry that isFull accepted, so p is used without a null test.
        const ProgRef& p = A____A::VORN_PRG[0][n];
        ZZZZZ::Send_Write_Preset(p->Data, n, p->Name);
        // The number is padded to two digits: preset 7 shows as "U-07".
        Stat->setText(QString("Transmiting Preset: U-%1  ").arg(n, 2, 10, QChar('0')) +
                      QString::fromLatin1(p->Name.data(), static_cast<qsizetype>(p->Name.size())));
        // The index moves on with the write, not with its acknowledgement, so the bar counts
        // presets sent. After preset 99 it stands at 100, and the window stays open until one more
        // step finds nothing left.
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

void M_TRN::PushButton1_Action() { close(); }

void M_TRN::Event_Activate() { Form_Activate(); }

// Raises the four stored times to at least 1, then shows the first on the slider: a stored 0
// becomes 1 and reads "10 mS". Running it again changes nothing more, so both showing and
// activation may call it.
void M_TRN::Form_Activate() {
    for (int32_t* t : {&A____A::TimeIntTP, &A____A::TimeIntTW, &A____A::TimeIntTC, &A____A::TimeIntTE})
        if (*t < 1) *t = 1;
    // Applies like a user move, also when the value does not change.
    const QSignalBlocker block(HScroll1);
    HScroll1->setValue(A____A::TimeIntTP);
    HScroll1_ValueChanged(HScroll1->value());
}

// Both closeEvent and done come here, and closed_ keeps a second pass from clearing state that now
// belongs to a newer window.
void M_TRN::Event_Close() {
    if (closed_) return;
    closed_ = true;
    A____A::Receive_ON = false;
    // With the type at 0, an acknowledgement that arrives after closing finds TransmitBrv inactive
    // and writes no further preset.
    A____A::Receive_TYPE = 0;
    // Lets get() make a fresh window while this one still waits for its deletion.
    if (instance_ == this) instance_ = nullptr;
}

void M_TRN::closeEvent(QCloseEvent* event) {
    Event_Close();
    QDialog::closeEvent(event);
}

void M_TRN::done(int result) {
    Event_Close();
    QDialog::done(result);
}

void M_TRN::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
    QDialog::changeEvent(event);
}

void M_TRN::showEvent(QShowEvent* event) {
    Event_Activate();
    QDialog::showEvent(event);
}
