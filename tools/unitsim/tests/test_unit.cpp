#include "Unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace unitsim;

namespace {

std::string B(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

int u(const std::string& s, size_t i) { return static_cast<unsigned char>(s.at(i)); }

// Reference unpacking, written from the wire description and independent of
// Unit.cpp: pad with ten blanks, read whole groups of eight (bit byte first),
// add 128 to value j when the bit byte holds 2^j (tested from j = 6 down),
// and keep 16, 44 or 64 values for 20, 51 or 74 packed bytes.
std::string referenceUnpack(std::string packed) {
    size_t keep = packed.size() == 20 ? 16 : packed.size() == 51 ? 44 : packed.size() == 74 ? 64 : 0;
    packed += std::string(10, ' ');
    std::string out;
    for (size_t g = 0; (g + 1) * 8 <= packed.size(); ++g) {
        int bits = u(packed, g * 8);
        int v[7];
        for (int j = 0; j < 7; ++j) v[j] = u(packed, g * 8 + 1 + j);
        for (int j = 6; j >= 0; --j) {
            if (bits >= (1 << j)) {
                v[j] += 128;
                bits -= 1 << j;
            }
        }
        for (int j = 0; j < 7; ++j) out.push_back(static_cast<char>(v[j] & 0xFF));
    }
    out.resize(keep);
    return out;
}

const std::string kHeader = B({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00});

struct Rig {
    Unit unit{5};
    std::vector<std::string> out;
    Rig() {
        unit.setOutput([this](const std::string& c) { out.push_back(c); });
    }
    // Sends one message and lets every reply come.
    std::vector<std::string> ask(const std::string& m) {
        out.clear();
        unit.receive(m);
        unit.flush();
        return out;
    }
    std::string writePreset(int n, const std::string& block) {
        ask(msg::selectPreset(User, n));
        auto r = ask(msg::presetDump(0x02, block));
        return r.empty() ? std::string() : r.back();
    }
};

}  // namespace

// ---- Byte helpers ----------------------------------------------------------------

TEST(UnitSimCodec, PacksBitSevenIntoLeadingBitBytes) {
    std::string p = pack(std::string(64, '\x7F'));
    ASSERT_EQ(p.size(), 74u);
    for (size_t g = 0; g < 74; g += 8) EXPECT_EQ(u(p, g), 0x00);

    p = pack(std::string(64, '\x80'));
    ASSERT_EQ(p.size(), 74u);
    for (size_t g = 0; g < 72; g += 8) EXPECT_EQ(u(p, g), 0x7F) << g;
    EXPECT_EQ(u(p, 72), 0x01);
    for (size_t i = 0; i < 74; ++i) {
        if (i % 8) {
            EXPECT_EQ(u(p, i), 0x00) << i;
        }
    }
}

TEST(UnitSimCodec, PackedBlocksUnpackWithTheReference) {
    for (size_t size : {16u, 44u, 64u}) {
        std::string raw;
        for (size_t i = 0; i < size; ++i) raw.push_back(static_cast<char>((i * 37 + 200) & 0xFF));
        std::string p = pack(raw);
        EXPECT_EQ(p.size(), size == 16 ? 19u : size == 44 ? 51u : 74u);
        // The reference reads the global form with its final F7, as it travels.
        EXPECT_EQ(referenceUnpack(size == 16 ? p + "\xF7" : p), raw) << size;
        EXPECT_EQ(unpack(p, size), raw) << size;
    }
    EXPECT_EQ(unpack(std::string(73, '\0'), 64), "");
}

TEST(UnitSimCodec, NameCodeBothWays) {
    EXPECT_EQ(encodeName("Ab-9 z"), B({12, 13, 11, 10, 0, 37}));
    EXPECT_EQ(encodeName("(x)"), B({40, 35, 41, 0, 0, 0}));
    EXPECT_EQ(encodeName("[!]\xE9longer"), B({49, 0, 50, 0, 23, 26}));
    EXPECT_EQ(decodeName(B({49, 35, 50, 0, 51, 255})), "[X]   ");
    EXPECT_EQ(decodeName(encodeName("*+\\/'<>?_")), "*+\\/'<");
}

// ---- Answers -------------------------------------------------------------------

TEST(UnitSimAnswers, IdentityReplyHasTheUnitAtByteEleven) {
    Rig r;
    auto reply = r.ask(B({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
    ASSERT_EQ(reply.size(), 1u);
    const std::string& m = reply[0];
    EXPECT_EQ(u(m, 0), 0xF0);
    EXPECT_EQ(u(m, 1), 0x7E);
    EXPECT_EQ(u(m, 3), 0x06);
    EXPECT_EQ(u(m, 4), 0x02);
    EXPECT_EQ(m.substr(5, 3), B({0x00, 0x01, 0x05}));
    EXPECT_EQ(u(m, 10), 0x02);
    EXPECT_EQ(u(m, m.size() - 1), 0xF7);
}

TEST(UnitSimAnswers, DumpRequestsAnswerWithTheStoredBlocks) {
    Rig r;
    Unit& unit = r.unit;
    struct Case {
        std::string request;
        int command;
        size_t length;
        size_t packedFrom, packedLength;  // 0-based position of the packed part
        std::string expected;
    };
    const Case cases[] = {
        {kHeader + B({0x0A, 0xF7}), 0x0B, 85, 10, 74, unit.editPreset()},
        {kHeader + B({0x05, 0x01, 0x00}) + B({0xF7}), 0x02, 85, 10, 74, unit.preset(User, 0)},
        {kHeader + B({0x05, 0x01, 0x63, 0xF7}), 0x02, 85, 10, 74, unit.preset(User, 99)},
        {kHeader + B({0x05, 0x00, 0x2A, 0xF7}), 0x02, 85, 10, 74, unit.preset(Factory, 42)},
        {kHeader + B({0x0E, 0xF7}), 0x0F, 30, 10, 20, unit.globals()},
    };
    for (const Case& c : cases) {
        auto reply = r.ask(c.request);
        ASSERT_EQ(reply.size(), 1u) << hex(c.request);
        const std::string& m = reply[0];
        EXPECT_EQ(m.size(), c.length);
        EXPECT_EQ(m.substr(0, 8), kHeader);
        EXPECT_EQ(u(m, 8), c.command);
        EXPECT_EQ(u(m, m.size() - 1), 0xF7);
        EXPECT_EQ(referenceUnpack(m.substr(c.packedFrom, c.packedLength)), c.expected) << hex(c.request);
    }
    // Stored preset names come out of the dump's name bytes.
    auto reply = r.ask(kHeader + B({0x05, 0x01, 0x07, 0xF7}));
    EXPECT_EQ(decodeName(referenceUnpack(reply[0].substr(10, 74)).substr(32, 6)), unit.presetName(User, 7));
    EXPECT_EQ(unit.presetName(User, 7).substr(3), "-07");
}

TEST(UnitSimAnswers, DrumRequestsAnswerWithFiftyNineByteDumps) {
    Rig r;
    struct Case {
        std::string request;
        int command;
        std::string expected;
    };
    const Case cases[] = {
        {kHeader + B({0x06, 0x05, 0x00, 0xF7}), 0x03, r.unit.drum(User, 5)},
        {kHeader + B({0x0C, 0xF7}), 0x0D, r.unit.editDrum()},
    };
    for (const Case& c : cases) {
        auto reply = r.ask(c.request);
        ASSERT_EQ(reply.size(), 1u);
        const std::string& m = reply[0];
        ASSERT_EQ(m.size(), 59u);
        EXPECT_EQ(m.substr(0, 8), kHeader);
        EXPECT_EQ(u(m, 8), c.command);
        EXPECT_EQ(u(m, 58), 0xF7);
        // The record is bytes 8 to 58 (1-based): the header's last 00, the
        // command, then the data; it unpacks to the 44 values with value 0 the
        // command.
        std::string values = referenceUnpack(m.substr(7, 51));
        EXPECT_EQ(u(values, 0), c.command);
        EXPECT_EQ(values.substr(1), c.expected.substr(1));
    }
}

TEST(UnitSimAnswers, NothingComesFromInsideReceiveAndRepliesKeepTheirTime) {
    Rig r;
    r.unit.replyDelay = 0.010;
    r.unit.pump(1.0);
    r.unit.receive(msg::requestEditPreset());
    r.unit.receive(msg::requestGlobals());
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(r.unit.pending(), 2u);
    EXPECT_NEAR(r.unit.nextDue(), 1.010, 1e-9);
    EXPECT_EQ(r.unit.pump(1.009), 0);
    EXPECT_EQ(r.unit.pump(1.0101), 2);
    ASSERT_EQ(r.out.size(), 2u);
    EXPECT_EQ(u(r.out[0], 8), 0x0B);
    EXPECT_EQ(u(r.out[1], 8), 0x0F);
    EXPECT_TRUE(std::isinf(r.unit.nextDue()));
}

// At DIN pace a reply arrives once its last byte has: the delay, then its
// length at 3,125 bytes a second; a second reply asked for at once follows
// the first on the cable.
TEST(UnitSimAnswers, AtDinPaceRepliesTakeTheirLengthOnTheCableOneAfterTheOther) {
    Rig r;
    r.unit.replyDelay = 0.002;
    r.unit.dinPace = true;
    r.unit.pump(1.0);
    r.unit.receive(msg::requestEditPreset());  // 85 bytes: 27.2 ms on the cable
    r.unit.receive(msg::requestGlobals());     // 30 bytes: 9.6 ms more
    EXPECT_NEAR(r.unit.nextDue(), 1.002 + 85 / 3125.0, 1e-9);
    EXPECT_EQ(r.unit.pump(1.002 + 85 / 3125.0 - 1e-6), 0);
    EXPECT_EQ(r.unit.pump(1.002 + 85 / 3125.0 + 1e-6), 1);
    EXPECT_NEAR(r.unit.nextDue(), 1.002 + 115 / 3125.0, 1e-9);
    EXPECT_EQ(r.unit.pump(1.002 + 115 / 3125.0 + 1e-6), 1);
    ASSERT_EQ(r.out.size(), 2u);
    EXPECT_EQ(r.out[0].size(), 85u);
    EXPECT_EQ(r.out[1].size(), 30u);
}

TEST(UnitSimAnswers, MalformedOrOutOfRangeRequestsGetNoAnswer) {
    Rig r;
    const std::string bad[] = {
        kHeader + B({0x05, 0x01, 0x64, 0xF7}),        // preset 100
        kHeader + B({0x05, 0x02, 0x00, 0xF7}),        // bank 2
        kHeader + B({0x05, 0x01, 0x00}),              // no F7
        kHeader + B({0x0A, 0x00, 0xF7}),              // too long
        kHeader + B({0x06, 0x64, 0x00, 0xF7}),        // drum beat 100
        B({0xF0, 0x00, 0x01, 0x06, 0x01, 0x00, 0x02, 0x00, 0x0A, 0xF7}),  // other maker
        kHeader + B({0x7F, 0xF7}),                    // unknown command
        B({0x90, 0x3C, 0x64}),
        std::string(),
    };
    for (const auto& m : bad) {
        EXPECT_TRUE(r.ask(m).empty()) << hex(m);
    }
    EXPECT_EQ(r.unit.ignored().size(), std::size(bad));
    EXPECT_EQ(r.unit.received().size(), std::size(bad));
}

// ---- Changes and selections ------------------------------------------------------

TEST(UnitSimChanges, ParameterChangesReachTheirBlocks) {
    Rig r;
    struct Case {
        std::string message;
        char which;  // 'P' edit preset, 'G' globals, 'D' drum edit buffer
        int index, value;
    };
    const Case cases[] = {
        {msg::parameterChange(0, 4, 60), 'P', 4, 60},
        {kHeader + B({0x01, 0x02, 0x00, 0x0B, 0x0A, 0x0F, 0xF7}), 'P', 11, 250},
        {msg::parameterChange(0, 63, 227), 'P', 63, 227},
        {kHeader + B({0x01, 0x02, 0x02, 0x0B, 0x08, 0x07, 0xF7}), 'G', 11, 120},
        {kHeader + B({0x01, 0x01, 0x01, 0x0C, 0x00, 0x04, 0xF7}), 'D', 12, 64},
        {msg::parameterChange(1, 43, 255), 'D', 43, 255},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(r.ask(c.message).empty());
        std::string block = c.which == 'P' ? r.unit.editPreset() : c.which == 'G' ? r.unit.globals() : r.unit.editDrum();
        EXPECT_EQ(u(block, c.index), c.value) << hex(c.message);
    }
    EXPECT_TRUE(r.unit.ignored().empty());

    const std::string before = r.unit.stateText();
    const std::string bad[] = {
        kHeader + B({0x01, 0x02, 0x00, 0x40, 0x00, 0x00, 0xF7}),  // preset index 64
        kHeader + B({0x01, 0x02, 0x02, 0x10, 0x00, 0x00, 0xF7}),  // global index 16
        kHeader + B({0x01, 0x01, 0x01, 0x2C, 0x00, 0x00, 0xF7}),  // drum value 44
        kHeader + B({0x01, 0x02, 0x00, 0x01, 0x10, 0x00, 0xF7}),  // low half 16
        kHeader + B({0x01, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}),  // kind 1 in the preset form
        kHeader + B({0x01, 0x02, 0x00, 0x01, 0x00, 0xF7}),        // short
    };
    for (const auto& m : bad) r.ask(m);
    EXPECT_EQ(r.unit.stateText(), before);
    EXPECT_EQ(r.unit.ignored().size(), std::size(bad));
}

TEST(UnitSimChanges, SelectsSwitchTheEditBuffers) {
    Rig r;
    EXPECT_TRUE(r.ask(msg::selectPreset(Factory, 12)).empty());
    EXPECT_EQ(r.unit.editPreset(), r.unit.preset(Factory, 12));
    EXPECT_EQ(r.unit.lastPreset().bank, Factory);
    EXPECT_EQ(r.unit.lastPreset().number, 12);

    EXPECT_TRUE(r.ask(msg::selectDrum(33)).empty());
    EXPECT_EQ(r.unit.editDrum(), r.unit.drum(User, 33));
    EXPECT_EQ(u(r.unit.editPreset(), 17), 33);
    EXPECT_EQ(r.unit.lastDrum().number, 33);

    // Drum beat 100 is a valid value of parameter 17 but no stored drum beat.
    std::string drumBefore = r.unit.editDrum();
    r.ask(msg::selectDrum(100));
    EXPECT_EQ(u(r.unit.editPreset(), 17), 100);
    EXPECT_EQ(r.unit.editDrum(), drumBefore);
}

TEST(UnitSimChanges, EditBufferDumpsReplaceTheEditBuffersSilently) {
    Rig r;
    std::string p = r.unit.preset(Factory, 1);
    p[5] = static_cast<char>(0x99);
    EXPECT_TRUE(r.ask(msg::presetDump(0x0B, p)).empty());
    EXPECT_EQ(r.unit.editPreset(), p);

    std::string d = r.unit.drum(Factory, 2);
    d[20] = static_cast<char>(0xC3);
    EXPECT_TRUE(r.ask(msg::drumDump(0x0D, d)).empty());
    EXPECT_EQ(r.unit.editDrum().substr(1), d.substr(1));
    EXPECT_EQ(u(r.unit.editDrum(), 0), 0x0D);

    std::string shortDump = msg::presetDump(0x0B, r.unit.preset(User, 3));
    shortDump.erase(shortDump.size() - 2, 1);
    r.ask(shortDump);
    EXPECT_EQ(r.unit.editPreset(), p);
}

// ---- Writes ----------------------------------------------------------------------

TEST(UnitSimWrites, PresetWriteGoesIntoTheSelectedUserSlotAndIsAcknowledged) {
    Rig r;
    std::string block = r.unit.preset(Factory, 9);
    block.replace(32, 6, encodeName("WRITE1"));
    std::string ack = r.writePreset(55, block);
    EXPECT_EQ(ack, kHeader + B({0x11, 0xF7}));
    EXPECT_EQ(r.unit.preset(User, 55), block);
    EXPECT_EQ(r.unit.presetName(User, 55), "WRITE1");
    EXPECT_EQ(r.unit.editPreset(), block);
    EXPECT_EQ(r.unit.writes(), 1);

    // Read back as a stored dump.
    auto reply = r.ask(msg::requestStoredPreset(User, 55));
    EXPECT_EQ(referenceUnpack(reply.at(0).substr(10, 74)), block);
}

TEST(UnitSimWrites, PresetWriteWithoutAUserSelectIsRefused) {
    Rig r;
    std::string block = r.unit.preset(Factory, 9);
    EXPECT_TRUE(r.ask(msg::presetDump(0x02, block)).empty());  // nothing selected yet
    r.ask(msg::selectPreset(Factory, 4));
    EXPECT_TRUE(r.ask(msg::presetDump(0x02, block)).empty());  // factory memory
    EXPECT_EQ(r.unit.preset(Factory, 4), Unit(5).preset(Factory, 4));
    EXPECT_EQ(r.unit.writes(), 0);

    r.ask(msg::selectPreset(User, 4));
    std::string longDump = msg::presetDump(0x02, block);
    longDump.insert(20, 1, '\0');
    EXPECT_TRUE(r.ask(longDump).empty());  // 86 bytes
    EXPECT_EQ(r.unit.preset(User, 4), Unit(5).preset(User, 4));
}

TEST(UnitSimWrites, DrumWriteGoesIntoTheUserBeatOfTheLastDrumSelect) {
    Rig r;
    std::string beat = r.unit.drum(Factory, 70);
    beat[12] = 64;
    r.ask(msg::selectDrum(17));
    auto reply = r.ask(msg::drumDump(0x03, beat));
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(u(reply[0], 8), 0x11);
    EXPECT_EQ(r.unit.drum(User, 17).substr(1), beat.substr(1));
    EXPECT_EQ(r.unit.writes(), 1);

    // A write after selecting drum beat 100 (no such user beat) is refused.
    r.ask(msg::selectDrum(100));
    EXPECT_TRUE(r.ask(msg::drumDump(0x03, beat)).empty());
    EXPECT_EQ(r.unit.writes(), 1);
}

// ---- Fault modes ---------------------------------------------------------------

TEST(UnitSimFaults, WrongLengthAndMissingF7ShapeTheReplies) {
    struct Case {
        int lengthChange;
        bool missingF7;
        size_t length;
        bool endsF7;
    };
    const Case cases[] = {{-1, false, 84, true}, {2, false, 87, true}, {0, true, 84, false}, {1, true, 85, false}};
    for (const Case& c : cases) {
        Rig r;
        r.unit.faults.lengthChange = c.lengthChange;
        r.unit.faults.missingF7 = c.missingF7;
        auto reply = r.ask(msg::requestEditPreset());
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].size(), c.length);
        EXPECT_EQ(u(reply[0], reply[0].size() - 1) == 0xF7, c.endsF7);
        EXPECT_EQ(reply[0].substr(0, 9), kHeader + B({0x0B}));
    }
}

TEST(UnitSimFaults, OnlyCommandsLimitsTheShapingFaults) {
    Rig r;
    r.unit.faults.missingF7 = true;
    r.unit.faults.onlyCommands = {0x0D};
    EXPECT_EQ(r.ask(msg::requestEditPreset()).at(0).size(), 85u);
    EXPECT_EQ(r.ask(msg::requestEditDrum()).at(0).size(), 58u);
    r.unit.faults.onlyCommands = {0x7E};
    EXPECT_EQ(r.ask(msg::identityRequest()).at(0).size(), 16u);
}

TEST(UnitSimFaults, SplitRepliesComeInChunksThatJoinToTheWhole) {
    Rig r;
    r.unit.replyDelay = 0.001;
    r.unit.faults.splitChunks = 3;
    r.unit.faults.chunkGap = 0.004;
    r.unit.receive(msg::requestEditPreset());
    EXPECT_EQ(r.unit.pump(0.001), 1);
    EXPECT_EQ(r.unit.pump(0.0049), 0);
    EXPECT_EQ(r.unit.pump(0.0051), 1);
    EXPECT_EQ(r.unit.pump(0.0091), 1);
    ASSERT_EQ(r.out.size(), 3u);
    EXPECT_EQ(u(r.out[0], 0), 0xF0);
    EXPECT_NE(u(r.out[1], 0), 0xF0);
    EXPECT_EQ(r.out[0] + r.out[1] + r.out[2], msg::presetDump(0x0B, r.unit.editPreset()));
}

TEST(UnitSimFaults, SilenceSendsNothingButWritesStillHappen) {
    Rig r;
    r.unit.faults.silent = true;
    EXPECT_TRUE(r.ask(msg::identityRequest()).empty());
    EXPECT_TRUE(r.ask(msg::requestEditPreset()).empty());
    std::string block = r.unit.preset(Factory, 0);
    EXPECT_EQ(r.writePreset(3, block), "");
    EXPECT_EQ(r.unit.preset(User, 3), block);
    r.unit.faults.silent = false;
    EXPECT_EQ(r.ask(msg::identityRequest()).size(), 1u);
}

TEST(UnitSimFaults, DuplicateAcknowledgementsComeTwice) {
    Rig r;
    r.unit.faults.duplicateAcks = true;
    r.ask(msg::selectPreset(User, 1));
    auto reply = r.ask(msg::presetDump(0x02, r.unit.preset(Factory, 1)));
    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply[0], msg::writeAck());
    EXPECT_EQ(reply[1], msg::writeAck());
    EXPECT_EQ(r.unit.writes(), 1);
    // Other replies are not doubled.
    EXPECT_EQ(r.ask(msg::requestEditPreset()).size(), 1u);
}

TEST(UnitSimFaults, StrayMessagesComeBeforeEachReplyInTurn) {
    Rig r;
    r.unit.faults.strayMessages = true;
    const std::string strays[] = {B({0x90, 0x3C, 0x64}), B({0xF8}), B({0xFE}), B({0xF0, 0x7D, 0x01, 0x02, 0xF7}),
                                  kHeader + B({0x10, 0x00, 0xF7}), B({0x90, 0x3C, 0x64})};
    for (const auto& stray : strays) {
        auto reply = r.ask(msg::requestGlobals());
        ASSERT_EQ(reply.size(), 2u);
        EXPECT_EQ(reply[0], stray);
        EXPECT_EQ(reply[1].size(), 30u);
    }
}

// Replies lost on the way: counted from 1 over every reply, or over those of
// the listed commands only; the message still takes effect in the unit.
TEST(UnitSimFaults, LostRepliesNeverGoOutAndTheRestDo) {
    struct Case {
        int from, count;
        std::vector<int> only;
        std::vector<bool> out;  // for identity, stored preset, identity, write, stored preset, stored preset
    };
    const Case cases[] = {
        {2, 1, {}, {true, false, true, true, true, true}},
        {3, 2, {}, {true, true, false, false, true, true}},
        {2, 2, {0x02}, {true, true, true, true, false, false}},
        {1, 1, {0x7E}, {false, true, true, true, true, true}},
        {0, 1, {}, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "drop=" << c.from << ":" << c.count << " only " << c.only.size());
        Rig r;
        r.unit.faults.dropFrom = c.from;
        r.unit.faults.dropCount = c.count;
        r.unit.faults.onlyCommands = c.only;
        r.ask(msg::selectPreset(User, 4));  // no reply: not counted
        const std::string block = r.unit.preset(Factory, 9);
        const std::string asked[] = {msg::identityRequest(), msg::requestStoredPreset(User, 1), msg::identityRequest(),
                                     msg::presetDump(0x02, block), msg::requestStoredPreset(User, 2),
                                     msg::requestStoredPreset(User, 3)};
        std::vector<LostMessage> lost;
        for (size_t i = 0; i < std::size(asked); ++i) {
            const auto reply = r.ask(asked[i]);
            EXPECT_EQ(reply.size(), c.out[i] ? 1u : 0u) << i;
            if (!c.out[i]) {
                Rig reference;
                reference.ask(msg::selectPreset(User, 4));
                lost.push_back({LostMessage::Way::ToEditor, reference.ask(asked[i]).at(0)});
            }
        }
        EXPECT_EQ(r.unit.lost(), lost) << "each lost reply is told";
        EXPECT_EQ(r.unit.preset(User, 4), block) << "a write whose acknowledgement is lost still writes";
        EXPECT_EQ(r.unit.writes(), 1);
    }
}

// Repeated replies: every one, or the ones counted (as for lost replies),
// goes out twice, the copy right after it; a copy is not counted.
TEST(UnitSimFaults, RepeatedRepliesComeTwiceRightAfterEachOther) {
    struct Case {
        bool all;
        int from, count;
        std::vector<int> only;
        std::vector<size_t> out;  // replies to: identity, stored preset 1, identity, stored preset 2, stored preset 3
    };
    const Case cases[] = {
        {true, 0, 1, {}, {2, 2, 2, 2, 2}},
        {false, 2, 2, {}, {1, 2, 2, 1, 1}},
        {false, 2, 1, {0x02}, {1, 1, 1, 2, 1}},
        {true, 0, 1, {0x7E}, {2, 1, 2, 1, 1}},
        {false, 0, 1, {}, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "all " << c.all << " repeat=" << c.from << ":" << c.count << " only "
                                          << c.only.size());
        Rig r;
        r.unit.faults.repeatAll = c.all;
        r.unit.faults.repeatFrom = c.from;
        r.unit.faults.repeatCount = c.count;
        r.unit.faults.onlyCommands = c.only;
        const std::string asked[] = {msg::identityRequest(), msg::requestStoredPreset(User, 1), msg::identityRequest(),
                                     msg::requestStoredPreset(User, 2), msg::requestStoredPreset(User, 3)};
        for (size_t i = 0; i < std::size(asked); ++i) {
            const auto reply = r.ask(asked[i]);
            ASSERT_EQ(reply.size(), c.out[i]) << i;
            for (const std::string& copy : reply) EXPECT_EQ(copy, reply.front()) << i;
        }
    }
}

// A repeated reply's copy may come a while after it, and the replies after
// it wait behind the copy.
TEST(UnitSimFaults, ARepeatedReplysCopyComesAfterItsGapAndTheNextWaitsBehindIt) {
    Rig r;
    r.unit.replyDelay = 0.002;
    r.unit.faults.repeatAll = true;
    r.unit.faults.repeatGap = 0.5;
    r.unit.faults.onlyCommands = {0x02};
    r.out.clear();
    r.unit.receive(msg::requestStoredPreset(User, 1));
    r.unit.receive(msg::identityRequest());
    EXPECT_EQ(r.unit.pump(0.003), 1);
    EXPECT_EQ(r.unit.pump(0.5), 0);
    EXPECT_EQ(r.unit.pump(0.503), 2);
    const std::vector<std::string> expected{msg::presetDump(0x02, r.unit.preset(User, 1)),
                                            msg::presetDump(0x02, r.unit.preset(User, 1)), msg::identityReply()};
    EXPECT_EQ(r.out, expected);
}

// Overtaken, a repeated reply's copy holds back nothing: the replies that
// fall due before it come first, and it comes its gap after its own reply.
TEST(UnitSimFaults, AnOvertakenCopyComesAfterNewerRepliesAndHoldsNoneBack) {
    Rig r;
    r.unit.replyDelay = 0.002;
    ASSERT_TRUE(applyFaultSetting(r.unit.faults, "repeat"));
    ASSERT_TRUE(applyFaultSetting(r.unit.faults, "repeat-gap=0.03"));
    ASSERT_TRUE(applyFaultSetting(r.unit.faults, "repeat-overtaken"));
    EXPECT_FALSE(applyFaultSetting(r.unit.faults, "repeat-overtaken=1"));
    r.out.clear();
    r.unit.receive(msg::requestStoredPreset(User, 1));
    EXPECT_EQ(r.unit.pump(0.010), 1) << "the dump";
    r.unit.receive(msg::identityRequest());
    EXPECT_EQ(r.unit.pump(0.013), 1) << "the newer identity reply, before the dump's copy";
    EXPECT_EQ(r.unit.pump(0.031), 0);
    EXPECT_EQ(r.unit.pump(0.032), 1) << "the dump's copy, its gap after the dump";
    EXPECT_EQ(r.unit.pump(0.042), 1) << "the identity reply's copy";
    const std::string dump = msg::presetDump(0x02, r.unit.preset(User, 1));
    const std::vector<std::string> expected{dump, msg::identityReply(), dump, msg::identityReply()};
    EXPECT_EQ(r.out, expected);
}

// Held replies come late, and every reply after them waits behind them: the
// unit keeps the order of its answers.
TEST(UnitSimFaults, HeldRepliesComeLateAndTheRestWaitBehindThem) {
    Rig r;
    r.unit.replyDelay = 0.002;
    r.unit.faults.onlyCommands = {0x02};
    r.unit.faults.holdFrom = 2;
    r.unit.faults.holdCount = 2;
    r.unit.faults.holdSeconds = 10.0;
    r.out.clear();
    r.unit.receive(msg::requestStoredPreset(User, 1));  // not held
    r.unit.receive(msg::requestStoredPreset(User, 2));  // held
    r.unit.pump(1.0);
    r.unit.receive(msg::requestStoredPreset(User, 2));  // asked again, held too
    r.unit.receive(msg::identityRequest());             // not counted, but waits behind them
    r.unit.pump(9.0);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0], msg::presetDump(0x02, r.unit.preset(User, 1)));
    r.unit.pump(10.003);
    ASSERT_EQ(r.out.size(), 2u);
    EXPECT_EQ(r.out[1], msg::presetDump(0x02, r.unit.preset(User, 2)));
    r.unit.pump(11.0);
    ASSERT_EQ(r.out.size(), 2u) << "the identity reply waits behind the second held answer";
    r.unit.pump(11.003);
    ASSERT_EQ(r.out.size(), 4u);
    EXPECT_EQ(r.out[2], msg::presetDump(0x02, r.unit.preset(User, 2)));
    EXPECT_EQ(r.out[3], msg::identityReply());
}

// Replies held until released wait however long it takes, the rest behind
// them; release() lets them all go in their order, and what comes after goes
// as usual.
TEST(UnitSimFaults, RepliesHeldUntilReleasedGoOutInOrderOnceReleased) {
    Rig r;
    ASSERT_TRUE(applyFaultSetting(r.unit.faults, "hold=release:2"));
    ASSERT_TRUE(applyFaultSetting(r.unit.faults, "only=02"));
    r.out.clear();
    r.unit.receive(msg::requestStoredPreset(User, 1));  // not held
    r.unit.receive(msg::requestStoredPreset(User, 2));  // held
    r.unit.receive(msg::identityRequest());             // waits behind it
    r.unit.pump(1e6);
    ASSERT_EQ(r.out.size(), 1u);
    EXPECT_EQ(r.out[0], msg::presetDump(0x02, r.unit.preset(User, 1)));
    r.unit.receive(msg::identityRequest());  // asked while held: waits too
    r.unit.pump(2e6);
    ASSERT_EQ(r.out.size(), 1u);
    r.unit.release();
    r.unit.pump(2e6);
    const std::vector<std::string> released{msg::presetDump(0x02, r.unit.preset(User, 1)),
                                            msg::presetDump(0x02, r.unit.preset(User, 2)), msg::identityReply(),
                                            msg::identityReply()};
    EXPECT_EQ(r.out, released);
    r.unit.receive(msg::requestStoredPreset(User, 3));  // after the release: on time
    r.unit.pump(2e6 + 0.003);
    ASSERT_EQ(r.out.size(), 5u);
    EXPECT_EQ(r.out[4], msg::presetDump(0x02, r.unit.preset(User, 3)));
}

// Messages of the editor lost on the way: counted from 1 over every message,
// or over those of the listed commands only. A lost message never reaches
// the unit: the unit answers and ends up exactly as one that was sent only
// the messages that arrived, and tells which were lost.
TEST(UnitSimFaults, LostMessagesOfTheEditorNeverReachTheUnit) {
    const std::string b1 = Unit(5).preset(Factory, 1), b2 = Unit(5).preset(Factory, 2),
                      b3 = Unit(5).preset(Factory, 3);
    const std::string sent[] = {msg::identityRequest(),      msg::selectPreset(User, 1), msg::presetDump(0x02, b1),
                                msg::selectPreset(User, 2),  msg::presetDump(0x02, b2),  msg::selectPreset(User, 3),
                                msg::presetDump(0x02, b3),   msg::identityRequest(),     B({0xFA, 0x00, 0x00}),
                                msg::requestStoredPreset(User, 2), B({0xFA, 0x00, 0x00})};
    struct Case {
        int from, count;
        std::vector<int> only;
        std::vector<size_t> lost;  // places in `sent`
    };
    const Case cases[] = {
        {2, 1, {}, {1}},             // the first select: its write finds none and is ignored
        {4, 3, {}, {3, 4, 5}},       // the 4th to 6th messages, whatever they are
        {2, 1, {0x09}, {3}},         // the 2nd select: its write goes into the slot selected before
        {2, 2, {0x02}, {4, 6}},      // the 2nd and 3rd preset writes
        {2, 1, {0x7E}, {7}},         // the 2nd identity request
        {1, 1, {0xFA}, {8}},         // the first drum machine start: the second starts it
        {3, 1, {0x09, 0x02}, {3}},   // the 3rd of the selects and writes
        {0, 1, {}, {}},              // none
        {20, 1, {}, {}},             // past the last message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lose=" << c.from << ":" << c.count << " only " << c.only.size());
        Rig lossy, reference;
        lossy.unit.faults.loseFrom = c.from;
        lossy.unit.faults.loseCount = c.count;
        lossy.unit.faults.loseOnlyCommands = c.only;
        std::vector<std::string> arrived, lost, lossyOut, referenceOut;
        for (size_t i = 0; i < std::size(sent); ++i) {
            const bool isLost = std::find(c.lost.begin(), c.lost.end(), i) != c.lost.end();
            (isLost ? lost : arrived).push_back(sent[i]);
            for (const std::string& m : lossy.ask(sent[i])) lossyOut.push_back(m);
            if (!isLost)
                for (const std::string& m : reference.ask(sent[i])) referenceOut.push_back(m);
        }
        EXPECT_EQ(lossyOut, referenceOut);
        EXPECT_EQ(lossy.unit.stateText(), reference.unit.stateText());
        EXPECT_EQ(lossy.unit.drumRunning(), reference.unit.drumRunning());
        EXPECT_EQ(lossy.unit.received(), arrived);
        std::vector<std::string> told;
        for (const LostMessage& l : lossy.unit.lost()) {
            EXPECT_EQ(l.way, LostMessage::Way::ToUnit);
            told.push_back(l.bytes);
        }
        EXPECT_EQ(told, lost);
    }
}

// What a lost select or write does to the unit: a write after a lost select
// goes into the slot selected before, and a lost write changes nothing and
// is not acknowledged.
TEST(UnitSimFaults, ALostSelectOrWriteLeavesTheUnitAsTheLinkLeftIt) {
    Rig r;
    r.unit.faults.loseOnlyCommands = {0x09};
    r.unit.faults.loseFrom = 2;
    const std::string b1 = r.unit.preset(Factory, 1), b2 = r.unit.preset(Factory, 2);
    EXPECT_EQ(r.writePreset(1, b1), msg::writeAck());
    EXPECT_EQ(r.writePreset(2, b2), msg::writeAck());
    EXPECT_EQ(r.unit.preset(User, 1), b2);
    EXPECT_EQ(r.unit.preset(User, 2), Unit(5).preset(User, 2));

    Rig w;
    w.unit.faults.loseOnlyCommands = {0x02};
    w.unit.faults.loseFrom = 1;
    EXPECT_EQ(w.writePreset(7, b1), "");
    EXPECT_EQ(w.unit.preset(User, 7), Unit(5).preset(User, 7));
    EXPECT_EQ(w.unit.writes(), 0);
    EXPECT_EQ(w.writePreset(7, b1), msg::writeAck());
}

// Random losses each way: the editor's messages (counted as for loseFrom)
// and the unit's replies (counted as for dropFrom), each lost with the
// given chance from the seed. The same seed loses the same messages; each
// lost message is told with its way and bytes.
TEST(UnitSimFaults, RandomLossesTakeTheirShareEachWayAndRepeatWithTheSeed) {
    // 3,000 messages: identity requests, stored-preset requests (answered
    // with 02 dumps) and selects (not answered), in turn.
    std::vector<std::string> sent;
    for (int i = 0; i < 3000; ++i)
        sent.push_back(i % 3 == 0 ? msg::identityRequest()
                       : i % 3 == 1 ? msg::requestStoredPreset(User, i % 100)
                                    : msg::selectPreset(User, i % 100));
    struct Case {
        double losePercent, dropPercent;
        std::vector<int> loseOnly, only;
        uint32_t seed;
        int lostInLow, lostInHigh, lostOutLow, lostOutHigh;
    };
    const Case cases[] = {
        {5, 5, {}, {}, 7, 100, 200, 55, 135},           // 150 of 3,000 in; 95 of the 1,900 replies asked for
        {5, 5, {}, {}, 8, 100, 200, 55, 135},
        {5, 0, {}, {}, 7, 100, 200, 0, 0},
        {0, 5, {}, {}, 7, 0, 0, 65, 135},               // 100 of 2,000 replies
        {0, 0, {}, {}, 7, 0, 0, 0, 0},
        {100, 0, {0x09}, {}, 7, 1000, 1000, 0, 0},      // every select, nothing else
        {0, 100, {}, {0x02}, 7, 0, 0, 1000, 1000},      // every 02 dump, no identity reply
        {20, 0, {0x7E}, {}, 7, 140, 260, 0, 0},         // a fifth of the identity requests
        {100, 100, {}, {}, 7, 3000, 3000, 0, 0},        // nothing arrives, so nothing is answered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lose " << c.losePercent << " % drop " << c.dropPercent << " % seed "
                                          << c.seed << " only " << c.loseOnly.size() << "/" << c.only.size());
        auto run = [&](uint32_t seed) {
            Rig r;
            r.unit.faults.losePercent = c.losePercent;
            r.unit.faults.dropPercent = c.dropPercent;
            r.unit.faults.loseOnlyCommands = c.loseOnly;
            r.unit.faults.onlyCommands = c.only;
            r.unit.faults.lossSeed = seed;
            for (const std::string& m : sent) r.unit.receive(m);
            r.unit.flush();
            return std::make_pair(r.unit.lost(), r.out);
        };
        const auto [lost, out] = run(c.seed);
        int lostIn = 0, lostOut = 0;
        std::vector<std::string> lostRequests;
        for (const LostMessage& l : lost) {
            if (l.way == LostMessage::Way::ToUnit) {
                ++lostIn;
                lostRequests.push_back(l.bytes);
                if (!c.loseOnly.empty()) {
                    EXPECT_EQ(u(l.bytes, 1) == 0x7E ? 0x7E : u(l.bytes, 8), c.loseOnly[0]);
                }
            } else {
                ++lostOut;
                EXPECT_TRUE(l.bytes == msg::identityReply() || l.bytes.size() == 85) << hex(l.bytes);
                if (!c.only.empty()) {
                    EXPECT_EQ(u(l.bytes, 8), 0x02);
                }
            }
        }
        EXPECT_GE(lostIn, c.lostInLow);
        EXPECT_LE(lostIn, c.lostInHigh);
        EXPECT_GE(lostOut, c.lostOutLow);
        EXPECT_LE(lostOut, c.lostOutHigh);
        // Every request that arrived and was not lost on the way back was
        // answered: 2,000 requests in all.
        int requestsLost = 0;
        for (const std::string& m : lostRequests) requestsLost += u(m, 1) == 0x7E || u(m, 8) == 0x05;
        EXPECT_EQ(static_cast<int>(out.size()) + requestsLost + lostOut, 2000);

        const auto again = run(c.seed);
        EXPECT_EQ(again.first, lost) << "the same seed loses the same messages";
        EXPECT_EQ(again.second, out);
        const auto partly = [](double percent) { return percent > 0 && percent < 100; };
        if (partly(c.losePercent) || partly(c.dropPercent)) {
            EXPECT_NE(run(c.seed + 1).first, lost) << "another seed loses others";
        }
    }
}

// The --fault settings of the new modes, and those refused.
TEST(UnitSimFaults, LossSettingsReadAsTheProgramTakesThem) {
    Faults f;
    for (const char* s : {"lose=7", "lose-only=09,02", "lose-random=5", "drop-random=2.5", "loss-seed=42"})
        EXPECT_TRUE(applyFaultSetting(f, s)) << s;
    EXPECT_EQ(f.loseFrom, 7);
    EXPECT_EQ(f.loseCount, 1);
    EXPECT_EQ(f.loseOnlyCommands, (std::vector<int>{0x09, 0x02}));
    EXPECT_EQ(f.losePercent, 5.0);
    EXPECT_EQ(f.dropPercent, 2.5);
    EXPECT_EQ(f.lossSeed, 42u);
    EXPECT_TRUE(applyFaultSetting(f, "lose=3:2"));
    EXPECT_EQ(f.loseFrom, 3);
    EXPECT_EQ(f.loseCount, 2);
    EXPECT_TRUE(applyFaultSetting(f, "lose-only=7E"));
    EXPECT_EQ(f.loseOnlyCommands, (std::vector<int>{0x09, 0x02, 0x7E}));

    for (const char* bad : {"lose", "lose=0", "lose=2:0", "lose=x", "lose-only=", "lose-only=1G", "lose-only=100",
                            "lose-random=-1", "lose-random=101", "lose-random=", "drop-random=x",
                            "drop-random=100.5", "loss-seed=", "loss-seed=-1", "loss-seed=4294967296", "lost=1",
                            "hold=released:2", "hold=release", "hold=release:0"}) {
        Faults g;
        EXPECT_FALSE(applyFaultSetting(g, bad)) << bad;
    }
}

TEST(UnitSimFaults, SlowerReplyComesLater) {
    Rig r;
    r.unit.replyDelay = 0.002;
    r.unit.faults.slowReply = 0.5;
    r.unit.receive(msg::identityRequest());
    EXPECT_EQ(r.unit.pump(0.3), 0);
    EXPECT_EQ(r.unit.pump(0.503), 1);
}

// ---- Drum machine and clock ------------------------------------------------------

TEST(UnitSimClock, StartSendsClockAtTheDrumTempoUntilStop) {
    Rig r;
    std::string p = r.unit.editPreset();
    p[14] = 125;  // 125 bpm: 24 clocks every 0.48 s, one every 0.02 s
    r.unit.setEditPreset(p);
    r.unit.replyDelay = 0.0;
    r.unit.receive(B({0xFA, 0x00, 0x00}));
    EXPECT_TRUE(r.unit.drumRunning());
    r.unit.pump(0.481);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out[0], B({0xFA}));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), B({0xF8})), 25);  // at 0, 0.02, ..., 0.48

    r.out.clear();
    r.unit.receive(B({0xFC, 0x00, 0x00}));
    r.unit.pump(2.0);
    EXPECT_EQ(r.out, std::vector<std::string>{B({0xFC})});
    EXPECT_FALSE(r.unit.drumRunning());

    // With global setting 8 off the unit keeps its clock to itself.
    std::string g = r.unit.globals();
    g[8] = 0;
    r.unit.setGlobals(g);
    r.out.clear();
    r.unit.receive(B({0xFA, 0x00, 0x00}));
    r.unit.pump(3.0);
    EXPECT_EQ(r.out, std::vector<std::string>{B({0xFA})});
}

// ---- State -------------------------------------------------------------------------

TEST(UnitSimState, SeedGivesRepeatableValidState) {
    Unit a(11), b(11), c(12);
    EXPECT_EQ(a.stateText(), b.stateText());
    EXPECT_NE(a.stateText(), c.stateText());
    for (int bank : {User, Factory}) {
        for (int n = 0; n < kSlots; ++n) {
            std::string p = a.preset(bank, n);
            ASSERT_EQ(p.size(), 64u);
            EXPECT_LE(u(p, 0), 39);
            EXPECT_LE(u(p, 4), 120);
            EXPECT_GE(u(p, 14), 30);
            EXPECT_LE(u(p, 14), 250);
            EXPECT_LE(u(p, 21), 4);
            std::string name = a.presetName(bank, n);
            EXPECT_EQ(name.substr(3), "-" + std::string(1, static_cast<char>('0' + n / 10)) +
                                          static_cast<char>('0' + n % 10));
            std::string d = a.drum(bank, n);
            ASSERT_EQ(d.size(), 44u);
            for (int v = 1; v < 7; ++v) EXPECT_LT(u(d, v), 128);  // these cannot carry bit 7
            for (int v = 4; v < 8; ++v) EXPECT_LE(u(d, v), 99);
        }
    }
    EXPECT_EQ(a.editPreset(), a.preset(User, 0));
    EXPECT_EQ(u(a.globals(), 8), 1);
}

TEST(UnitSimState, StateTextListsEveryItem) {
    Rig r;
    std::string block(64, '\x11');
    r.writePreset(42, block);
    std::istringstream in(r.unit.stateText());
    std::string line;
    int lines = 0;
    bool found = false;
    while (std::getline(in, line)) {
        ++lines;
        if (line == "U 42 " + std::string(128, '1')) found = true;
    }
    EXPECT_EQ(lines, 405);  // 4 x 100 items, 2 edit buffers, globals, 2 selections
    EXPECT_TRUE(found);
    EXPECT_NE(r.unit.stateText().find("SEL 1 42\n"), std::string::npos);
}

TEST(UnitSimState, SettersRefuseWrongSizesAndSlots) {
    Unit unit(3);
    const std::string before = unit.stateText();
    unit.setPreset(User, 100, std::string(64, '\0'));
    unit.setPreset(2, 0, std::string(64, '\0'));
    unit.setPreset(User, 0, std::string(63, '\0'));
    unit.setDrum(Factory, -1, std::string(44, '\0'));
    unit.setEditPreset(std::string(74, '\0'));
    unit.setGlobals(std::string(13, '\0'));
    EXPECT_EQ(unit.stateText(), before);
    EXPECT_EQ(unit.preset(User, 100), "");
    EXPECT_EQ(unit.presetName(Factory, -1), "");
}
