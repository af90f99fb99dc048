// The receive dispatcher and the dump parsers.
#include "core/BankTransfer.h"
#include "core/Clipboards.h"
#include "core/Selection.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "midi/Transport.h"
#include "protocol/MessageText.h"
#include "protocol/Packing.h"
#include "protocol/ParameterChange.h"
#include "protocol/PendingRequests.h"
#include "protocol/PresetBlock.h"
#include "protocol/RequestTimers.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <iterator>

namespace UnitLink {

using namespace UnitMsg;

namespace {

constexpr char kF7 = '\xF7';

// The byte at offset i (from 0) of a message, or -1 when the message is too short.
int byteAt(const std::string& m, std::size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : -1; }

std::string withF7(const std::string& msg) {
    if (!msg.empty() && msg.back() == kF7) return msg;
    return msg + kF7;
}

// "U-07" / "F-12": the bank prefix and the number as two digits.
std::string numberText(Bank bank, int32_t n) {
    std::string s = bank == Bank::User ? "U-" : "F-";
    if (n >= 0 && n < 10) s += '0';
    return s + std::to_string(n);
}

bool slotOk(int32_t n) { return n >= 0 && n <= 99; }

// User drum beat n takes a dump's record and name, unless it holds that record
// already: then it keeps its own name, which the dump does not carry. Gives
// the name the slot has.
std::string keepDrumBeat(int32_t n, const std::string& record, const std::string& name) {
    const DrumBeatRef& slot = UnitData::drumBeatBanks()[Bank::User][std::size_t(n)];
    if (!slot || slot->Data != record) UnitData::updateDrumBeat(Bank::User, n, record, name);
    return slot->Name;
}

// While a transfer runs (BankTransfer::running), a stored dump is either the next item of
// a bank receive of kind `type` (the Receive window open and started) or it is
// dropped: a transmit, a receive of the other kind or a stray dump never
// stores into a slot.
bool bankItem(TransferKind type) { return ReceiveWindowView::get()->isOpen() && BankTransfer::kind() == type; }

// The main window's list shows bank `bank` (not a library category).
bool mainListShows(Bank bank) { return Selection::shownPresetBank() == bank && !PresetListView::get()->showsLibraryCategory(); }

// The wait for the answer to each command's latest press. A request left
// unanswered lapses, so that a dump asked for much later (a preset chosen,
// Sensing) does not open the Write dialog or fill a clipboard out of the blue.
struct AnswerWait {
    bool (*pending)();  // its request is set and not yet served
    void (*drop)();     // lets the request lapse
    const char* lapsed;  // the status line then
    unsigned press = 0;  // counts the presses; only the latest one's time counts
};

bool writeDialogOpen() { return WriteDialogView::get()->isOpen(); }

AnswerWait g_waits[] = {
    {[] { return PendingRequests::pendingWrite() == PendingWrite::Preset && !writeDialogOpen(); }, [] { PendingRequests::dropWrite(); },
     "Preset not written: the Kuvo Cube did not answer Write"},
    {[] { return PendingRequests::presetCopyRequested(); }, [] { PendingRequests::dropPresetCopy(); },
     "Preset not copied: the Kuvo Cube did not answer Copy Preset"},
    {[] { return PendingRequests::libraryAddRequested(); }, [] { PendingRequests::dropLibraryAdd(); },
     "Preset not added: the Kuvo Cube did not answer Add Current"},
    {[] { return PendingRequests::pendingWrite() == PendingWrite::DrumBeat && !writeDialogOpen(); }, [] { PendingRequests::dropWrite(); },
     "Drum beat not written: the Kuvo Cube did not answer Write"},
    {[] { return PendingRequests::drumBeatCopyRequested(); }, [] { PendingRequests::dropDrumBeatCopy(); },
     "Drum beat not copied: the Kuvo Cube did not answer Copy"},
};
static_assert(std::size(g_waits) == static_cast<std::size_t>(EditCommand::CopyDrum) + 1);

// The identity asking: one more at every askIdentity() and at the unit's
// reply, so that the asks still to come of an earlier round do nothing.
unsigned g_identityRound = 0;

void askIdentityAgain(unsigned round, int asksLeft) {
    if (asksLeft <= 0) return;
    RequestTimers::after(kIdentityAskMs, [round, asksLeft] {
        if (round != g_identityRound) return;
        sendSysex(IdentityRequest());
        TransferWait::askedOutside(TransferWait::kIdentity);
        askIdentityAgain(round, asksLeft - 1);
    });
}

// A drum beat from the unit has been shown (drumBeatReceived).
bool g_drumBeatReceived = false;

void showDrumBlock(const std::string& block) {
    g_drumBeatReceived = true;
    const EchoGuard::Scope showing;
    if (storeDrumBeat) storeDrumBeat(block);
    DrumBeatDisplay::get()->showDrumBeat(block);
}

void showCurrentDrum(const std::string& number, const std::string& name) {
    CurrentItemView* w = CurrentItemView::get();
    for (int i = 0; i < 2; ++i) {
        w->showCurrentDrumBeatNumber(i, number);
        w->showCurrentDrumBeatName(i, name);
    }
}

// Stored preset dump for the user or the factory bank.
void presetStored(const std::string& msg, Bank bank) {
    if (msg.size() != kPresetDumpLen) {
        // A wrong length serves no request; during a transfer it says the
        // link is not to be trusted.
        if (BankTransfer::running()) TransferWait::irregular();
        return;
    }
    const std::string packed = msg.substr(kPresetDataAt, kPresetPackedLen);
    const std::string block = Packing::unpack(packed);
    PresetListView* list = PresetListView::get();

    if (BankTransfer::running()) {
        // The Transmit window reads back the presets it wrote: the answer to
        // the request that waits goes to its check.
        if (TransmitWindowView::get()->isOpen()) {
            TransferWait::takeAnswer(kStoredPreset, packed);
            return;
        }
        if (!bankItem(bank == Bank::User ? TransferKind::UserPresets : TransferKind::FactoryPresets)) {
            TransferWait::irregular();
            return;
        }
        // Only the answer to the request that waits fills a slot: an answer
        // to an earlier request, or a second copy of one, fills none. An
        // answer to a read that confirms a slot goes to the window.
        if (!TransferWait::takeAnswer(kStoredPreset, packed)) return;
        ReceiveWindowView* rec = ReceiveWindowView::get();
        if (!slotOk(BankTransfer::nextSlot())) {
            rec->Close();
            return;
        }
        storeReceivedPreset(bank, BankTransfer::nextSlot(), packed);
        BankTransfer::advanceSlot();
        const char* kind = bank == Bank::User ? "User" : "Factory";
        // The next request first, what the window shows after: it leaves
        // without waiting for the window's updates.
        if (BankTransfer::nextSlot() < 100) {
            rec->requestLater(kRequestStoredPreset, bankByte(bank), BankTransfer::nextSlot());
            rec->showProgress(BankTransfer::nextSlot());
            rec->showReceiveStatus(std::string("Receiving ") + kind + " Bank Preset: " + std::to_string(BankTransfer::nextSlot()));
        } else {
            rec->showProgress(BankTransfer::nextSlot());
            rec->showReceiveStatus(std::string(kind) + " Preset Bank Received");
            BankTransfer::setNextSlot(0);
            rec->bankReceived();
        }
        return;
    }

    // A transfer window is open and its transfer does not run (not started,
    // or stopped): the dump answers a request of a receive, or of a
    // transmit's read-back, that stopped, and it is no current preset either.
    if (ReceiveWindowView::get()->isOpen() || TransmitWindowView::get()->isOpen()) return;

    // Outside a transfer: the current user preset.
    std::string name = UnitCodes::readPresetName(block);
    if (slotOk(Selection::currentPreset())) {
        // A slot that holds these data already keeps its name, which may be
        // longer than the dump's six characters (a name from a file).
        const PresetRef& slot = UnitData::presetBanks()[Bank::User][std::size_t(Selection::currentPreset())];
        if (!slot || slot->Data != packed) UnitData::updatePreset(Bank::User, Selection::currentPreset(), packed, name);
        name = slot->Name;
        if (mainListShows(Bank::User)) list->showListedName(Selection::currentPreset(), name);
    }
    PresetBlock::showPreset(block);
    CurrentItemView* w = CurrentItemView::get();
    w->showCurrentPresetNumber(numberText(Bank::User, Selection::currentPreset()));
    w->showCurrentPresetName(name);
    UnitCodes::requestDump(kRequestEditDrum, Selection::currentDrumBeatNumber(), 0);
}

}  // namespace

std::function<void(const std::string& block)> storeDrumBeat;

void storeReceivedPreset(Bank bank, int32_t n, const std::string& packed) {
    if (!slotOk(n)) return;
    UnitData::updatePreset(bank, n, packed, UnitCodes::readPresetName(Packing::unpack(packed)));
    const PresetRef& slot = UnitData::presetBanks()[bank][std::size_t(n)];
    if (mainListShows(bank)) PresetListView::get()->showListedName(n, slot->Name);
}

void awaitAnswer(EditCommand command) {
    AnswerWait& wait = g_waits[static_cast<std::size_t>(command)];
    const unsigned press = ++wait.press;
    RequestTimers::after(kAnswerWaitMs, [&wait, press] {
        if (wait.press != press || !wait.pending()) return;
        wait.drop();
        StatusView::get()->setStatus(wait.lapsed);
    });
}

void askIdentity() {
    const unsigned round = ++g_identityRound;
    sendSysex(IdentityRequest());
    TransferWait::askedOutside(TransferWait::kIdentity);
    askIdentityAgain(round, kIdentityAsks - 1);
}

bool drumBeatReceived() { return g_drumBeatReceived; }

void reset() {
    for (AnswerWait& wait : g_waits) ++wait.press;
    g_drumBeatReceived = false;
    ++g_identityRound;
}

void handleMessage(const std::string& msg) {
    const EchoGuard::Scope handling;
    // Clock moves no pointer while the message is handled. A Receive window
    // that closes meanwhile ends its own hold: the pointers move again once
    // this one ends too.
    const MidiInput::PointerHold holdPointers;
    TransferWait::heard();

    if (byteAt(msg, kUniversalAt) == kUniversalNonRealTime) {
        // Universal messages carry no unit header, so byte 9 is no command.
        if (MessageText::checkIdentityReply(msg)) {
            ++g_identityRound;  // answered: no more asks
            TransferWait::identityReplied(msg);
        }
    } else {
        switch (byteAt(msg, kCommandAt)) {
            case kStoredPreset:
                if (BankTransfer::kind() == TransferKind::UserPresets)
                    handleUserPresetDump(msg);
                else if (BankTransfer::kind() == TransferKind::FactoryPresets)
                    handleFactoryPresetDump(msg);
                break;
            case kStoredDrum: handleStoredDrumBeatDump(msg); break;
            case kEditPreset: handleEditPresetDump(msg); break;
            case kEditDrum: handleEditDrumBeatDump(msg); break;
            case kGlobalDump:
                // During a transfer, the global dump is the end fence's
                // answer (or a copy of one), not news for the display.
                if (!BankTransfer::running()) {
                    TransferWait::globalDumpOutside();
                    handleGlobalDump(msg);
                } else if (withF7(msg).size() != kGlobalDumpLen) {
                    TransferWait::irregular();
                } else {
                    TransferWait::takeAnswer(kGlobalDump, withF7(msg));
                }
                break;
            case kWriteAck:
                // Only the acknowledgement of the write that waits writes the
                // next preset; while that write's dump still waits out its
                // pause, an acknowledgement cannot be its own.
                if (!BankTransfer::running()) break;
                if (!TransmitWindowView::get()->isOpen() || Transport::pending() != 0)
                    TransferWait::irregular();
                else if (TransferWait::takeAnswer(kWriteAck, msg))
                    TransmitWindowView::get()->transmitNext();
                break;
            default: break;  // selects, 10, unknown commands, too short
        }
    }
}

void handleEditPresetDump(const std::string& msg) {
    if (msg.size() != kPresetDumpLen) return;  // a wrong length serves no request either
    const std::string packed = msg.substr(kPresetDataAt, kPresetPackedLen);
    const std::string block = Packing::unpack(packed);
    auto ped = newPresetRecord();
    ped->Data = packed;
    ped->Name = UnitCodes::readPresetName(block);
    UnitData::setEditBufferPreset(ped);
    PresetBlock::showPreset(block);

    CurrentItemView* w = CurrentItemView::get();
    w->showCurrentPresetNumber(numberText(Selection::shownPresetBank(), Selection::currentPreset()));
    w->showCurrentPresetName(ped->Name);

    // Once the dialog is open, later dumps leave its data and name alone.
    if (PendingRequests::pendingWrite() == PendingWrite::Preset && !WriteDialogView::get()->isOpen()) {
        PendingRequests::keepWriteData(packed);
        WriteDialogView::open()->showForPreset(ped->Name);
    }
    if (PendingRequests::presetCopyRequested()) Clipboards::copyPreset(ped);
    PendingRequests::dropPresetCopy();
    if (PendingRequests::libraryAddRequested()) {
        PendingRequests::dropLibraryAdd();
        LibraryStore::get()->addToCategory(ped, Selection::currentCategory());
    }
}

void handleEditDrumBeatDump(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kDrumDumpLen) return;
    const std::string record = m.substr(kDrumRecordAt, kDrumPackedLen);
    const std::string block = Packing::unpack(record);
    auto sed = newDrumBeatRecord();
    sed->Data = record;
    sed->Name = UnitCodes::drumBeatCaption(block);
    UnitData::setEditBufferDrumBeat(sed);
    showDrumBlock(block);
    showCurrentDrum(numberText(Selection::shownDrumBeatBank(), Selection::currentDrumBeatNumber()), sed->Name);

    if (PendingRequests::drumBeatCopyRequested()) {
        Clipboards::holdDrumBeat(sed);  // clipboard and edit buffer are one record
        DrumBeatDisplay::get()->enableEditPaste();
    }
    PendingRequests::dropDrumBeatCopy();
    // A drum beat dump does not serve a pending add-to-library request.

    if (PendingRequests::pendingWrite() == PendingWrite::DrumBeat && !WriteDialogView::get()->isOpen()) {
        PendingRequests::keepWriteData(record);
        WriteDialogView::open()->showForDrum();
    }
}

void handleGlobalDump(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kGlobalDumpLen) return;
    ParameterChange::showGlobalSettings(Packing::unpack(m.substr(kGlobalDataAt, kGlobalPackedLen)));
}

void handleUserPresetDump(const std::string& msg) { presetStored(msg, Bank::User); }

void handleFactoryPresetDump(const std::string& msg) { presetStored(msg, Bank::Factory); }

void handleStoredDrumBeatDump(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kDrumDumpLen) {
        if (BankTransfer::running()) TransferWait::irregular();
        return;
    }
    const std::string record = m.substr(kDrumRecordAt, kDrumPackedLen);
    const std::string block = Packing::unpack(record);

    if (BankTransfer::running()) {
        if (!bankItem(TransferKind::UserDrumBeats)) {
            TransferWait::irregular();
            return;
        }
        if (!TransferWait::takeAnswer(kStoredDrum, record)) return;
        ReceiveWindowView* rec = ReceiveWindowView::get();
        if (!slotOk(BankTransfer::nextSlot())) {
            rec->Close();
            return;
        }
        const std::string name = keepDrumBeat(BankTransfer::nextSlot(), record, UnitCodes::drumBeatCaption(block));
        if (Selection::shownDrumBeatBank() == Bank::User) DrumBeatDisplay::get()->showListedName(BankTransfer::nextSlot(), name);
        BankTransfer::advanceSlot();
        if (BankTransfer::nextSlot() < 100) {
            rec->requestLater(kRequestStoredDrum, BankTransfer::nextSlot(), 0);
            rec->showProgress(BankTransfer::nextSlot() + 100);
            rec->showReceiveStatus("Receiving User Bank Drum: " + std::to_string(BankTransfer::nextSlot()));
        } else {
            rec->showProgress(BankTransfer::nextSlot() + 100);
            rec->Close();
        }
        return;
    }

    // Outside a transfer: the current user drum beat, when the drum beat
    // window lists the user bank.
    if (Selection::shownDrumBeatBank() != Bank::User) return;
    std::string name = UnitCodes::drumBeatCaption(block);
    if (slotOk(Selection::currentDrumBeatNumber())) {
        name = keepDrumBeat(Selection::currentDrumBeatNumber(), record, name);
        DrumBeatDisplay::get()->showListedName(Selection::currentDrumBeatNumber(), name);
    }
    showDrumBlock(block);
    showCurrentDrum(numberText(Bank::User, Selection::currentDrumBeatNumber()), name);
}

}  // namespace UnitLink
