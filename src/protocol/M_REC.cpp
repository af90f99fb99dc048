/*
 * Runs the Receive window, which asks the unit for a preset bank and sends delayed dump requests.
 * Start picks the first request from A____A::Receive_TYPE; requests given to Fire_Req wait for the
 * window's one timer and leave in Timer1_Action. The slider sets that wait and keeps it in
 * A____A::TimeIntRP, so the next window starts with it. Closing runs Event_Close, which stops the
 * timer and clears the shared receive state.
 */
#include "protocol/M_REC.h"

#include "core/A____A.h"
#include "midi/Module2.h"
#include "protocol/BankWinStyle.h"
#include "protocol/Vorn_Functions.h"

#include <QCloseEvent>
#include <algorithm>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

QPointer<M_REC> M_REC::instance_;

// Receive_TYPE has to be set before this call creates the window, because show() already applies
// the stored delay, and only for types 1 to 4. Callers must expect nullptr while the application
// shuts down.
M_REC* M_REC::get() {
    if (instance_) return instance_;
    if (QCoreApplication::closingDown()) return nullptr;
    // Stored before show(), so a nested call of get() while the window is being shown finds this
    // one instead of making a second.
    instance_ = new M_REC();
    instance_->show();
    return instance_;
}

M_REC* M_REC::existing() { return instance_; }

M_REC::M_REC(QWidget* parent) : QDialog(parent) {
    // Closing also deletes the window. instance_ is a QPointer and turns null by itself, but a raw
    // pointer kept by a caller would dangle.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Receive");
    BankWinStyle::dialogFrame(this, 397, 109);

    PBar = new QProgressBar(this);
    PBar->setGeometry(15, 8, 367, 17);
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    Stat = BankWinStyle::text(this, "-", 15, 27, 260, 15);

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(13, 73, 116, 16);
    HScroll1->setRange(0, 100);
    HScroll1->setValue(0);
    HScroll1->setSingleStep(1);
    HScroll1->setPageStep(20);
    HScroll1->setTracking(true);

    SSPanel1 = BankWinStyle::text(this, "-", 138, 74, 49, 15);

    PushButton1 = BankWinStyle::button(this, "Cancel", 215, 70, 75, 20);
    StartCom = BankWinStyle::button(this, "Start", 302, 70, 75, 20);
    StartCom->setDefault(true);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(5);

    PBar->setObjectName("PBar");
    Stat->setObjectName("Stat");
    HScroll1->setObjectName("HScroll1");
    SSPanel1->setObjectName("SSPanel1");
    PushButton1->setObjectName("PushButton1");
    StartCom->setObjectName("StartCom");
    Timer1->setObjectName("Timer1");

    connect(StartCom, &QPushButton::clicked, this, &M_REC::StartCom_Action);
    connect(PushButton1, &QPushButton::clicked, this, &M_REC::PushButton1_Action);
    connect(HScroll1, &QScrollBar::valueChanged, this, &M_REC::HScroll1_ValueChanged);
    connect(Timer1, &QTimer::timeout, this, &M_REC::Timer1_Action);

    // Other windows take no input while a transfer window is shown; showing
    // does not wait, so the accessor returns at once.
    setWindowModality(Qt::ApplicationModal);
}

void M_REC::StartCom_Action() {
    A____A::Receive_ON = true;
    switch (A____A::Receive_TYPE) {
    case 1:
        PBar->setMaximum(100);
        Stat->setText("Requesting User Preset Bank ");
        A____A::Rec_PST = 0;
        // The two banks differ only in the second argument: 1 asks for the user bank, 0 for the
        // factory bank.
        Vorn_Functions::Dump_Reqest(5, 1, 0);
        break;
    case 3:
        PBar->setMaximum(100);
        Stat->setText("Requesting Factory Preset Bank ");
        A____A::Rec_PST = 0;
        Vorn_Functions::Dump_Reqest(5, 0, 0);
        break;
    default:
        break;
    }
    Stat->setText("Check Kuvo Cube Communication");
    // One receive per window: a second Start would put Rec_PST back to 0
    // while replies to earlier requests are still on their way.
    StartCom->setEnabled(false);
}

// There is room for one waiting request: a second call before the timeout overwrites the first and
// starts the wait again.
void M_REC::Fire_Req(int32_t req, int32_t hh, int32_t ll) {
    FireReq = req;
    FireHH = hh;
    FireLL = ll;
    Timer1->start();
}

// QProgressBar ignores a value outside its range, so without the clamp 120 of 100 would leave the
// bar where it was instead of full.
void M_REC::setPBar(int value) { PBar->setValue(std::clamp(value, PBar->minimum(), PBar->maximum())); }

void M_REC::setStat(const std::string& text) {
    // Latin-1 maps each byte to one character, so no byte value can make the conversion fail.
    Stat->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void M_REC::Timer1_Action() {
    Timer1->stop();
    Vorn_Functions::Dump_Reqest(FireReq, FireHH, FireLL);
}

void M_REC::HScroll1_ValueChanged(int) { HScroll1_Change(); }

void M_REC::HScroll1_Change() {
    // Outside a receive the slider leaves the stored delay and the timer alone.
    if (A____A::Receive_TYPE < 1 || A____A::Receive_TYPE > 4) return;
    const int v = HScroll1->value();
    A____A::TimeIntRP = v;
    SSPanel1->setText(QString::number(v * 10) + " mS");
    // One step is 10 ms: position 20 shows "200 mS" and waits 201 ms. The extra 1 keeps position 0
    // at a wait of 1 ms.
    Timer1->setInterval(v * 10 + 1);
}

void M_REC::PushButton1_Action() { close(); }

void M_REC::Event_Activate() {
    Module2::BarPosEN = false;
    if (A____A::Receive_TYPE >= 1 && A____A::Receive_TYPE <= 4) {
        // Applies like a user move, also when the value does not change.
        const QSignalBlocker block(HScroll1);
        // The scroll bar limits the value to 0 to 100, and the call below writes the limited value
        // back to TimeIntRP.
        HScroll1->setValue(A____A::TimeIntRP);
        HScroll1_Change();
    }
}

// Reached from both closeEvent and done, since closing a dialog can pass through both. closed_
// lets only the first call act; a second could wipe the state that a newer window has set up in
// the meantime.
void M_REC::Event_Close() {
    if (closed_) return;
    closed_ = true;
    // A request still waiting must not go out once the window is closed.
    Timer1->stop();
    A____A::Receive_ON = false;
    A____A::Receive_TYPE = 0;
    Module2::BarPosEN = true;
    // The next reference makes a fresh window, even before this one is gone.
    if (instance_ == this) instance_ = nullptr;
}

void M_REC::closeEvent(QCloseEvent* event) {
    Event_Close();
    QDialog::closeEvent(event);
}

void M_REC::done(int result) {
    Event_Close();
    QDialog::done(result);
}

void M_REC::changeEvent(QEvent* event) {
    // The event comes both when the window gains and when it loses activation; only gaining it
    // counts.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
    QDialog::changeEvent(event);
}

void M_REC::showEvent(QShowEvent* event) {
    // Some platforms never activate a window (offscreen); what activation
    // sets up must hold as soon as the window shows.
    Event_Activate();
    QDialog::showEvent(event);
}
