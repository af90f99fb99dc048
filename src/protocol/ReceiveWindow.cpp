#include "protocol/M_REC.h"

#include "core/A____A.h"
#include "core/WindowAccess.h"
#include "midi/Module2.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

QPointer<M_REC> M_REC::instance_;

M_REC* M_REC::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new M_REC; }, [](M_REC* w) { w->show(); });
}

M_REC* M_REC::existing() { return instance_; }

M_REC::M_REC()
    : TransferWindow(Layout{"Receive", QSize(397, 109), QRect(15, 8, 367, 17), QRect(15, 27, 260, 15),
                            QRect(13, 73, 116, 16), QRect(138, 74, 49, 15), QRect(215, 70, 75, 20),
                            QRect(302, 70, 75, 20)}) {
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(5);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, &M_REC::Timer1_Action);
    BankRecvView::set(this);
}

M_REC::~M_REC() { BankRecvView::unset(this); }

void M_REC::StartCom_Action() {
    A____A::Receive_ON = true;
    switch (A____A::Receive_TYPE) {
    case 1:
        PBar->setMaximum(100);
        Stat->setText("Requesting User Preset Bank ");
        A____A::Rec_PST = 0;
        Vorn_Functions::Dump_Reqest(UnitMsg::kReqStoredPreset, UnitMsg::kBankUser, 0);
        break;
    case 3:
        PBar->setMaximum(100);
        Stat->setText("Requesting Factory Preset Bank ");
        A____A::Rec_PST = 0;
        Vorn_Functions::Dump_Reqest(UnitMsg::kReqStoredPreset, UnitMsg::kBankFactory, 0);
        break;
    default:
        break;
    }
    Stat->setText("Check Kuvo Cube Communication");
    // One receive per window: a second Start would put Rec_PST back to 0
    // while replies to earlier requests are still on their way.
    StartCom->setEnabled(false);
}

void M_REC::Fire_Req(int32_t req, int32_t hh, int32_t ll) {
    FireReq = req;
    FireHH = hh;
    FireLL = ll;
    Timer1->start();
}

void M_REC::setPBar(int value) { PBar->setValue(std::clamp(value, PBar->minimum(), PBar->maximum())); }

void M_REC::setStat(const std::string& text) {
    Stat->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void M_REC::Timer1_Action() {
    Timer1->stop();
    Vorn_Functions::Dump_Reqest(FireReq, FireHH, FireLL);
}

void M_REC::HScroll1_ValueChanged(int) { HScroll1_Change(); }

void M_REC::HScroll1_Change() {
    if (A____A::Receive_TYPE < 1 || A____A::Receive_TYPE > 4) return;
    const int v = HScroll1->value();
    A____A::TimeIntRP = v;
    SSPanel1->setText(QString::number(v * 10) + " mS");
    Timer1->setInterval(v * 10 + 1);
}

void M_REC::Event_Activate() {
    Module2::BarPosEN = false;
    if (A____A::Receive_TYPE >= 1 && A____A::Receive_TYPE <= 4) {
        // Applies like a user move, also when the value does not change.
        const QSignalBlocker block(HScroll1);
        HScroll1->setValue(A____A::TimeIntRP);
        HScroll1_Change();
    }
}

void M_REC::Event_Close() {
    Timer1->stop();
    VORN_MIDI_Module::BankReceiveEnded();
    A____A::Receive_ON = false;
    A____A::Receive_TYPE = 0;
    Module2::BarPosEN = true;
    // The next reference makes a fresh window, even before this one is gone.
    if (instance_ == this) instance_ = nullptr;
    BankRecvView::unset(this);
}
