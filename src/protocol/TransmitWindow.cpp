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

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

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

void TransmitWindow::StartCom_Action() {
    placeStatusLine();
    BankTransfer::start();
    nextPreset = 0;
    written_.clear();
    writingAgain_ = false;
    again_.clear();
    againAt_ = 0;
    checking_ = false;
    BankTransfer::choose(TransferKind::UserPresets);
    PBar->setMaximum(100);
    PBar->setValue(0);
    transmitNext();
    Stat->setText("Check Kuvo Cube Communication");
    StartCom->setEnabled(false);
}

void TransmitWindow::transmitNext() {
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
            written_.push_back(nextPreset);
            write(nextPreset);
            ++nextPreset;
            PBar->setValue(nextPreset);
            return;
        }
    }
    checking_ = true;
    checkAt_ = 0;
    notKept_.clear();
    checkNext();
}

void TransmitWindow::write(int32_t n) {
    current_ = n;
    const PresetRef& p = UnitData::presetBanks()[Bank::User][n];
    // Sent again unanswered, it is the same write: the same data into the same slot.
    QPointer<TransmitWindow> self(this);
    TransferWait::send(
        UnitMsg::kWriteAck, [n, data = p->Data, name = p->Name](bool) { UnitWrites::writePreset(data, n, name); },
        [self, n] {
            if (self) self->stopTransmit(StopCause::NoAnswer, n);
        },
        {}, TransferWait::Quick{{}, true});  // a write is followed by another, or by the read-back
    Stat->setText(QString("Transmiting Preset: U-%1  ").arg(n, 2, 10, QChar('0')) + ShownName::of(p->Name));
}

void TransmitWindow::checkNext() {
    if (checkAt_ < written_.size()) {
        const int32_t n = written_[checkAt_];
        current_ = n;
        QPointer<TransmitWindow> self(this);
        TransferWait::send(
            UnitMsg::kStoredPreset,
            [n](bool) { UnitCodes::requestDump(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(Bank::User), n); },
            [self, n] {
                if (self) self->stopTransmit(StopCause::NoAnswer, n);
            },
            [self, n](const std::string& packed) {
                if (self) self->checked(n, packed);
            },
            TransferWait::Quick{UnitMsg::DumpRequest(UnitMsg::kRequestStoredPreset, UnitMsg::bankByte(Bank::User), n),
                                checkAt_ + 1 < written_.size()});
        Stat->setText(QString("Checking Preset: U-%1  ").arg(n, 2, 10, QChar('0')) +
                      ShownName::of(UnitData::presetBanks()[Bank::User][n]->Name));
        return;
    }
    checking_ = false;
    if (notKept_.empty()) {
        TransferWait::stop();
        StartCom->setEnabled(true);
        close();
    } else if (!writingAgain_) {
        writingAgain_ = true;
        again_ = notKept_;
        againAt_ = 0;
        transmitNext();
    } else {
        stopTransmit(StopCause::NotKept, notKept_.front());
    }
}

void TransmitWindow::checked(int32_t n, const std::string& packed) {
    if (Packing::unpack(packed) != Packing::unpack(UnitData::presetBanks()[Bank::User][n]->Data)) notKept_.push_back(n);
    ++checkAt_;
    checkNext();
}

void TransmitWindow::stopTransmit(StopCause cause, int32_t n) {
    TransferWait::stop();
    BankTransfer::stop();
    checking_ = false;
    showStopped(cause, QString("U-%1").arg(n, 2, 10, QChar('0')));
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
    if (instance_ == this) instance_ = nullptr;
    TransmitWindowView::unset(this);
}
