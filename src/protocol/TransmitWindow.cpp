/*
 * Runs the transmit as a chain of callbacks rather than a loop: a step starts a round trip through
 * TransferWait and returns, and the answer starts the next step. Control goes from StartCom_Action
 * through transmitNext and write to startCheck, then to checkNext and, if need be, confirmNext;
 * checkDone closes the window, starts a second round of writes or stops. written_ and held_ carry
 * the result across the rounds, and their difference is what a stop or a Cancel must still account
 * for. checking_, writingAgain_ and ending_ choose the branches, so they must be set before the
 * next step is called.
 */
#include "protocol/TransmitWindow.h"

#include "controls/ShownName.h"
#include "core/BankTransfer.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/WindowAccess.h"
#include "protocol/Packing.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitMsg.h"
#include "protocol/UnitWrites.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <utility>

QPointer<TransmitWindow> TransmitWindow::instance_;

TransmitWindow* TransmitWindow::get() {
    return WindowAccess::getOrCreate(instance_, [] { return new TransmitWindow; }, [](TransmitWindow* w) { w->show(); });
}

TransmitWindow* TransmitWindow::existing() { return instance_; }

TransmitWindow::TransmitWindow()
    : TransferWindow(Layout{"Transmit", QSize(395, 108), QRect(12, 8, 371, 12), QRect(11, 25, 260, 15),
                            QRect(12, 73, 111, 15), QRect(135, 73, 78, 17), QRect(214, 70, 75, 20),
                            QRect(300, 70, 75, 20)}) {
    TransmitWindowView::set(this);
}

TransmitWindow::~TransmitWindow() { TransmitWindowView::unset(this); }

// Clears what an earlier, stopped run left behind, so a restart begins at preset 0 with nothing
// counted as written or held. The kind must be chosen and checking_ cleared before transmitNext,
// which otherwise returns without writing.
void TransmitWindow::StartCom_Action() {
    placeStatusLine();
    BankTransfer::start();
    nextPreset = 0;
    written_.clear();
    held_.clear();
    writingAgain_ = false;
    again_.clear();
    againAt_ = 0;
    checking_ = false;
    checkList_.clear();
    notKept_.clear();
    confirming_ = false;
    ending_ = false;
    BankTransfer::choose(TransferKind::UserPresets);
    PBar->setMaximum(100);
    PBar->setValue(0);
    transmitNext();
    Stat->setText("Check Kuvo Cube Communication");
    StartCom->setEnabled(false);
}

void TransmitWindow::transmitNext() {
    // An acknowledgement that arrives once the read-back has begun must not start another write.
    if (BankTransfer::kind() != TransferKind::UserPresets || checking_) return;
    if (writingAgain_) {
        if (againAt_ < again_.size()) {
            write(again_[againAt_++]);
            return;
        }
    } else {
        // A preset whose data is damaged cannot be written and would bring
        // no acknowledgement: it is reported and skipped, so the transmit
        // goes on.
        while (nextPreset < 100 && !isFull(UnitData::presetBanks()[Bank::User][nextPreset])) {
            const PresetRef& p = UnitData::presetBanks()[Bank::User][nextPreset];
            UnitWrites::writePreset(p ? p->Data : std::string(), nextPreset, p ? p->Name : std::string());
            ++nextPreset;
            PBar->setValue(nextPreset);
        }
        if (nextPreset < 100) {
            // Advanced before the write, so the next acknowledgement finds the following slot.
            // After slot 99 nextPreset is 100, and the next call falls through to startCheck.
            const int32_t n = nextPreset++;
            PBar->setValue(nextPreset);
            write(n);
            return;
        }
    }
    // The whole of written_ is read back after the second round too, not just again_.
    startCheck(written_);
}

// Looks ahead without advancing anything, and must pick the same slot transmitNext will pick,
// because that slot's select is sent early. transmitNext has already moved againAt_ on: with
// again_ holding 33 and 34, writing 33 finds againAt_ at 1 and gives 34, and writing 34 gives -1.
int32_t TransmitWindow::writeAfter(int32_t n) const {
    if (writingAgain_) return againAt_ < again_.size() ? again_[againAt_] : -1;
    for (int32_t m = n + 1; m < 100; ++m)
        if (isFull(UnitData::presetBanks()[Bank::User][m])) return m;
    return -1;
}

void TransmitWindow::write(int32_t n) {
    current_ = n;
    const PresetRef& p = UnitData::presetBanks()[Bank::User][n];
    // Sent again unanswered, it is the same write: the same select, the
    // same data into the same slot. The next write's select goes with this
    // one's acknowledgement, or the read-back's first request follows it.
    const int32_t next = writeAfter(n);
    TransferWait::Quick quick{{}, next >= 0, {}, next < 0};
    if (next >= 0) quick.nextLead = {UnitMsg::SelectPreset(Bank::User, next)};
    QPointer<TransmitWindow> self(this);
    // The callbacks hold copies of the data and name, so a repeat sends the same bytes even if the
    // bank changes meanwhile. They hold the window through a QPointer, since it may be deleted
    // before they run.
    TransferWait::send(
        UnitMsg::kWriteAck,
        [self, n, data = p->Data, name = p->Name](bool) {
            if (self) self->writeNow(n, data, name);
        },
        [self, n] {
            if (self) self->stopTransmit(StopCause::NoAnswer, n);
        },
        {}, quick, {UnitMsg::SelectPreset(Bank::User, n)});
    Stat->setText(QString("Transmiting Preset: U-%1  ").arg(n, 2, 10, QChar('0')) + ShownName::of(p->Name));
}

void TransmitWindow::writeNow(int32_t n, const std::string& data, const std::string& name) {
    // A repeated write or the second round comes here again for the same slot, so it is listed
    // only once. Until it is read back anew, what the slot holds is unknown, hence the erase from
    // held_.
    if (std::find(written_.begin(), written_.end(), n) == written_.end()) written_.push_back(n);
    held_.erase(n);
    UnitWrites::writeSelectedPreset(data, n, name);
}

void TransmitWindow::startCheck(std::vector<int32_t> list) {
    // From here transmitNext does nothing, until checkDone or stopTransmit clears the flag.
    checking_ = true;
    confirming_ = false;
    checkList_ = std::move(list);
    checkAt_ = 0;
    notKept_.clear();
    passRead_.clear();
    if (checkList_.empty()) {  // nothing was written
        checkDone();
        return;
    }
    // Whatever the writes still bring (an acknowledgement that came twice,
    // or late) comes before the fence's answer, not among the read-back's.
    QPointer<TransmitWindow> self(this);
    // Taken now, so that a fence without an answer names the preset that was current when the
    // read-back was asked for.
    const int32_t last = current_;
    TransferWait::fence(
        [self](bool) {
            if (!self) return;
            TransferWait::beginPass();
            self->checkNext();
        },
        [self, last] {
            if (self) self->stopTransmit(StopCause::NoAnswer, last);
        });
}

void TransmitWindow::checkNext() {
    QPointer<TransmitWindow> self(this);
    if (checkAt_ < checkList_.size()) {
        const int32_t n = checkList_[checkAt_];
        current_ = n;
        const bool last = checkAt_ + 1 == checkList_.size();
        TransferWait::send(
            UnitMsg::kStoredPreset,
            [n](bool) { UnitCodes::requestDump(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(Bank::User), n); },
            [self, n] {
                if (self) self->stopTransmit(StopCause::NoAnswer, n);
            },
            [self](const std::string& packed) {
                if (!self) return;
                // Only collected here and compared after the fence. One entry is added per preset,
                // in list order, so passRead_[i] belongs to checkList_[i].
                self->passRead_.push_back(packed);
                ++self->checkAt_;
                self->checkNext();
            },
            TransferWait::Quick{UnitMsg::DumpRequest(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(Bank::User), n),
                                !last, {}, last});
        showChecking(n);
        return;
    }
    // A regular pass is trusted as it came; after anything irregular, each
    // preset is read again on its own.
    TransferWait::fence(
        [self](bool regular) {
            if (!self) return;
            if (!regular) {
                self->confirming_ = true;
                // Starts over from the first preset; nothing in passRead_ is used, and held_ and
                // notKept_ have gained nothing from this pass.
                self->checkAt_ = 0;
                self->confirmNext();
                return;
            }
            for (std::size_t i = 0; i < self->checkList_.size(); ++i)
                self->checked(self->checkList_[i], self->passRead_[i]);
            self->checkDone();
        },
        [self, n = checkList_.empty() ? current_ : checkList_.back()] {
            if (self) self->stopTransmit(StopCause::NoAnswer, n);
        });
}

void TransmitWindow::confirmNext() {
    if (checkAt_ >= checkList_.size()) {
        checkDone();
        return;
    }
    const int32_t n = checkList_[checkAt_];
    current_ = n;
    QPointer<TransmitWindow> self(this);
    TransferWait::confirm(
        UnitMsg::kStoredPreset, UnitMsg::DumpRequest(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(Bank::User), n),
        [self, n](const std::string& packed) {
            if (!self) return;
            self->checked(n, packed);
            ++self->checkAt_;
            self->confirmNext();
        },
        [self, n] {
            if (self) self->stopTransmit(StopCause::NotConfirmed, n);
        },
        [self, n] {
            if (self) self->stopTransmit(StopCause::NoAnswer, n);
        });
    showChecking(n);
}

void TransmitWindow::showChecking(int32_t n) {
    if (ending_) {
        showWide(QString("Cancel: the presets written are being read back (U-%1). Cancel again closes at once.")
                     .arg(n, 2, 10, QChar('0')));
        return;
    }
    Stat->setText(QString("Checking Preset: U-%1  ").arg(n, 2, 10, QChar('0')) +
                  ShownName::of(UnitData::presetBanks()[Bank::User][n]->Name));
}

// Needs every entry of checkList_ to have gone through checked(). If, say, only 33 differs in the
// first round, again_ becomes {33}, it is written, and all of written_ is read back; if it differs
// again, the transmit stops. Once the user has asked to end, a difference stops the transmit
// without a second round.
void TransmitWindow::checkDone() {
    checking_ = false;
    confirming_ = false;
    if (notKept_.empty()) {
        // Start stays off: a window that closes is no stopped one.
        TransferWait::stop();
        close();
    } else if (!writingAgain_ && !ending_) {
        // Any slot may take a write whose select was lost: every preset is
        // read back again after these.
        writingAgain_ = true;
        again_ = std::exchange(notKept_, {});
        againAt_ = 0;
        // The second round may disturb any slot, so earlier matches no longer count.
        held_.clear();
        transmitNext();
    } else {
        stopTransmit(StopCause::NotKept, notKept_.front());
    }
}

void TransmitWindow::checked(int32_t n, const std::string& packed) {
    // Both sides are unpacked first, so the decoded contents are compared, not the packed strings.
    if (Packing::unpack(packed) != Packing::unpack(UnitData::presetBanks()[Bank::User][n]->Data)) notKept_.push_back(n);
    else held_.insert(n);
}

std::vector<int32_t> TransmitWindow::unchecked() const {
    std::vector<int32_t> left;
    for (const int32_t n : written_)
        if (!held_.count(n)) left.push_back(n);
    std::sort(left.begin(), left.end());
    return left;
}

// True means the window must stay open while the read-back runs; false means the caller closes it
// now. A second request finds ending_ set and gets false.
bool TransmitWindow::endWithCheck() {
    if (!BankTransfer::running() || ending_) return false;
    if (checking_) {
        // The read-back under way goes on to its end; nothing is written again.
        ending_ = true;
        showChecking(current_);
        return true;
    }
    std::vector<int32_t> left = unchecked();
    if (left.empty()) return false;
    // Set before showChecking, which then shows the Cancel notice, and before startCheck, so that
    // checkDone will not write again.
    ending_ = true;
    current_ = left.front();
    showChecking(current_);
    startCheck(std::move(left));
    return true;
}

void TransmitWindow::PushButton1_Action() {
    if (!endWithCheck()) close();
}

void TransmitWindow::closeEvent(QCloseEvent* event) {
    // The user's close box ends a transmit as Cancel does; the program's own
    // close (at quit) closes at once.
    if (event->spontaneous() && endWithCheck()) {
        event->ignore();
        return;
    }
    TransferWindow::closeEvent(event);
}

void TransmitWindow::reject() {
    if (!endWithCheck()) TransferWindow::reject();
}

void TransmitWindow::stopTransmit(StopCause cause, int32_t n) {
    TransferWait::stop();
    BankTransfer::stop();
    checking_ = false;
    confirming_ = false;
    ending_ = false;
    // Worked out from written_ and held_, which stay as they are until the next Start.
    std::vector<int32_t> left = unchecked();
    QString item = QString("U-%1").arg(n, 2, 10, QChar('0'));
    if (cause == StopCause::NotKept) {
        std::vector<int32_t> bad = notKept_;
        std::sort(bad.begin(), bad.end());
        item = userSlots(bad);
        // The slots in item are not in held_ either, so they are taken out of left to avoid naming
        // them twice. With 33 and 34 not kept and the rest held, item is "U-33 and U-34", left
        // becomes empty and the second sentence is dropped. binary_search relies on the sort
        // above.
        std::erase_if(left, [&](int32_t m) { return std::binary_search(bad.begin(), bad.end(), m); });
    }
    showStopped(cause, item, userSlots(left));
}

void TransmitWindow::stopForPortScan() {
    if (BankTransfer::running()) stopTransmit(StopCause::PortScan, current_);
}

void TransmitWindow::HScroll1_ValueChanged(int value) {
    // Stored and shown only: the acknowledgements set the pace of the writes.
    BankTransfer::setTransmitInterval(value);
    SSPanel1->setText(QString::number(value * 10) + " mS");
}

void TransmitWindow::Event_Activate() { Form_Activate(); }

void TransmitWindow::Form_Activate() {
    BankTransfer::raiseTransmitIntervals();
    // Applies like a user move, also when the value does not change.
    const QSignalBlocker block(HScroll1);
    HScroll1->setValue(BankTransfer::transmitInterval());
    HScroll1_ValueChanged(HScroll1->value());
}

void TransmitWindow::Event_Close() {
    TransferWait::stop();
    BankTransfer::end();
    // Cleared here rather than left to the deletion, so existing() and isOpen() stop reporting
    // this window as soon as it closes.
    if (instance_ == this) instance_ = nullptr;
    TransmitWindowView::unset(this);
}
