// Byte layouts of every message the program sends to the Kuvo Cube. Each
// builder returns the whole message, header to F7. Numbers go in as single
// bytes exactly as given; nothing checks a range.
#pragma once
#include <cstdint>
#include <string>

namespace UnitMsg {

// A____A::QHEAD := F0 00 01 05 01 00 02 00. Start-up calls it once, before
// the MIDI ports open.
void SetQHEAD();

// Command bytes.
enum : uint8_t {
    kParamChange = 0x01,
    kStoredPreset = 0x02,
    kStoredDrum = 0x03,
    kReqStoredPreset = 0x05,
    kReqStoredDrum = 0x06,
    kSelectDrum = 0x08,
    kSelectPreset = 0x09,
    kReqEditPreset = 0x0A,
    kEditPreset = 0x0B,
    kReqEditDrum = 0x0C,
    kEditDrum = 0x0D,
    kReqGlobal = 0x0E,
    kGlobalDump = 0x0F,
    kWriteAck = 0x11,
};

// Parameter change, 15 bytes: header 01 02 kind p lo hi F7, with kind 0 for a
// preset parameter and 2 for a global setting; v goes as v mod 16, v div 16.
std::string ParamChange(int32_t kind, int32_t p, int32_t v);
// Drum beat value change, 15 bytes: header 01 01 01 i lo hi F7.
std::string DrumParamChange(int32_t i, int32_t v);

// Dump request by the caller's command number: 5 (header 05 a b F7),
// 6 (header 06 a b F7), 10 (header 0A F7), 12 (header 0C F7), 14 (header 0E F7).
// Any other number gives "".
std::string DumpRequest(int32_t cmd, int32_t a, int32_t b);

// Select messages: header 09 bank n F7 (12 bytes), header 08 n F7 (11 bytes).
std::string SelectPreset(int32_t bank, int32_t n);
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
