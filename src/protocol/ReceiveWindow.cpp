/*
 * Runs a bank receive as a chain of callbacks. startReceive resets the pass and asks for slot 0,
 * requestLater brings each following request, and bankReceived ends the pass with the fence, which
 * either closes the window or starts the confirm and confirmed walk over the slots. Failures in
 * any stage meet in stopReceive, which uses passEnded_, confirming_ and confirmAt_ to tell how far
 * the receive came. Callbacks hold the window by QPointer and do nothing once it is destroyed.
 */
#include "protocol/ReceiveWindow.h"

#include "core/BankTransfer.h"
#include "core/WindowAccess.h"
#include "midi/MidiInput.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

QPointer<ReceiveWindow> ReceiveWindow::instance_;

ReceiveWindow* ReceiveWindow::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new ReceiveWindow; }, [](ReceiveWindow* w) { w->show(); });
}

ReceiveWindow* ReceiveWindow::existing() { return instance_; }

ReceiveWindow::ReceiveWindow()
    : TransferWindow(Layout{"Receive", QSize(397, 109), QRect(15, 8, 367, 17), QRect(15, 27, 260, 15),
                            QRect(13, 73, 116, 16), QRect(138, 74, 49, 15), QRect(215, 70, 75, 20),
                            QRect(302, 70, 75, 20)}) {
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setTimerType(Qt::PreciseTimer);
    // A starting value; HScroll1_Change sets the interval from the scroll bar.
    Timer1->setInterval(5);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, &ReceiveWindow::Timer1_Action);
    ReceiveWindowView::set(this);
}

// Covers a window destroyed without its close step having run.
ReceiveWindow::~ReceiveWindow() { ReceiveWindowView::unset(this); }

void ReceiveWindow::StartCom_Action() {
    BankTransfer::start();
    switch (BankTransfer::kind()) {
    case TransferKind::UserPresets:
        startReceive(Bank::User);
        break;
    case TransferKind::FactoryPresets:
        startReceive(Bank::Factory);
        break;
    default:
        break;
    }
    Stat->setText("Check Kuvo Cube Communication");
    // One receive at a time: a second Start would put the next slot back to 0
    // while replies to earlier requests are still on their way.
    StartCom->setEnabled(false);
}

void ReceiveWindow::startReceive(Bank bank) {
    placeStatusLine();
    PBar->setMaximum(100);
    PBar->setValue(0);
    Stat->setText(bank == Bank::User ? "Requesting User Preset Bank " : "Requesting Factory Preset Bank ");
    // Must come before ask, which reads the next slot to tell what follows the request.
    BankTransfer::setNextSlot(0);
    bank_ = bank;
    passEnded_ = false;
    confirming_ = false;
    confirmAt_ = 0;
    TransferWait::beginPass();
    ask(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(bank), 0);
}

void ReceiveWindow::ask(int32_t command, int32_t firstArg, int32_t secondArg) {
    QPointer<ReceiveWindow> self(this);
    // The message type to wait for: a stored drum for a drum request, a stored preset for any
    // other command.
    const int32_t answer = command == UnitMsg::kRequestStoredDrum ? UnitMsg::kStoredDrum : UnitMsg::kStoredPreset;
    // With no pause asked for between items, the next item's round trip
    // begins with this one's answer.
    const bool nextFollows = BankTransfer::receiveInterval() == 0 && BankTransfer::nextSlot() < 99;
    // After the last item, the end fence's request goes with its answer.
    const bool fenceFollows = BankTransfer::nextSlot() == 99;
    // The two look-ahead flags exclude each other: without a pause, next slot 98 sets nextFollows,
    // while 99 sets only fenceFollows.
    TransferWait::send(
        answer, [command, firstArg, secondArg](bool) { UnitCodes::requestDump(command, firstArg, secondArg); },
        [self] {
            // The slot is read when the wait fails, not when the request was made.
            if (self) self->stopReceive(StopCause::NoAnswer, BankTransfer::nextSlot());
        },
        {}, TransferWait::Quick{UnitMsg::DumpRequest(command, firstArg, secondArg), nextFollows, {}, fenceFollows});
}

void ReceiveWindow::bankReceived() {
    // Set before the fence, so that a stop while waiting for it counts all 100 slots as filled.
    passEnded_ = true;
    QPointer<ReceiveWindow> self(this);
    TransferWait::fence(
        [self](bool regular) {
            if (!self) return;
            if (regular) self->close();
            else self->confirm(0);
        },
        [self] {
            if (self) self->stopReceive(StopCause::NoAnswer, 99);
        });
}

void ReceiveWindow::confirm(int32_t n) {
    confirming_ = true;
    // Lets stopReceive and stopForPortScan name the slot if the walk is broken off here.
    confirmAt_ = n;
    PBar->setValue(n);
    const bool user = bank_ == Bank::User;
    Stat->setText(QString(user ? "Confirming User Bank Preset: %1" : "Confirming Factory Bank Preset: %1").arg(n));
    QPointer<ReceiveWindow> self(this);
    // Exactly one slot is in hand at a time; the next one starts from confirmed. A slot that fails
    // to confirm and one that gets no answer stop with different causes.
    TransferWait::confirm(
        UnitMsg::kStoredPreset, UnitMsg::DumpRequest(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(bank_), n),
        [self, n](const std::string& packed) {
            if (self) self->confirmed(n, packed);
        },
        [self, n] {
            if (self) self->stopReceive(StopCause::NotConfirmed, n);
        },
        [self, n] {
            if (self) self->stopReceive(StopCause::NoAnswer, n);
        });
}

void ReceiveWindow::confirmed(int32_t n, const std::string& packed) {
    // Compares the packed bytes, so a slot that already holds the right preset is not stored
    // again.
    if (UnitData::presetBanks()[bank_][std::size_t(n)]->Data != packed) UnitLink::storeReceivedPreset(bank_, n, packed);
    if (n < 99) confirm(n + 1);
    else close();
}

void ReceiveWindow::stopReceive(StopCause cause, int32_t n) {
    // After a late or repeated answer, the slots filled and not confirmed
    // may hold another slot's preset.
    const bool doubtful = confirming_ || TransferWait::strayCame();
    Timer1->stop();
    TransferWait::stop();
    BankTransfer::stop();
    const QString bank = bank_ == Bank::Factory ? "F-" : "U-";
    std::vector<int32_t> unconfirmed;
    // Stopped while confirming slot 40, the list is 40 to 99, as the earlier ones are confirmed.
    // Stopped in the pass with next slot 25 after a stray message, it is 0 to 24. Without doubt it
    // stays empty.
    if (doubtful)
        for (int32_t m = confirming_ ? confirmAt_ : 0; m < (passEnded_ ? 100 : BankTransfer::nextSlot()); ++m)
            unconfirmed.push_back(m);
    confirming_ = false;
    // The slot is padded to two digits: user slot 7 is shown as "U-07".
    showStopped(cause, bank + QString("%1").arg(n, 2, 10, QChar('0')), bankSlots(unconfirmed, bank),
                Unchecked::Received);
}

void ReceiveWindow::stopForPortScan() {
    // Names the slot being confirmed, or 99 while the fence is awaited, or else the next one to be
    // filled.
    if (BankTransfer::running())
        stopReceive(StopCause::PortScan, confirming_ ? confirmAt_ : passEnded_ ? 99 : BankTransfer::nextSlot());
}

void ReceiveWindow::requestLater(int32_t command, int32_t firstArg, int32_t secondArg) {
    pendingCommand = command;
    pendingFirstArg = firstArg;
    pendingSecondArg = secondArg;
    // No pause asked for: the request goes at once.
    if (BankTransfer::receiveInterval() == 0) {
        ask(command, firstArg, secondArg);
        return;
    }
    // Starting a running timer restarts it, so a second call also begins the interval anew.
    Timer1->start();
}

// QProgressBar ignores a value outside its range; clamped, 120 shows as a full bar instead of
// leaving the old position.
void ReceiveWindow::showProgress(int value) { PBar->setValue(std::clamp(value, PBar->minimum(), PBar->maximum())); }

void ReceiveWindow::showReceiveStatus(const std::string& text) {
    Stat->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void ReceiveWindow::Timer1_Action() {
    // Matters for a direct call while the timer runs: the pending request would otherwise go out a
    // second time.
    Timer1->stop();
    ask(pendingCommand, pendingFirstArg, pendingSecondArg);
}

void ReceiveWindow::HScroll1_ValueChanged(int) { HScroll1_Change(); }

void ReceiveWindow::HScroll1_Change() {
    if (!BankTransfer::isBank(BankTransfer::kind())) return;
    const int v = HScroll1->value();
    BankTransfer::setReceiveInterval(v);
    SSPanel1->setText(QString::number(v * 10) + " mS");
    // A position of 12 shows "120 mS" and sets 121 ms. At 0 requestLater does not use the timer at
    // all.
    Timer1->setInterval(v * 10 + 1);
}

void ReceiveWindow::Event_Activate() {
    // The window can be activated many times; the first hold is kept until Event_Close releases
    // it.
    if (!pointerHold_) pointerHold_.emplace();
    if (BankTransfer::isBank(BankTransfer::kind())) {
        // Applies like a user move, also when the value does not change.
        const QSignalBlocker block(HScroll1);
        HScroll1->setValue(BankTransfer::receiveInterval());
        HScroll1_Change();
    }
}

void ReceiveWindow::Event_Close() {
    // The timer and the wait stop before the transfer ends, so neither can continue a receive that
    // is over.
    Timer1->stop();
    TransferWait::stop();
    BankTransfer::end();
    pointerHold_.reset();
    // The next reference makes a fresh window, even before this one is gone.
    if (instance_ == this) instance_ = nullptr;
    // The view is given up here, not just in the destructor, which may run later.
    ReceiveWindowView::unset(this);
}
