// One preset and one drum beat as the program keeps them. Records are shared by
// reference; "no record" (an empty pointer) differs from an empty record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct Brevano_Prog {
    std::string Data;   // 74 packed bytes exactly as a preset dump carries them
    std::string Name;   // 6 characters from a dump, up to 50 (blank-padded) from a file
    bool NX = false;
    int32_t LK = 0;
    int32_t Cat = 0;    // library category 0 to 31
};

struct Brevano_Seq {
    std::string Data;   // 51 packed bytes of a drum beat
    std::string Name;
    bool NX = false;
    int32_t Cat = 0;
};

using ProgRef = std::shared_ptr<Brevano_Prog>;
using SeqRef = std::shared_ptr<Brevano_Seq>;

constexpr std::size_t kPresetPackedLen = 74;
constexpr std::size_t kDrumPackedLen = 51;

inline bool isFull(const ProgRef& p) { return p && p->Data.size() == kPresetPackedLen; }
inline bool isFull(const SeqRef& s) { return s && s->Data.size() == kDrumPackedLen; }

inline ProgRef newProg() { return std::make_shared<Brevano_Prog>(); }
inline SeqRef newSeq() { return std::make_shared<Brevano_Seq>(); }
