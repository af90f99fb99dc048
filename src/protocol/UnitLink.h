// The single road of SysEx to the unit, the select senders, and the receive
// dispatcher with its dump parsers.
#pragma once
#include "core/UnitData.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace UnitLink {

// Queues msg on the transport as one packet and shows it in hex on the main
// window's status line. Sends whatever it is given.
void sendSysex(const std::string& msg);
// Queues the messages to leave together, one right behind the other
// (Transport::sendTogether), each shown as sendSysex shows it.
void sendSysexTogether(const std::vector<std::string>& msgs);
// A message the MIDI client sent itself, armed (TransferWait): the status
// line shows it as sendSysex would.
void sentAlready(const std::string& msg);
// Queues the three bytes as one short message; the status line is left alone.
void sendShortMessage(int32_t status, int32_t data1, int32_t data2);

// Select messages: 09 bank n (the bank as UnitMsg::bankByte gives it), 08 n.
void selectPreset(Bank bank, int32_t n);
void selectDrumBeat(int32_t n);

// Handles one complete SysEx message (F0 to F7): universal messages go to
// the identity check (the unit's identity reply also lets a bank transfer's
// request go, TransferWait::identityReplied), the others by their command
// byte (byte 9) to the dump parsers, the write acknowledgement that a running
// bank transmit waits for to that transmit. While a transfer runs, the
// global dump goes to its end fence (TransferWait::takeAnswer), not to the
// display, and every answer-like message that no round trip takes (of
// another kind, of the wrong length, a copy) tells TransferWait that the
// pass is irregular; every message tells it that the link is not quiet
// (TransferWait::heard). Runs wholly
// under the echo guard (a display inside leaves it set) and with clock-driven
// pointers held; afterwards the guard is as it was. A message too short for
// its command byte matches nothing.
void handleMessage(const std::string& msg);

// Stores a drum beat from the unit (its unpacked block, one value a byte) as
// the drum beat being edited, under the echo guard and before it is shown
// through DrumBeatDisplay. The start-up wiring (app/Wiring.h) sets the drum
// beat model's DrumBeat::storeReceivedDrumBeat; unset, nothing is stored.
extern std::function<void(const std::string& block)> storeDrumBeat;

// Edit-buffer dumps: preset (0B, exactly 85 bytes), drum beat (0D, 59 bytes
// once a missing F7 is added), global settings (0F, 30 bytes likewise). Each
// makes the new edit-buffer record, shows it, and serves the pending requests
// (Write dialog, clipboard copy, filing into the library).
void handleEditPresetDump(const std::string& msg);
void handleEditDrumBeatDump(const std::string& msg);
void handleGlobalDump(const std::string& msg);

// Stored dumps: preset (02) for the user or the factory bank receive,
// drum beat (03). While a bank receive of that kind runs, the answer to the
// request that waits (TransferWait::takeAnswer) goes into the slot
// BankTransfer::nextSlot and the next one is requested; any other is dropped
// (an answer to an earlier request, a second copy). While a transmit runs,
// the stored preset its read-back waits for goes to that read-back; every
// other stored dump is dropped while any transfer runs, and so is a stored
// preset while a transfer window is open and its transfer does not run;
// outside a transfer it goes into the current user slot and is shown. No
// command starts a bank receive of drum beats (TransferKind::UserDrumBeats),
// so while a transfer runs a stored drum beat dump is always dropped.
void handleUserPresetDump(const std::string& msg);
// Stores a received preset (packed) into slot n of the bank, named by its
// own name bytes, and shows the name in the main window's list when it shows
// that bank (a receive's items, and a slot that a receive confirms anew).
void storeReceivedPreset(Bank bank, int32_t n, const std::string& packed);
void handleFactoryPresetDump(const std::string& msg);
void handleStoredDrumBeatDump(const std::string& msg);

// The commands that ask the unit for its edit buffer and act on the answer:
// the main window's Write and Copy Preset, the library window's Add Current,
// the drum beat window's Write and Copy.
enum class EditCommand { Write, CopyPreset, AddCurrent, WriteDrum, CopyDrum };

// One press of such a command, called once its one-shot request is set
// (PendingRequests: requestWrite, requestPresetCopy, requestLibraryAdd,
// requestDrumBeatCopy) and before the edit buffer is asked for. The request lasts until a dump serves it or
// kAnswerWaitMs after the latest press of its command; then it lapses, so a
// later dump serves nothing, and the status line says that the unit did not
// answer that command.
void awaitAnswer(EditCommand command);
constexpr int kAnswerWaitMs = 5000;

// Asks the unit who it is (the universal identity request), and asks again
// every kIdentityAskMs while no identity reply of the unit has come, until
// kIdentityAsks requests have gone: a request sent as a new MIDI connection
// is made may be lost (the connection carries data only a moment later), and
// so may its reply. A new call starts the asking over. The start-up wiring
// sets MidiInput::sendIdentityRequest to it.
void askIdentity();
inline constexpr int kIdentityAskMs = 1000;
inline constexpr int kIdentityAsks = 5;

// Whether a drum beat from the unit (an edit-buffer or a stored dump, outside
// a bank receive) has been shown in this run: until then the current drum
// beat is the program's own, all levels 0, not the one the unit plays.
bool drumBeatReceived();

// Forgets pending expiries, the identity asking and any drum beat received.
void reset();

}  // namespace UnitLink
