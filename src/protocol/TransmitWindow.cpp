#include "protocol/TransmitWindow.h"

#include "controls/ShownName.h"
#include "core/BankTransfer.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/WindowAccess.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitWrites.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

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
    BankTransfer::choose(TransferKind::UserPresets);
    PBar->setMaximum(100);
    PBar->setValue(0);
    transmitNext();
    Stat->setText("Check Kuvo Cube Communication");
    StartCom->setEnabled(false);
}

void TransmitWindow::transmitNext() {
    if (BankTransfer::kind() != TransferKind::UserPresets) return;
    // A preset whose data is damaged cannot be written and would bring no
    // acknowledgement: it is reported and skipped, so the transmit goes on.
    while (nextPreset < 100 && !isFull(UnitData::presetBanks()[Bank::User][nextPreset])) {
        const PresetRef& p = UnitData::presetBanks()[Bank::User][nextPreset];
        UnitWrites::writePreset(p ? p->Data : std::string(), nextPreset, p ? p->Name : std::string());
        ++nextPreset;
        PBar->setValue(nextPreset);
    }
    if (nextPreset < 100) {
        const int32_t n = nextPreset;
        const PresetRef& p = UnitData::presetBanks()[Bank::User][n];
        // Sent again unanswered, it is the same write: the same data into the same slot.
        QPointer<TransmitWindow> self(this);
        TransferWait::send([n, data = p->Data, name = p->Name](bool) { UnitWrites::writePreset(data, n, name); },
                           [self, n] {
                               if (self) self->stopTransmit(StopCause::NoAnswer, n);
                           });
        Stat->setText(QString("Transmiting Preset: U-%1  ").arg(n, 2, 10, QChar('0')) + ShownName::of(p->Name));
        nextPreset = n + 1;
        PBar->setValue(nextPreset);
    } else {
        TransferWait::stop();
        StartCom->setEnabled(true);
        close();
    }
}

void TransmitWindow::stopTransmit(StopCause cause, int32_t n) {
    TransferWait::stop();
    BankTransfer::stop();
    showStopped(cause, QString("U-%1").arg(n, 2, 10, QChar('0')));
}

void TransmitWindow::stopForPortScan() {
    if (BankTransfer::running()) stopTransmit(StopCause::PortScan, std::max(nextPreset - 1, 0));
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
