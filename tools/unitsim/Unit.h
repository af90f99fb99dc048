// A software Kuvo Cube: the unit's memory and its side of the SysEx dialogue,
// for in-process tests and for the kcube-unitsim program.
//
// It builds and reads every message with its own code (nothing here comes from
// the editor's sources), so a mistake shared by both ends cannot hide.
//
// Time is driven by the user. receive() never answers from inside the call: it
// queues the replies, each due a little later (replyDelay + faults.slowReply
// after the time given to the latest pump()). pump(now) hands every chunk due by
// `now` to the output callback, in order; flush() hands over everything queued.
//
// Banks on the wire: bank byte 01 = user, 00 = factory. Everywhere in this API
// the same numbers are used (Bank::User = 1, Bank::Factory = 0).
//
// What the unit does with each message it receives (anything else is logged
// in received() and otherwise ignored):
//   F0 7E xx 06 01 F7        identity request -> identity reply (byte 11 = 02)
//   01 02 00 p lo hi         preset parameter p (0..63) of the edit buffer := lo + 16 hi
//   01 02 02 g lo hi         global setting g (0..15) := lo + 16 hi
//   01 01 01 i lo hi         drum value i (0..43) of the drum edit buffer := lo + 16 hi
//   05 bank n                -> 02 dump (85 bytes) of stored preset (bank, n)
//   06 n 00                  -> 03 dump (59 bytes) of user drum beat n
//   0A / 0C / 0E             -> 0B dump (85) / 0D dump (59) / 0F dump (30)
//   09 bank n                select: edit buffer := preset (bank, n); remembered
//   08 n                     select: edit-buffer preset byte 17 := n; for n 0..99
//                            the drum edit buffer := user drum beat n; remembered
//   0B dump (85)             edit buffer := its preset; no answer
//   0D dump (59)             drum edit buffer := its drum beat; no answer
//   02 dump (85)             written into the user preset chosen by the last 09 01 n
//                            (also the edit buffer) -> 11 acknowledgement
//   03 dump (59)             written into the user drum beat chosen by the last 08 n
//                            (n 0..99; also the drum edit buffer) -> 11 acknowledgement
//   FA 00 00 / FC 00 00      drum machine start / stop; the unit echoes FA / FC and,
//                            while running and global setting 8 is 1, sends clock F8
//                            at 24 per quarter note of the edit buffer's drum tempo
// A message of the wrong length, a value half above 15, an index or number out
// of range, or a write without a matching select is ignored without an answer
// (see ignored()).
//
// Faults (below) shape, hold, repeat or lose the unit's replies, and lose
// messages of the editor on their way to the unit, as a poor link would. Every
// message lost either way is told, in order, by lost().
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace unitsim {

enum Bank : int { Factory = 0, User = 1 };

inline constexpr int kSlots = 100;         // presets and drum beats per bank
inline constexpr int kPresetBytes = 64;    // one preset, unpacked
inline constexpr int kDrumValues = 44;     // one drum beat, unpacked (value 0 = dump command)
inline constexpr int kGlobalBytes = 16;    // the global settings, unpacked

// ---- Byte helpers (own code, independent of the editor) ----------------------

// F0 00 01 05 01 00 02 00
std::string header();
// 8-to-7-bit packing of any length: each group of up to 7 bytes becomes a bit
// byte (bit j = bit 7 of the group's byte j) followed by the bytes with bit 7
// cleared. 64 -> 74, 44 -> 51, 16 -> 19 bytes.
std::string pack(const std::string& raw);
// The inverse: returns exactly `count` bytes, or an empty string when `packed`
// is too short to hold them.
std::string unpack(const std::string& packed, size_t count);
// Name text -> 6 unit character codes (padded with blanks / cut to 6;
// lower case -> capitals; a character outside the code -> 0, the blank).
std::string encodeName(const std::string& text);
// Unit character codes -> text, one character per code (unknown codes -> blank).
std::string decodeName(const std::string& codes);
// "F0 00 01 ..." (two upper-case digits per byte, one blank between).
std::string hex(const std::string& bytes);

// ---- Messages -----------------------------------------------------------------
namespace msg {
std::string identityRequest();                                // F0 7E 7F 06 01 F7
std::string identityReply();                                  // 17 bytes, byte 11 = 02
std::string parameterChange(int kind, int index, int value);  // kind 0 preset, 2 global, 1 drum; 15 bytes
std::string requestStoredPreset(int bank, int n);             // 05 bank n, 12 bytes
std::string requestStoredDrum(int n);                         // 06 n 00, 12 bytes
std::string requestEditPreset();                              // 0A, 10 bytes
std::string requestEditDrum();                                // 0C, 10 bytes
std::string requestGlobals();                                 // 0E, 10 bytes
std::string selectPreset(int bank, int n);                    // 09 bank n, 12 bytes
std::string selectDrum(int n);                                // 08 n, 11 bytes
std::string presetDump(int cmd, const std::string& block64);  // 02 / 0B: hdr cmd 02 +74 F7 = 85 bytes
// 03 / 0D: the 44 values with value 0 := cmd, packed to 51 bytes whose first
// (bit) byte stands in the header's last place: 59 bytes. Bit 7 of values 0..6
// cannot travel and is dropped.
std::string drumDump(int cmd, const std::string& block44);
std::string globalDump(const std::string& block16);           // 0F: hdr 0F 00 +19 F7 = 30 bytes
std::string writeAck();                                       // hdr 11 F7, 10 bytes
}  // namespace msg

// Blocks out of received dumps; empty when the message is not a well-formed
// dump of that kind (exact length, header, final F7).
std::string presetFromDump(const std::string& message);   // 85 -> 64 bytes
std::string drumFromDump(const std::string& message);     // 59 -> 44 values (value 0 = command)
std::string globalsFromDump(const std::string& message);  // 30 -> 16 bytes

// ---- Fault modes ----------------------------------------------------------------
struct Faults {
    // Wrong length: bytes taken away (< 0) or 00 bytes put in (> 0) just before
    // the final F7 of every SysEx reply.
    int lengthChange = 0;
    // Every SysEx reply goes out without its final F7.
    bool missingF7 = false;
    // Every SysEx reply goes out in this many chunks (1 = whole), chunkGap
    // seconds apart.
    int splitChunks = 1;
    double chunkGap = 0.0;
    // Silence: nothing at all goes out; received messages still take effect.
    bool silent = false;
    // Every write acknowledgement goes out twice.
    bool duplicateAcks = false;
    // Before every reply an unrelated message goes out, in turn: note-on
    // 90 3C 64, clock F8, active sensing FE, a foreign SysEx F0 7D 01 02 F7, and
    // a unit message with command 10 (header 10 00 F7).
    bool strayMessages = false;
    // A slower reply: seconds added to replyDelay.
    double slowReply = 0.0;
    // Lost replies: counting every reply from 1 (each copy of a repeated
    // acknowledgement on its own, stray messages not), replies dropFrom to
    // dropFrom + dropCount - 1 never go out, as if the link lost them; the
    // message that asked for them still takes effect. 0: none is lost.
    int dropFrom = 0;
    int dropCount = 1;
    // Repeated replies: counted as for dropFrom (a copy not counted), replies
    // repeatFrom to repeatFrom + repeatCount - 1 go out twice, the copy right
    // after the first, as from a link that delivers a message twice. 0: none
    // is repeated; repeatAll: every reply the faults touch is.
    int repeatFrom = 0;
    int repeatCount = 1;
    bool repeatAll = false;
    // A repeated reply's copy comes this many seconds after the reply (0:
    // right after it); later replies wait behind it, unless repeatOvertaken.
    double repeatGap = 0.0;
    // A repeated reply's copy holds back no later reply: replies that fall
    // due before it come first, so that the copy comes after newer replies,
    // as from a link that brings a copy late and out of order.
    bool repeatOvertaken = false;
    // Held replies: counted as for dropFrom, replies holdFrom to holdFrom +
    // holdCount - 1 go out holdSeconds later than they would, and every reply
    // after them waits behind them: the unit answers in order, late. 0: none
    // is held. holdSeconds infinite: they wait until Unit::release().
    int holdFrom = 0;
    int holdCount = 1;
    double holdSeconds = 0.0;
    // When not empty, lengthChange, missingF7 and splitChunks touch only replies
    // whose command byte (byte 9; 0x7E for the identity reply) is listed, and
    // only those replies are counted, lost (dropFrom, dropPercent), repeated
    // and held.
    std::vector<int> onlyCommands;

    // Lost messages of the editor: counting every message that comes in from
    // 1, messages loseFrom to loseFrom + loseCount - 1 never reach the unit,
    // as if the link lost them: they take no effect, get no answer and are
    // not in received(). 0: none is lost.
    int loseFrom = 0;
    int loseCount = 1;
    // When not empty, only the editor's messages whose command is listed are
    // counted and lost (loseFrom, losePercent). A message's command: byte 9
    // of the unit's own messages (those with header()), 0x7E for the identity
    // request, and the first byte of any other (0xFA and 0xFC for the drum
    // machine's start and stop).
    std::vector<int> loseOnlyCommands;
    // Random losses, each way: every message of the editor counted as for
    // loseFrom is lost with a chance of losePercent percent, and every reply
    // counted as for dropFrom with a chance of dropPercent percent (0 to
    // 100). The draws come from lossSeed, one sequence each way, in the order
    // the messages come: the same seed loses the same messages of the same
    // exchange.
    double losePercent = 0.0;
    double dropPercent = 0.0;
    uint32_t lossSeed = 1;
};

// Applies one setting of the program's --fault option ("drop=3:2",
// "lose-only=09", ...; the program's usage text lists them) to `faults`.
// False, for a setting unknown or a value out of range; `faults` may then be
// changed in part.
bool applyFaultSetting(Faults& faults, const std::string& setting);

// A message the link lost (Faults): one of the editor's that never reached
// the unit, or one of the unit's replies that never went out.
struct LostMessage {
    enum class Way { ToUnit, ToEditor };
    Way way;
    std::string bytes;
    bool operator==(const LostMessage&) const = default;
};

struct Selection {
    int bank = -1;    // Bank of the last 09 (-1: none yet); unused for drum beats
    int number = -1;  // -1: none yet
};

// ---- The unit -----------------------------------------------------------------
class Unit {
public:
    using Output = std::function<void(const std::string& chunk)>;

    // State made from the seed: valid preset values with names of the form
    // "ABC-07" (three letters, slot number), simple drum beats, globals with
    // MIDI clock on and a footswitch function code (33 to 200) in settings 3
    // and 4. The same seed always gives the same state.
    explicit Unit(uint32_t seed = 1);

    void setOutput(Output out);
    // One complete message from the editor. Never calls the output.
    void receive(const std::string& message);
    // Hands every chunk due by nowSeconds to the output, in order; returns how
    // many. Time never goes back: a smaller value than before counts as before.
    int pump(double nowSeconds);
    // Hands over every queued chunk regardless of time (not the clock of a
    // running drum machine); returns how many.
    int flush();
    // Time of the next queued chunk or clock; +infinity when nothing is due.
    double nextDue() const;
    size_t pending() const;   // queued chunks, clock not counted
    // Replies held until released (Faults::holdSeconds infinite), and those
    // waiting behind them, are due now, in their order.
    void release();
    double now() const;       // the latest time given to pump()

    // Puts any bytes into the output queue as one chunk (due after replyDelay).
    void sendChunk(const std::string& chunk);

    double replyDelay = 0.002;  // seconds between a message and its reply
    // Replies paced as a 5-pin DIN cable carries them: each arrives once its
    // last byte has, at 3,125 bytes a second, one after the other, after
    // replyDelay.
    bool dinPace = false;
    Faults faults;

    // Stored state (blocks unpacked; an index out of range gives an empty string
    // and a set with a wrong length or index is ignored).
    std::string preset(int bank, int n) const;                 // 64 bytes
    void setPreset(int bank, int n, const std::string& block64);
    std::string presetName(int bank, int n) const;             // 6 characters
    std::string drum(int bank, int n) const;                   // 44 values
    void setDrum(int bank, int n, const std::string& block44);
    std::string editPreset() const;                            // 64 bytes
    void setEditPreset(const std::string& block64);
    std::string editDrum() const;                              // 44 values
    void setEditDrum(const std::string& block44);
    std::string globals() const;                               // 16 bytes
    void setGlobals(const std::string& block16);
    Selection lastPreset() const;  // from the last valid 09
    Selection lastDrum() const;    // from the last valid 08 (bank stays -1)
    bool drumRunning() const;

    // What came in: every received message in order, those ignored, and the
    // writes stored; and every message the link lost (Faults), either way, in
    // order (a reply as the unit made it, when it made it).
    const std::vector<std::string>& received() const;
    const std::vector<std::string>& ignored() const;
    int writes() const;
    const std::vector<LostMessage>& lost() const;
    void clearLog();

    // All banks, edit buffers, globals and selections as text, one item a line:
    //   U 07 <128 hex digits>   user preset 7       F 07 ...  factory preset 7
    //   UD 07 <88 hex digits>   user drum beat 7    FD 07 ... factory drum beat 7
    //   EP <128>  ED <88>  G <32>  SEL <bank> <n>  SELD <n>
    std::string stateText() const;

private:
    struct Item {
        double due;
        std::string bytes;
    };
    void reply(std::string message, bool ack = false);
    // Whether reply number n (counted from 1) of those the faults touch falls
    // in the range from `from` on, `count` long (from 0: none).
    static bool counted(int n, int from, int count);
    void queue(std::string bytes, double delay);
    // Puts bytes due at `due` into the queue in the order of the times due,
    // without holding back what is queued later.
    void queueAside(std::string bytes, double due);
    void handleSysex(const std::string& m);
    void ignore(const std::string& m);
    bool shaped(int command) const;
    // Whether the link loses this message of the editor (counted as the
    // faults say).
    bool linkLoses(const std::string& m);
    // A draw of the random losses of one way: true with a chance of
    // `percent` percent.
    bool chance(LostMessage::Way way, double percent);
    double clockInterval() const;

    Output out_;
    double now_ = 0.0;
    double lastDue_ = 0.0;
    std::vector<Item> queue_;
    std::string presets_[2][kSlots];
    std::string drums_[2][kSlots];
    std::string editPreset_, editDrum_, globals_;
    Selection lastPreset_, lastDrum_;
    bool running_ = false;
    double nextClock_ = 0.0;
    int stray_ = 0;
    int repliesCounted_ = 0;   // for dropFrom
    int messagesCounted_ = 0;  // for loseFrom
    // The random losses' draws, each way, and the seed they were made from.
    std::mt19937 loseDraws_, dropDraws_;
    bool drawsSeeded_ = false;
    uint32_t drawsSeed_ = 0;
    int writes_ = 0;
    std::vector<std::string> received_, ignored_;
    std::vector<LostMessage> lost_;
};

}  // namespace unitsim
