// Arbitrary MIDI input chunks through the SysEx assembly into the receive
// dispatcher, with the transfer state and the windows' open flags taken from
// the input too, so the bank paths and the pending requests are reached.
#include "core/BankTransfer.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "midi/Transport.h"
#include "protocol/ParameterChange.h"
#include "protocol/PendingRequests.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

struct FuzzReceiveWindow : ReceiveWindowView {
    bool open = false;
    bool isOpen() const override { return open; }
    // Closing also ends the bank transfer, so a close during dispatch changes what later chunks of
    // the same input meet.
    void Close() override {
        open = false;
        BankTransfer::end();
    }
};
struct FuzzTransmitWindow : TransmitWindowView {
    bool open = false;
    bool isOpen() const override { return open; }
};
// Either show call leaves the dialog open for the chunks that follow, until the next input sets
// the flag back.
struct Write : WriteDialogView {
    bool open = false;
    bool isOpen() const override { return open; }
    void showForPreset(const std::string&) override { open = true; }
    void showForDrum() override { open = true; }
};

// At namespace scope, so the pointers registered below stay valid between calls, also after the
// early return for inputs under four bytes.
FuzzReceiveWindow g_receiveWindow;
FuzzTransmitWindow g_transmitWindow;
Write g_write;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only what the protocol touches (resetting every module is slow under the
    // sanitizers).
    UnitData::reset();
    Clipboards::holdPreset(nullptr);
    Clipboards::holdDrumBeat(nullptr);
    CurrentValues::reset();
    DrumBeat::reset();
    PendingRequests::reset();
    EchoGuard::reset();
    Selection::selectCategory(0);
    Transport::reset();
    MidiInput::reset();
    ParameterChange::reset();
    UnitLink::reset();
    UnitMsg::setMessageHeader();
    MidiInput::enablePointers();
    MidiInput::onSysex = UnitLink::handleMessage;
    UnitLink::storeDrumBeat = DrumBeat::storeReceivedDrumBeat;
    ReceiveWindowView::set(&g_receiveWindow);
    TransmitWindowView::set(&g_transmitWindow);
    WriteDialogView::set(&g_write);

    // Four bytes of state, then chunks: a length byte and that many bytes.
    if (size < 4) return 0;
    // Bits 0 and 1 each do two jobs: bit 0 starts the transfer and picks the factory preset bank,
    // bit 1 opens the receive window and picks the factory drum beat bank. Those pairs cannot vary
    // separately.
    const uint8_t flags = data[0];
    static constexpr TransferKind kKinds[] = {TransferKind::None, TransferKind::NoneSincePortScan,
                                              TransferKind::UserPresets, TransferKind::FactoryPresets,
                                              TransferKind::UserDrumBeats};
    BankTransfer::reset();
    // The remainder keeps the index inside the table: a byte of 7 gives 7 % 5 = 2, UserPresets.
    BankTransfer::choose(kKinds[data[1] % std::size(kKinds)]);
    // The signed cast lets the next slot start below zero: a byte of 200 becomes -56.
    BankTransfer::setNextSlot(static_cast<int8_t>(data[2]));
    // Both selections come from one byte and lie in 0 to 103: 20 selects preset 20 and drum beat
    // 140 % 104 = 36.
    Selection::selectPreset(data[3] % 104);
    Selection::selectDrumBeat((data[3] * 7) % 104);
    if (flags & 1) BankTransfer::start();
    g_receiveWindow.open = flags & 2;
    g_transmitWindow.open = flags & 4;
    g_write.open = false;
    // One write request at most: with bits 8 and 16 both set, the preset wins.
    PendingRequests::requestWrite((flags & 8) ? PendingWrite::Preset : (flags & 16) ? PendingWrite::DrumBeat : PendingWrite::None);
    if (flags & 32) PendingRequests::requestPresetCopy();
    if (flags & 64) PendingRequests::requestDrumBeatCopy();
    if (flags & 128) PendingRequests::requestLibraryAdd();
    Selection::showPresetBank((flags & 1) ? Bank::Factory : Bank::User);
    Selection::showDrumBeatBank(((flags >> 1) & 1) ? Bank::Factory : Bank::User);

    size_t i = 4;
    while (i < size) {
        const size_t n = data[i++];
        // Cuts the last chunk to the bytes left: with size 10, i at 5 and a length of 20, take is
        // 5. Since i never passes size, the subtraction cannot wrap. A zero length sends an empty
        // chunk, and the loop still advances past the length byte.
        const size_t take = n < size - i ? n : size - i;
        // Nothing is reset between chunks, so a message may be split over several of them.
        MidiInput::receiveChunk(std::string(reinterpret_cast<const char*>(data + i), take));
        i += take;
        // Checked after every chunk, so the trap stops at the one that left the guard set.
        if (EchoGuard::isSet()) __builtin_trap();  // the dispatcher must end clean
    }

    ReceiveWindowView::set(nullptr);
    TransmitWindowView::set(nullptr);
    WriteDialogView::set(nullptr);
    MidiInput::reset();
    return 0;
}
