// UnitCodes::fillNameTables: the small fixed name tables (declared in
// protocol/UnitCodes.h), and the controller tables of
// controls/ControllerMapTables.h, which it fills as well. This builder is the
// only writer of them all.
#include "controls/ControllerMapTables.h"
#include "protocol/UnitCodes.h"

namespace ControllerMapTables {

namespace {
// These arrays sit in an unnamed namespace, yet UnitCodes::fillNameTables writes them by qualified
// name; that works only while both stand in this same source file.
std::array<std::string, 128> g_controllerNames;
// The three target arrays run parallel to g_targetLabels: one index means the same target in all
// four. fillNameTables writes only the first kTargets of the 41 slots; the others keep 0.
std::array<int32_t, 41> g_targetParameters{};
std::array<int32_t, 41> g_targetMinimums{};
std::array<int32_t, 41> g_targetMaximums{};
}  // namespace

const std::array<std::string, 128>& controllerNames() { return g_controllerNames; }
const std::array<int32_t, 41>& targetParameters() { return g_targetParameters; }
const std::array<int32_t, 41>& targetMinimums() { return g_targetMinimums; }
const std::array<int32_t, 41>& targetMaximums() { return g_targetMaximums; }

void reset() {
    // The strings are emptied in place, so references handed out by controllerNames stay valid and
    // read as empty texts.
    for (auto& s : g_controllerNames) s.clear();
    g_targetParameters.fill(0);
    g_targetMinimums.fill(0);
    g_targetMaximums.fill(0);
}

}  // namespace ControllerMapTables

namespace UnitCodes {

namespace {

std::array<std::string, 41> g_targetLabels;
// Only slots 0 to 4 receive a name; the other 124 stay empty, so a reader has to expect an empty
// text.
std::array<std::string, 129> g_drumTimeBaseNames;
// Indexed [voice][sample], the other way round from the constant tables below, which give one
// sample per line.
SampleTexts g_drumSampleNames;
SampleTexts g_drumSampleCodes;

struct Coded { int code; const char* text; };
// parameterNumber alone does not identify a target: targets 0 and 5 both carry 2, and targets 19
// to 21 share 11 and are told apart by their value ranges (0 to 99, 100 to 199, 200 to 249).
struct Target { const char* label; int32_t parameterNumber; int32_t min; int32_t max; };

constexpr const char* const kTimeBases[5] = {
    "8N", "8T", "16N", "16H", "16S",
};

// Drum sample names: [sample][voice], voices kick, snare, hats, percussion.
constexpr const char* const kSampleNames[10][4] = {
    {"-", "-", "-", "-"},
    {"Rock 1", "Rim", "Tick", "Shaker/Clap/Hihat"},
    {"Rock 2", "Ambient", "Loose 1 Hat", "Congas/Cowbell"},
    {"Live 1", "Tight", "Loose 2 Hat", "Toms/Tamb"},
    {"Live 2", "Ringy", "Loose 3 Hat", "Triangle/Block"},
    {"Open", "Brush", "Ride Cymb", "Sound FX"},
    {"TR 808", "TR 808", "TR 808 Cym", "-"},
    {"TR 909", "TR 909", "TR 909 Cym", "-"},
    {"Sine Wave", "Cross Stick", "Shaker", "-"},
    {"Vorn 9000", "Vorn 9000", "Tamborine", "-"},
};

// Drum sample codes: [sample][voice], voices kick, snare, hats, percussion.
constexpr const char* const kSampleCodes[10][4] = {
    {"-", "-", "-", "-"},
    {"RK1 ", "RIM ", "TIK ", "SCH "},
    {"RK2 ", "AMB ", "L1H ", "C/C "},
    {"LV1 ", "THT ", "L2H ", "T/T "},
    {"LV2 ", "RNG ", "L3H ", "T/B "},
    {"OPN ", "BSH ", "RCB ", "SFX "},
    {"TR8 ", "TR8 ", "TR8 ", "-"},
    {"TR9 ", "TR9 ", "TR9 ", "-"},
    {"SWB ", "CRS ", "SHR ", "-"},
    {"VR9 ", "VR9 ", "TMB ", "-"},
};

// MIDI controllers that have a name of their own.
constexpr Coded kControllerNames[23] = {
    {0, "Bank Change"},
    {1, "Modulation Wh"},
    {2, "Breath Control"},
    {3, "Early DX7 Aft"},
    {4, "Foot Control"},
    {5, "PORTAMENTO Tm"},
    {6, "Data Slider"},
    {7, "Main Volume"},
    {8, "BALANCE"},
    {10, "Panpot"},
    {11, "Expression"},
    {32, "BankSelLSB"},
    {64, "Sustain Ped"},
    {65, "PORTAMENTO"},
    {66, "Sustenuto P"},
    {67, "Soft Pedal"},
    {69, "Hold 2"},
    {92, "Tremolo Depth"},
    {93, "Chorus Depth"},
    {94, "Celeste Depth"},
    {95, "Phase Depth"},
    {96, "Data Incr"},
    {97, "Data Decr"},
};

// Controller targets: label, parameter number, lowest and highest value.
constexpr Target kTargetTable[kTargets] = {
    {"GLOBAL - Balance/SEP", 2, 0, 101},  // 0
    {"GLOBAL - Noise Gate", 7, 0, 9},  // 1
    {"GLOBAL - Global Tempo", 11, 30, 250},  // 2
    {"AMP - Type", 0, 0, 39},  // 3
    {"AMP - Drive", 1, 0, 99},  // 4
    {"AMP - Bass", 2, 0, 99},  // 5
    {"AMP - Mid", 16, 0, 99},  // 6
    {"AMP - Treble", 3, 0, 99},  // 7
    {"DLY - Time", 8, 0, 118},  // 8
    {"DLY - Repeats", 9, 0, 99},  // 9
    {"DLY - Volume", 10, 0, 99},  // 10
    {"REV - Volume", 20, 0, 99},  // 11
    {"REV - Time", 21, 0, 4},  // 12
    {"REV - Freq", 22, 0, 99},  // 13
    {"FX - Type", 4, 0, 120},  // 14
    {"FX - Speed/Frq", 5, 0, 99},  // 15
    {"FX - Depth/Key", 6, 0, 99},  // 16
    {"FX - Dry/Wet", 7, 0, 99},  // 17
    {"DRM - Tempo", 14, 30, 250},  // 18
    {"DRM - To Delay", 11, 0, 99},  // 19
    {"DRM - To Input", 11, 100, 199},  // 20
    {"DRM - To Reverb", 11, 200, 249},  // 21
    {"Compressor", 19, 0, 99},  // 22
    {"Volume", 12, 0, 99},  // 23
};

// "CC# " and the number with at least two digits.
std::string unnamedController(int n) {
    // The zero is added below 10 only: 9 gives "CC# 09", 12 gives "CC# 12" and 100 gives "CC#
    // 100".
    return std::string("CC# ") + (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

const std::array<std::string, 41>& targetLabels() { return g_targetLabels; }
const std::array<std::string, 129>& drumTimeBaseNames() { return g_drumTimeBaseNames; }
const SampleTexts& drumSampleNames() { return g_drumSampleNames; }
const SampleTexts& drumSampleCodes() { return g_drumSampleCodes; }

// Each slot is assigned, not appended to, so a second run leaves the same tables.
void fillNameTables() {
    for (int v = 0; v < 5; ++v) g_drumTimeBaseNames[v] = kTimeBases[v];

    for (int s = 0; s < 10; ++s) {
        for (int voice = 0; voice < 4; ++voice) {
            // The indexes are swapped here: kSampleNames[1][2], "Tick", lands in
            // g_drumSampleNames[2][1].
            g_drumSampleNames[voice][s] = kSampleNames[s][voice];
            g_drumSampleCodes[voice][s] = kSampleCodes[s][voice];
        }
    }

    // Each controller gets its numbered name first, then the next loop overwrites those that have
    // a name of their own. In the opposite order this loop would wipe the proper names. Controller
    // 7 ends as "Main Volume", while 9 keeps "CC# 09".
    for (int n = 0; n < 128; ++n) ControllerMapTables::g_controllerNames[n] = unnamedController(n);
    for (const Coded& c : kControllerNames) ControllerMapTables::g_controllerNames[c.code] = c.text;

    for (int t = 0; t < kTargets; ++t) {
        g_targetLabels[t] = kTargetTable[t].label;
        ControllerMapTables::g_targetParameters[t] = kTargetTable[t].parameterNumber;
        ControllerMapTables::g_targetMinimums[t] = kTargetTable[t].min;
        ControllerMapTables::g_targetMaximums[t] = kTargetTable[t].max;
    }
}

// Clears the tables of UnitCodes only; the controller tables that fillNameTables fills as well are
// emptied by ControllerMapTables::reset, so a full clean start needs both calls.
void reset() {
    for (auto& s : g_targetLabels) s.clear();
    for (auto& s : g_drumTimeBaseNames) s.clear();
    for (auto& voice : g_drumSampleNames)
        for (auto& s : voice) s.clear();
    for (auto& voice : g_drumSampleCodes)
        for (auto& s : voice) s.clear();
}

}  // namespace UnitCodes
