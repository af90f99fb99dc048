/*
 * Turns the number a setting holds into its display text and, for some settings, a longer
 * description. LoadLabels builds the cells from the constant tables and a few composed patterns;
 * after that the lookups hand out references into the same global arrays and build no strings. A
 * cell is addressed by row, then by value, and a value without a text of its own holds an empty
 * string. Cells are filled by plain assignment, so LoadLabels may follow reset or an earlier
 * LoadLabels and gives the same result.
 */
#include "controls/ValueLabels.h"

namespace ValueLabels {

namespace {

// Indexed by row, then value. The highest value written is 250, in the tempo rows, so kValues has
// to stay above 250. LoadLabels writes nothing to rows 15 and 18, which therefore read as empty.
std::array<ValueTexts, kPresetRows> g_presetValueTexts;
// Rows 2 to 12 are filled. Row 11 is copied from the preset table, so that table's row 14 has to
// be built first.
std::array<ValueTexts, kGlobalRows> g_globalValueTexts;
// Has the type of a whole row of value texts, though only cells 0 to 10 receive a description.
ValueTexts g_pedalTargetDescriptions;
Descriptions g_ampModelDescriptions;
// Filled from two sources, kFxTypes and sequenceRun, which between them cover values 0 to 120
// without a gap.
Descriptions g_effectTypeDescriptions;

// For tables without gaps: an entry's position is its value, so inserting or reordering entries
// moves the texts to other values.
struct Described { const char* label; const char* text; };
// Carries its own value because the FX table skips numbers, so position alone cannot index it.
struct FxType { int value; const char* label; const char* text; };
// The code is the cell to fill, which leaves the order of the entries free.
struct Coded { int code; const char* text; };

// Amp models: value text and description, by model number.
constexpr Described kAmpModels[40] = {
    {" 1. BASMAN", "Fender Basman"},  // 0
    {" 2. DLXREV", "Fender Deluxe Reverb"},  // 1
    {" 3. TWNREV", "Fender Twin Reverb"},  // 2
    {" 4. DELUXE", "Fender Deluxe"},  // 3
    {" 5. CHAMP", "Fender Champ"},  // 4
    {" 6. MAR 45", "Marshall JTM45"},  // 5
    {" 7. PLEXI", "Marshall Super LeadP lexi"},  // 6
    {" 8. MAR800", "MarshalJCM8000"},  // 7
    {" 9. MAR2000", "Marshal JCM2000"},  // 8
    {"10. VOKS30", "VoxAC30"},  // 9
    {"11. VOKS15", "VoxAC15"},  // 10
    {"12. JAZZ", "Roland Jazz Chorus"},  // 11
    {"13. HIWATT", "Hiwatt DR103"},  // 12
    {"14. STU70S", "(Studio 1970s)Mesa Bogie Mark IIc"},  // 13
    {"15. BIG90S", "(Big 1990s)Mesa Boogie Dual Rectifier"},  // 14
    {"16. SOLDON", "Soldano SLO 100"},  // 15
    {"17. UBER", "Bogner Uberschall"},  // 16
    {"18. DIESEL", "Diezel VH4"},  // 17
    {"19. ANGLE", "ENGL Powerball"},  // 18
    {"20. VOLTEX", "Peavey 5150 MkI"},  // 19
    {"21. XTACY", "Bogner Ecstasy"},  // 20
    {"22. BUDDHA", "Budda Twinmaster"},  // 21
    {"23. CHIEF", "MatchlesChieftain"},  // 22
    {"24. INTENS", "Custom model with an intense high-gain solo tone"},  // 23
    {"25. BIGMID", "Custom model with strong high-gain mid tone"},  // 24
    {"26. SIZZLE", "Custom model witha present high-end sizzle"},  // 25
    {"27. PLEXIS", "Custom model based on Marshall Super Lead Plexi with EQ"},  // 26
    {"28. SCOOP", "Custom high gain model with scooped mid"},  // 27
    {"29. CRISP", "Custom model with a‘60s twangy tone"},  // 28
    {"30. HOLOW", "Custom model with a hollow tone"},  // 29
    {"31. BITE", "Custom model with bitting high notes"},  // 30
    {"32. NECKPU", "Custom model, great with a Strat neck pickup"},  // 31
    {"33. SOLID", "Custom model with a solid tone"},  // 32
    {"34. ACO360", "Bass amp: Acoustic 360"},  // 33
    {"35. AMPSVT", "Bass amp: Ampeg SVT"},  // 34
    {"36. GK800", "Bass amp: Galien-Krueger 800RB"},  // 35
    {"37. SWR500", "Bass amp: SWR SM500"},  // 36
    {"38. FUZZ", "Fuzz tone"},  // 37
    {"39. OCTAVE", "Octave fuzz"},  // 38
    {"40. MICPRE", "Clean mic preamp"},  // 39
};

// FX types with a text of their own (the three sequence runs are composed).
constexpr FxType kFxTypes[64] = {
    {0, " 0. TREM 1", "Normal tremolo"},
    {1, " 1. TREM 2", "Hard-switched tremolo"},
    {2, " 2. TREM 3", "Sawtooth wave tremolo"},
    {3, " 3. PAN 1", "Normal stereo panning"},
    {4, " 4. PAN 2", "Hard-switched stereo panning"},
    {5, " 5. PAN 3", "Left-to-right only stereo panning"},
    {6, " 6. PAN 4", "Hard-switched random panning"},
    {7, " 7. FTREM 1", "Filter tremolo 1, up and down sweeping low-pass Filter"},
    {8, " 8. FTREM 2 ", "Filter tremolo 2, sawtooth down mod of low-pass Filter"},
    {9, " 9. FTREM 3 ", "Filter tremolo 3, slow up and down band-pass Filter"},
    {10, "10. FTREM 4 ", "Filter tremolo 4, sawtooth up mod of band-pass Filter"},
    {11, "11. FTREM 5 ", "Filter tremolo 5, switches between low-pass frequencies"},
    {12, "12. FLANG 1 ", "Slow Flanger, positive phase (full bass at top of cycle)"},
    {13, "13. FLANG 2 ", "1-bar flanger, inverted phase (less bass at top of cycle)"},
    {14, "14. FLANG 3 ", "1/4-note Flanger, inverted phase"},
    {15, "15. CHORUS 1 ", "Chorus 1, triangle wave, low depth"},
    {16, "16. CHORUS 2 ", "Chorus 2, sine wave, higher depth"},
    {17, "17. ROTOR 1 ", "Rotary speaker at slow speed"},
    {18, "18. ROTOR 2 ", "Rotary speaker at fast speed"},
    {19, "19. VIBRA 1 ", "Vibrato at slow speed"},
    {20, "20. VIBRA 2 ", "Vibrato at medium speed"},
    {21, "21. RNFI 4 ", "Random Filter 1/4 notes, band-pass Filter"},
    {22, "22. RNFI 8 ", "Random Filter 1/8 notes, band-pass Filter"},
    {23, "23. RNFI 8T ", "Random Filter 1/8 note triplets, band-pass Filter"},
    {24, "24. RNFI 16 ", "Random Filter 1/16 notes, band-pass Filter"},
    {25, "25. RNFI 24 ", "Random Filter 1/16 note triplets, band-pass Filter"},
    {26, "26. RNFL 4 ", "Random Flanger 1/4 notes"},
    {27, "27. RNFL 8 ", "Random Flanger 1/8 notes"},
    {28, "28. RNFL 8T ", "Random Flanger 1/8 note triplets"},
    {29, "29. RNFL 16 ", "Random Flanger 1/16 notes"},
    {30, "30. RNFL 24 ", "Random Flanger 1/16 note triplets"},
    {31, "31. ATOWA 1 ", "Auto-wah 1 (Filter frequency follows guitar level)"},
    {32, "32. ATOWA 2 ", "Auto-wah 2 (Fixed attack-decay speed)"},
    {33, "33. ATOWA 3 ", "Auto-wah 3 (louder notes produce lower Filter freq)"},
    {34, "34. ATOWA 4 ", "Auto-wah 4 (same as 1 but soft Filter tone)"},
    {35, "35. ATOWA 5 ", "Auto-wah 5 (same as 2 but soft Filter tone)"},
    {36, "36. ATOWA 6 ", "Auto-wah 6 (sharp attack, Fixed decay)"},
    {37, "37. ATOWA 7 ", "Auto-wah 7 (louder notes = higher Fixed Filter)"},
    {38, "38. ATOWA 8 ", "Auto-wah 8 (louder notes = lower Fixed Filter)"},
    {39, "39. WAHPDL ", "Wah pedal"},
    {40, "40. TKBOX 1 ", "Talk Box 1 (voice box simulator)"},
    {41, "41. TKBOX 2 ", "Talk Box 2 same as 1 but louder notes result in lower tone)"},
    {42, "42. TKBOX 3 ", "Talk Box 3 (slow attack and decay speeds)"},
    {43, "43. TKBOX 4 ", "Talk Box 4 (fast attack, slow delay speed)"},
    {44, "44. TKBOX 5 ", "Talk Box 5 (note-triggered chorus sound)"},
    {45, "45. TKBOX 6 ", "Talk Box 6 (louder notes result in higher Fixed freq)"},
    {46, "46. SWELL ", "Volume swell"},
    {47, "47. FIXFLT ", "Fixed band-pass filter (use FX FREQ to change frequency)"},
    {48, "48. FIXFLA ", "Fixed Flanger (use FX FREQ to change frequency)"},
    {49, "49. TLKPDL ", "Pedal-controlled talk box"},
    {50, "50. SCIFI 1 ", "Science Fiction sound FX 1"},
    {51, "51. SCIFI 2 ", "Science Fiction sound FX 2"},
    {52, "52. SCIFI 3 ", "Science Fiction sound FX 3"},
    {53, "53. SCIFI 4 ", "Science Fiction sound FX 4"},
    {54, "54. SCIFI 5 ", "Science Fiction sound FX 5"},
    {55, "55. TRSQ 1 ", "TRSQ 20 20 preset tremolo sequences"},
    {75, "75. FLSQ 1 ", "FLSQ 20 20 preset Filter sequences"},
    {95, "ARPG 1", "ARPG 20 20 preset arpeggio sequences"},
    {115, "115. MVE2FI ", "MIDI velocity modulates Filter freq"},
    {116, "116. MNT2FI ", "MIDI note modulates Filter freq"},
    {117, "117. MMD2FI ", "MIDI controllers 1 (mod wheel), 11, 16, 70 or 74 modulate Filter freq"},
    {118, "118. MVE2FL ", "MIDI velocity modulates Flanger freq"},
    {119, "119. MNT2FL ", "MIDI note modulates Flanger freq"},
    {120, "120. MMD2FL ", "MIDI controllers 1 (mod wheel), 11, 16, 70 or 74 modulate Flanger freq"},
};

// Entry i belongs to value 100 + i, after the plain numbers 0 to 99. The notes thus take values
// 100 to 114: 100 is "8M", 107 is "4n" and 114 is "32t".
constexpr const char* const kFxSpeedNotes[15] = {
    "8M", "4M", "2M", "1M", "1Mt", "2n", "2t", "4n",
    "4t", "8n", "8t", "16n", "16t", "32n", "32t",
};

// Delay time in ms of values 0 to 99.
constexpr int kDelayMs[100] = {
    10, 10, 20, 30, 40, 50, 60, 70, 80, 90,
    100, 117, 145, 172, 199, 226, 253, 281, 308, 335,
    362, 389, 417, 444, 471, 498, 525, 553, 580, 607,
    634, 661, 689, 716, 743, 770, 797, 825, 852, 879,
    906, 933, 961, 988, 1015, 1042, 1069, 1097, 1124, 1151,
    1178, 1205, 1233, 1260, 1287, 1314, 1341, 1369, 1396, 1423,
    1450, 1477, 1505, 1532, 1559, 1586, 1613, 1641, 1668, 1695,
    1722, 1749, 1777, 1804, 1831, 1858, 1885, 1913, 1940, 1967,
    1994, 2021, 2049, 2076, 2103, 2130, 2157, 2185, 2212, 2239,
    2266, 2293, 2321, 2348, 2375, 2402, 2429, 2457, 2484, 2511,
};

// Entry i belongs to value 100 + i, after the hundred millisecond times: 100 is "2M", 109 is "4N"
// and 118 is "32T".
constexpr const char* const kDelayNotes[19] = {
    "2M", "2MT", "1MD", "1M", "1MT", "2D", "2N", "2T", "4D", "4N",
    "4T", "8D", "8N", "8T", "16D", "16N", "16T", "32N", "32T",
};

// Expression-pedal targets: value text and description.
constexpr Described kPedalTargets[11] = {
    {"VOLUME", "A volume pedal before amp models"},  // 0
    {"FXSPED", "FX speed"},  // 1
    {"RVBVOL", "Reverb volume"},  // 2
    {"FXDPTH", "FX depth"},  // 3
    {"FXKEY", "FX key"},  // 4
    {"WETDRY", "FX wet/dry"},  // 5
    {"DLYVOL", "Delay volume"},  // 6
    {"DLYRPT", "Delay repeats"},  // 7
    {"DM2DLY", "Drums send to delay"},  // 8
    {"DM2INP", "Drums send to input of entire signal chain, same as guitar"},  // 9
    {"DM2RVB", "Drums send to reverb"},  // 10
};

// Factory drum beat names, ten to a line (tens digit = line).
constexpr const char* const kDrumBeats[100] = {
    "METAL 1", "METAL 2", "METAL 3", "POP 1", "POP 2", "POP 3", "ROCK 1", "ROCK 2", "ROCK 3", "LO-FI 1",
    "LO-FI 2", "4BASS", "16HAT 1", "16HAT 2", "16TAMB", "16SHKR", "KLOSSA", "SHAKR8", "TOMS8", "TOMTMB",
    "4BASS2", "SNRON4", "TOM 1 3", "8BASLO", "AMRGRL", "8SNARE", "16TMB2", "16TMB3", "HNDJIV", "4SNARE",
    "4BASS3", "BUSYBS", "HAFTIM", "HAFTM2", "OPNHAT", "PUSHB5", "TRIPLT", "TRPLT2", "TRPLT3", "SOFT16",
    "SNRON4", "COWBEL", "TMB4B5", "NOSNAR", "OFFSNR", "16TMB4", "DIDIDA", "PSHBS2", "RIDE 1", "TOM24",
    "SHUFL 1", "808TRP", "SNRON4", "RIDE2", "SFTRID", "RIDTRP", "BSTRIP", "PSHBS3", "HATTIK", "TRIANG",
    "HAT8TH", "SFT8TH", "16TICK", "SOFT16", "SHAKR8", "5F5HKR", "SHKR16", "SFSHK2", "8TAMB", "SFTTMB",
    "JAZZ1", "JAZZ2", "SHUFFL", "METAL1", "QTRHAT", "808BLP", "88SNCO", "HIPHP1", "HIPHP2", "TRIAN2",
    "BOOM16", "HIPHP3", "BUSYBS", "BS TKS", "PSHBS2", "4BAS16", "808HAT", "BSYBS2", "DANCE1", "DANCE2",
    "BSYBS3", "ANABT1", "DANCE3", "ROCK4", "HIPHP3", "ROCK5", "4BASS", "BSYBS3", "4COUNT", "BLANK",
};

// The digit in each text is the value itself, unlike the amp labels, which count from one.
constexpr const char* const kReverbTimes[5] = {
    "0. TINY", "1. SMALL", "2. MEDIUM", "3. LARGE", "4. HUGE",
};

// Footswitch functions by unit code, in the order the pop-up lists them.
constexpr Coded kFootswitch[12] = {
    {33, "Incr Drumbeat"},
    {34, "Decr Drumbeat"},
    {36, "Incr Preset"},
    {40, "Decr Preset"},
    {48, "Tap Tempo"},
    {80, "Start/Stop"},
    {35, "View Drumbeat"},
    {76, "Tuner"},
    {193, "Amp On/Off"},
    {194, "FX On/Off"},
    {196, "Delay On/Off"},
    {200, "Reverb On/Off"},
};

constexpr const char* const kFxSyncSource[2] = {
    "Internal", "External",
};

// Numbered from 1 while the values start at 0, so value 3 reads "4 Guitar/Mic". The number is also
// what tells the three Guitar/Mic entries apart.
constexpr const char* const kFxInputSource[6] = {
    "1 Guitar/Mic", "2 Guitar/Mic", "3 USB L/R", "4 Guitar/Mic", "5 0/0", "6 USB LR/M/G ",
};

// Shared by global rows 8 and 9, so a change of wording shows in both.
constexpr const char* const kOffOn[2] = {
    "OFF", "ON",
};

constexpr const char* const kTempoSource[3] = {
    "PRESET", "DRUMBEAT", "GLOBAL",
};

// No padding, and a minus sign for negative numbers, which the FX depth row needs for -99 to -1.
// Returning std::string lets callers join literals on either side with +.
std::string decimal(int n) { return std::to_string(n); }

// Plain numbers from lo to hi.
void numbers(ValueTexts& row, int lo, int hi) {
    // Both ends are included, and cells outside lo to hi keep what they hold. Callers use that to
    // put a word at an end: row 7 takes 1 to 98 from here and has DRY at 0 and WET at 99.
    for (int v = lo; v <= hi; ++v) row[v] = decimal(v);
}

// The three runs of sequence FX types: "<v><sep><v - base>" for v = first..first + 18.
void sequenceRun(int first, const char* sep, int base, const char* text) {
    // Nineteen cells for sequences 2 to 20. Sequence 1 of each kind is an entry of kFxTypes at
    // first - 1, and base is first - 2 so that the count here starts at 2.
    for (int v = first; v <= first + 18; ++v) {
        // With v = 60, separator ".TRSQ " and base 54 the text is "60.TRSQ 6". The row is fixed at
        // 4, the FX types.
        g_presetValueTexts[4][v] = decimal(v) + sep + decimal(v - base);
        g_effectTypeDescriptions[v] = text;
    }
}

}  // namespace

// The order matters in one place: global row 11 copies preset row 14, so the preset part has to
// come first. Apart from the effect descriptions, which are cleared, cells that no statement here
// assigns keep their content; reset is what empties them all.
void LoadLabels() {
    // Row 0: amp models, with their descriptions.
    for (int v = 0; v < 40; ++v) {
        // The value counts from 0 and the number inside the label from 1, so value 13 reads "14.
        // STU70S". Label and description come from the same entry and so stay paired.
        g_presetValueTexts[0][v] = kAmpModels[v].label;
        g_ampModelDescriptions[v] = kAmpModels[v].text;
    }
    numbers(g_presetValueTexts[1], 0, 99);  // drive
    numbers(g_presetValueTexts[2], 0, 99);  // bass
    numbers(g_presetValueTexts[3], 0, 99);  // treble

    // Row 4: FX types. The descriptions are this builder's alone: every cell
    // is written, those past the last type empty.
    for (auto& d : g_effectTypeDescriptions) d.clear();
    // Position and value part after 55: the entry at position 56 holds value 75 and the one at 57
    // holds 95. Cells therefore have to be addressed by f.value.
    for (const FxType& f : kFxTypes) {
        g_presetValueTexts[4][f.value] = f.label;
        g_effectTypeDescriptions[f.value] = f.text;
    }
    // Covers values 56 to 74, from "56.TRSQ 2" to "74.TRSQ 20"; value 55 before it and value 75
    // after it come from the table.
    sequenceRun(56, ".TRSQ ", 54, "TRSQ  preset tremolo sequences");
    // Covers values 76 to 94, from "76. FLSQ 2" to "94. FLSQ 20". The separators differ in their
    // blanks, and these are part of the text.
    sequenceRun(76, ". FLSQ ", 74, "FLSQ 20 20 preset Filter sequences");
    // Covers values 96 to 114, from "96.ARSQ 2" to "114.ARSQ 20"; the table takes over again at
    // 115.
    sequenceRun(96, ".ARSQ ", 94, "ARPG preset arpeggio sequences");

    // Row 5: FX speed, numbers then note values.
    numbers(g_presetValueTexts[5], 0, 99);
    // The bound has to match the length of kFxSpeedNotes, and the offset of 100 keeps the notes
    // clear of the numbers written just before.
    for (int i = 0; i < 15; ++i) g_presetValueTexts[5][100 + i] = kFxSpeedNotes[i];

    // Row 6: FX depth, -99 to 99.
    for (int v = 0; v <= 198; ++v) g_presetValueTexts[6][v] = decimal(v - 99);

    // Row 7: FX dry/wet.
    g_presetValueTexts[7][0] = "DRY";
    // Stops short of 0 and 99, whose cells hold words instead of numbers.
    numbers(g_presetValueTexts[7], 1, 98);
    g_presetValueTexts[7][99] = "WET";

    // Row 8: delay time, milliseconds then note values.
    for (int v = 0; v < 100; ++v) g_presetValueTexts[8][v] = decimal(kDelayMs[v]) + " mS";
    // Value 100 directly follows the last time, "2511 mS" at 99. The unit is added only to the
    // times, not to the notes.
    for (int i = 0; i < 19; ++i) g_presetValueTexts[8][100 + i] = kDelayNotes[i];

    numbers(g_presetValueTexts[9], 0, 99);   // delay repeats
    numbers(g_presetValueTexts[10], 0, 99);  // delay volume

    // Row 11: drum send, three segments: to delay, to input, to reverb.
    for (int v = 0; v <= 99; ++v) g_presetValueTexts[11][v] = decimal(v) + ">D";
    // Each segment counts from 0 again and the letter after ">" names the target, so value 150
    // reads "50>I" while value 50 reads "50>D".
    for (int v = 100; v <= 199; ++v) g_presetValueTexts[11][v] = decimal(v - 100) + ">I";
    // This segment has only 50 values, so it ends at 249 with "49>R".
    for (int v = 200; v <= 249; ++v) g_presetValueTexts[11][v] = decimal(v - 200) + ">R";

    numbers(g_presetValueTexts[12], 0, 99);  // volume

    // Row 13: expression-pedal targets, with their descriptions.
    for (int v = 0; v < 11; ++v) {
        // The same index fills the label and its description, so value 4 gives "FXKEY" and "FX
        // key".
        g_presetValueTexts[13][v] = kPedalTargets[v].label;
        g_pedalTargetDescriptions[v] = kPedalTargets[v].text;
    }

    // Row 14: drum tempo.
    for (int v = 30; v <= 250; ++v) g_presetValueTexts[14][v] = decimal(v) + " BMP";

    numbers(g_presetValueTexts[16], 0, 99);  // amp mid

    // Row 17: factory drum beats, "NN NAME".
    for (int v = 0; v < 100; ++v)
        g_presetValueTexts[17][v] = (v < 10 ? "0" : "") + decimal(v) + " " + kDrumBeats[v];

    // Row 19: compressor.
    g_presetValueTexts[19][0] = "OFF";
    // Starts at 1 to leave the "OFF" in cell 0 standing.
    numbers(g_presetValueTexts[19], 1, 99);

    numbers(g_presetValueTexts[20], 0, 99);  // reverb volume
    // The labels already contain their number, so nothing is put in front of them.
    for (int v = 0; v < 5; ++v) g_presetValueTexts[21][v] = kReverbTimes[v];
    numbers(g_presetValueTexts[22], 0, 99);  // reverb high frequency

    // Global settings.
    for (int v = 0; v <= 49; ++v) g_globalValueTexts[2][v] = "G " + decimal(50 - v);
    // The middle of the row. Below it the number falls towards the centre, from "G 50" at 0 to "G
    // 1" at 49.
    g_globalValueTexts[2][50] = "EQU";
    // Above the middle the number rises with the value, from "D 1" at 51 to "D 50" at 100.
    for (int v = 51; v <= 100; ++v) g_globalValueTexts[2][v] = "D " + decimal(v - 50);
    // One cell past the end of the scale, a separate choice and not a further step of "D".
    g_globalValueTexts[2][101] = "SEP";

    // Indexed by code, so the row is sparse: 33 to 36 are filled, 37 to 39 stay empty and 40 is
    // "Decr Preset". A lookup with a code outside the table gives an empty text.
    for (const Coded& f : kFootswitch) g_globalValueTexts[3][f.code] = f.text;
    // Row 4 gets the same twelve texts as row 3, so a new entry in kFootswitch appears in both.
    for (const Coded& f : kFootswitch) g_globalValueTexts[4][f.code] = f.text;

    for (int v = 0; v < 2; ++v) g_globalValueTexts[5][v] = kFxSyncSource[v];
    for (int v = 0; v < 6; ++v) g_globalValueTexts[6][v] = kFxInputSource[v];

    g_globalValueTexts[7][0] = "OFF";
    // Cell 0 keeps "OFF"; the row ends at 9.
    numbers(g_globalValueTexts[7], 1, 9);

    for (int v = 0; v < 2; ++v) g_globalValueTexts[8][v] = kOffOn[v];
    for (int v = 0; v < 2; ++v) g_globalValueTexts[9][v] = kOffOn[v];
    for (int v = 0; v < 3; ++v) g_globalValueTexts[10][v] = kTempoSource[v];

    // The global tempo reads like the drum tempo.
    for (int v = 30; v <= 250; ++v) g_globalValueTexts[11][v] = g_presetValueTexts[14][v];

    // Value 0 stands for no single channel, so from 1 on the value and the number shown agree: 16
    // reads "Chn. 16".
    g_globalValueTexts[12][0] = "ALL";
    for (int v = 1; v <= 16; ++v) g_globalValueTexts[12][v] = "Chn. " + decimal(v);
}

namespace {
// The lookups return references, so their empty answer needs an object that outlives the call; a
// temporary string would leave the caller with a dangling reference.
const std::string kEmpty;
}

// Any row or value out of range, negative ones included, gives the empty string. An unfilled cell
// gives the same answer, so a caller cannot tell the two cases apart.
const std::string& presetValueText(int32_t r, int32_t v) {
    if (r < 0 || r >= kPresetRows || v < 0 || v >= kValues) return kEmpty;
    return g_presetValueTexts[r][v];
}

// Same rule as presetValueText, but checked against kGlobalRows, the length of the other table.
const std::string& globalValueText(int32_t r, int32_t v) {
    if (r < 0 || r >= kGlobalRows || v < 0 || v >= kValues) return kEmpty;
    return g_globalValueTexts[r][v];
}

// Hands out the live table, not a copy: a reference kept by a caller also shows what a later
// LoadLabels or reset writes. Indexing it directly skips the range checks of presetValueText.
const std::array<ValueTexts, kPresetRows>& presetValueTexts() { return g_presetValueTexts; }
const std::array<ValueTexts, kGlobalRows>& globalValueTexts() { return g_globalValueTexts; }
const ValueTexts& pedalTargetDescriptions() { return g_pedalTargetDescriptions; }

const Descriptions& ampModelDescriptions() { return g_ampModelDescriptions; }
const Descriptions& effectTypeDescriptions() { return g_effectTypeDescriptions; }

// The check is against kValues, not the eleven targets, so an index from 11 up to kValues - 1
// passes it and reads an empty cell.
const std::string& pedalTargetDescription(int32_t i) {
    if (i < 0 || i >= kValues) return kEmpty;
    return g_pedalTargetDescriptions[i];
}

// Empties the strings but keeps the cells, so references handed out earlier stay valid and read as
// empty until LoadLabels fills the tables again.
void reset() {
    for (auto& row : g_presetValueTexts) for (auto& c : row) c.clear();
    for (auto& row : g_globalValueTexts) for (auto& c : row) c.clear();
    for (auto& c : g_pedalTargetDescriptions) c.clear();
    for (auto& c : g_ampModelDescriptions) c.clear();
    for (auto& c : g_effectTypeDescriptions) c.clear();
}

}  // namespace ValueLabels
