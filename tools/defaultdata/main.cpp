// Makes the built-in default data: 100 user and 100 factory presets and 100
// user and 100 factory drum beats in section-file form, with plain names and
// values that are valid for every parameter.
//
//   kcube_defaultdata OUT          writes the data to OUT
//   kcube_defaultdata --check IN   fails when IN differs from what it would write
//
// It packs with its own code so that it does not lean on the program's.
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<int>;

// 8-to-7-bit packing: groups of seven values, each led by a byte holding
// their top bits (bit j for value j), followed by the values' low seven bits.
std::string pack(const Bytes& raw) {
    std::string out;
    for (std::size_t g = 0; g < raw.size(); g += 7) {
        int bits = 0;
        std::string low;
        for (std::size_t j = 0; j < 7 && g + j < raw.size(); ++j) {
            int v = raw[g + j] & 0xff;
            if (v & 0x80) bits |= 1 << j;
            low.push_back(static_cast<char>(v & 0x7f));
        }
        out.push_back(static_cast<char>(bits));
        out += low;
    }
    return out;
}

// The unit's name code: blank 0, digits 1 to 10, capitals 12 to 37.
int nameCode(char c) {
    if (c >= '0' && c <= '9') return c - '0' + 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 12;
    if (c == '-') return 11;
    return 0;
}

std::string twoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

std::string nameField(const std::string& name) {
    std::string f = name;
    f.resize(50, ' ');
    return f;
}

// One preset of the 64 parameters; factory presets use other amp models and
// effects so the two banks are told apart.
Bytes preset(int i, bool factory) {
    Bytes v(64, 0);
    const std::string name = (factory ? "FACT" : "INIT") + twoDigits(i);
    v[0] = factory ? (i * 3 + 5) % 40 : i % 40;      // amp model 0 to 39
    v[1] = 20 + (i * 7) % 60;                         // drive
    v[2] = 50;                                        // bass
    v[3] = 50;                                        // treble
    v[4] = factory ? (i * 7) % 121 : i % 121;         // effect type 0 to 120
    v[5] = 40;                                        // speed or frequency
    v[6] = 60;                                        // depth or key
    v[7] = 30;                                        // effect mix
    v[8] = 35;                                        // delay time
    v[9] = 20;                                        // delay repeats
    v[10] = 30;                                       // delay volume
    v[11] = 0;                                        // drum send
    v[12] = 80;                                       // preset volume
    v[13] = 0;                                        // expression pedal
    v[14] = 80 + i;                                   // drum tempo 80 to 179
    v[15] = 0x01 | 0x08 | (i % 3 == 0 ? 0x02 : 0) | (i % 5 == 0 ? 0x04 : 0);
    v[16] = 50;                                       // mid
    v[17] = i;                                        // drum beat
    v[19] = 0;                                        // compressor off
    v[20] = 30;                                       // reverb volume
    v[21] = 2;                                        // reverb time 0 to 4
    v[22] = 50;                                       // reverb high frequency
    v[24] = 100 + i;                                  // user drum beat i
    for (int c = 0; c < 6; ++c) v[32 + c] = nameCode(name[c]);
    for (int s = 6; s < 32; ++s) v[32 + s] = (s * 13 + i) % 100;  // filter steps
    return v;
}

// Step value: kick + 4 snare + 16 hats + 64 percussion, levels 0 to 3.
int step(int kick, int snare, int hats, int perc) { return kick + 4 * snare + 16 * hats + 64 * perc; }

// One drum beat of the 44 values; four simple two-bar patterns.
Bytes beat(int i, bool factory) {
    Bytes v(44, 0);
    v[0] = 3;                             // command byte of a stored drum beat
    v[3] = 2;                             // time base "16N"
    v[4] = (1 + i % 3) * 10 + 7;          // kick sample and level
    v[5] = (1 + (i / 3) % 3) * 10 + 7;    // snare
    v[6] = (1 + (i / 9) % 3) * 10 + 6;    // hats
    v[7] = factory ? 10 + 5 : 0;          // percussion
    v[8] = 80 + i;                        // tempo
    const int style = (i + (factory ? 2 : 0)) % 4;
    for (int s = 0; s < 32; ++s) {
        const int p = s % 16;
        int k = 0, sn = 0, h = 0, pc = 0;
        switch (style) {
        case 0:  // straight rock
            k = (p == 0 || p == 8) ? 3 : 0;
            sn = (p == 4 || p == 12) ? 3 : 0;
            h = p % 2 == 0 ? 2 : 0;
            break;
        case 1:  // four on the floor, open offbeats
            k = p % 4 == 0 ? 3 : 0;
            sn = (p == 4 || p == 12) ? 2 : 0;
            h = p % 4 == 2 ? 3 : 0;
            break;
        case 2:  // half time
            k = (p == 0 || p == 10) ? 3 : 0;
            sn = p == 8 ? 3 : 0;
            h = p % 2 == 0 ? 1 : 0;
            break;
        default:  // busier kick, sixteenth hats
            k = (p == 0 || p == 6 || p == 8) ? 3 : 0;
            sn = (p == 4 || p == 12) ? 3 : 0;
            h = p % 2 == 0 ? 2 : 1;
            break;
        }
        if (factory && p == 14) pc = 2;
        v[12 + s] = step(k, sn, h, pc);
    }
    return v;
}

std::string section(const char* kind, const std::string& body) {
    return std::string("Kuvo Cube ") + kind + ">" + body + "<Kuvo Cube " + kind;
}

std::string build() {
    std::string data;
    for (bool factory : {false, true}) {
        std::string presets, presetNames, beats, beatNames;
        for (int i = 0; i < 100; ++i) {
            presets += pack(preset(i, factory));
            presetNames += nameField((factory ? "FACT" : "INIT") + twoDigits(i));
            beats += pack(beat(i, factory));
            beatNames += nameField((factory ? "FACTORY BEAT " : "BEAT ") + twoDigits(i));
        }
        const char* who = factory ? "FACT" : "USER";
        data += section((std::string("PRST ") + who).c_str(), presets);
        data += section((std::string("PRNM ") + who).c_str(), presetNames);
        data += section((std::string("SEQR ") + who).c_str(), beats);
        data += section((std::string("SEQN ") + who).c_str(), beatNames);
    }
    return data;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string data = build();
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (have != data) {
            std::fprintf(stderr, "%s is not what the generator makes; run kcube_defaultdata %s\n", argv[2], argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: kcube_defaultdata OUT | --check FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return out ? 0 : 1;
}
