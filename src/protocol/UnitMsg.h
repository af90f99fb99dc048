// Byte layouts of the messages exchanged with the Kuvo Cube: the named
// offsets, lengths and command bytes that every sender and parser uses, and
// the builders of every message the program sends. Each builder returns the
// whole message, header to F7. Numbers go in as single bytes exactly as given;
// nothing checks a range.
#pragma once
#include "core/Records.h"
#include "core/UnitData.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace UnitMsg {

// ---- Layout ----
// Two counts, each kept apart: the comments count a message's bytes from 1
// (byte 1 is the F0, so byte n stands at offset n - 1); the constants are
// offsets from 0. Within an unpacked block both count its values from 0.

// Every message to and from the unit but the universal ones begins with the
// 8-byte header messageHeader(); byte 9 is the command.
inline constexpr std::size_t kHeaderLen = 8;
inline constexpr std::size_t kCommandAt = kHeaderLen;

// Preset dump (02 stored, 0B edit buffer): header, command, 02, the 74 packed
// bytes of a preset from byte 11 on, F7.
inline constexpr std::size_t kPresetDataAt = 10;
inline constexpr std::size_t kPresetDumpLen = kPresetDataAt + kPresetPackedLen + 1;  // 85

// Drum beat dump (03 stored, 0D edit buffer): header, command, 49 bytes, F7.
// The 51-byte drum beat record is the dump from byte 8 on: the header's last
// byte, the command and the 49 bytes.
inline constexpr std::size_t kDrumRecordAt = 7;
inline constexpr std::size_t kDrumDumpLen = kDrumRecordAt + kDrumPackedLen + 1;  // 59

// Global settings dump (0F): header, command, one byte, 19 packed bytes, F7.
// The unpacking takes the 20 bytes from byte 11 on, F7 included.
inline constexpr std::size_t kGlobalDataAt = 10;
inline constexpr std::size_t kGlobalPackedLen = 20;
inline constexpr std::size_t kGlobalDumpLen = kGlobalDataAt + kGlobalPackedLen;  // 30

// Unpacked blocks: a preset (64 values), a drum beat (44), the global
// settings (16).
inline constexpr std::size_t kPresetBlockLen = 64;
inline constexpr std::size_t kDrumBlockLen = 44;
inline constexpr std::size_t kGlobalBlockLen = 16;
// A preset's name: values 32 to 37 of the unpacked preset block, in the unit's
// name code.
inline constexpr std::size_t kNameAt = 32;
inline constexpr std::size_t kNameLen = 6;
// The 32 filter steps: values 32 to 63 of the unpacked preset block (the first
// six are also the name's bytes).
inline constexpr std::size_t kFilterStepsAt = 32;
inline constexpr std::size_t kFilterSteps = 32;

// Universal messages (no unit header): F0 7E dev ...; the identity reply is
// F0 7E dev 06 02 ... with the unit's family code 02 in byte 11.
inline constexpr std::size_t kUniversalAt = 1;
inline constexpr uint8_t kUniversalNonRealTime = 0x7E;
inline constexpr std::size_t kSubId1At = 3;
inline constexpr uint8_t kGeneralInformation = 0x06;
inline constexpr std::size_t kSubId2At = 4;
inline constexpr uint8_t kIdentityReply = 0x02;
inline constexpr std::size_t kFamilyAt = 10;
inline constexpr uint8_t kUnitFamily = 0x02;

// The bank byte of the select message and of the stored preset request: the
// unit numbers its banks 1 user, 0 factory.
constexpr int32_t bankByte(Bank bank) { return bank == Bank::User ? 1 : 0; }

// The header := F0 00 01 05 01 00 02 00. Start-up calls it once, before
// the MIDI ports open.
void setMessageHeader();
// The header every builder puts first; empty until setMessageHeader.
const std::string& messageHeader();
// Empties the header (tests).
void reset();

// Command bytes. A dump request (UnitCodes::requestDump) is asked for by
// its command byte: kRequestStoredPreset, kRequestStoredDrum, kRequestEditPreset,
// kRequestEditDrum, kRequestGlobal.
enum : uint8_t {
    kParameterChange = 0x01,
    kStoredPreset = 0x02,
    kStoredDrum = 0x03,
    kRequestStoredPreset = 0x05,
    kRequestStoredDrum = 0x06,
    kSelectDrum = 0x08,
    kSelectPreset = 0x09,
    kRequestEditPreset = 0x0A,
    kEditPreset = 0x0B,
    kRequestEditDrum = 0x0C,
    kEditDrum = 0x0D,
    kRequestGlobal = 0x0E,
    kGlobalDump = 0x0F,
    kWriteAck = 0x11,
};

// What a parameter change sets; the value is its kind byte on the wire.
enum class ParameterChangeKind : uint8_t {
    Preset = 0,  // a preset parameter
    Global = 2,  // a global setting
};

// Parameter change, 15 bytes: header 01 02 kind p lo hi F7; v goes as
// v mod 16, v div 16.
std::string ParameterChangeMessage(ParameterChangeKind kind, int32_t p, int32_t v);
// Drum beat value change, 15 bytes: header 01 01 01 i lo hi F7.
std::string DrumValueChangeMessage(int32_t i, int32_t v);

// Dump request by its command byte: 5 (header 05 a b F7), 6 (header 06 a b
// F7), 10 (header 0A F7), 12 (header 0C F7), 14 (header 0E F7). Any other
// number gives "".
std::string DumpRequest(int32_t cmd, int32_t a, int32_t b);

// Select messages: header 09 bankByte(bank) n F7 (12 bytes), header 08 n F7
// (11 bytes).
std::string SelectPreset(Bank bank, int32_t n);
std::string SelectDrum(int32_t n);

// Preset dump: header, cmd (02 write, 0B edit buffer), 02, data, F7; 85 bytes
// for 74 bytes of data.
std::string PresetDump(uint8_t cmd, const std::string& data);
// Drum beat dump: header, cmd (03 write, 0D edit buffer), bytes 3 to 51 of the
// 51-byte record (its own first two bytes are left out), F7; 59 bytes for a
// 51-byte record.
std::string DrumDump(uint8_t cmd, const std::string& record);

// Universal identity request F0 7E 7F 06 01 F7.
std::string IdentityRequest();

}  // namespace UnitMsg
