// The control changes of the controller port applied through the map
// (applyControlChange), seen in the parameter changes that the setters send to
// the unit.
#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingView.h"
#include "controls/ControllerMapTables.h"
#include "core/CurrentValues.h"
#include "midi/MidiPorts.h"
#include "protocol/UnitCodes.h"

#include "ProtocolTest.h"

#include <vector>

using namespace ControllerMap;

namespace {

// Learn mode's calls on the mapping window, in order.
struct FakeControllerMappingWindow : ControllerMappingView {
    std::vector<std::string> calls;
    void CntNo_Click(int32_t n) override { calls.push_back("CntNo " + std::to_string(n)); }
    void ChNo_Click(const std::string& t) override { calls.push_back("ChNo " + t); }
    void showMap() override { calls.push_back("Display"); }
    void setCheck1(bool on) override { calls.push_back(on ? "Check1 on" : "Check1 off"); }
};

class ControlChangeTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        UnitCodes::fillNameTables();
        setMappingOn(true);
    }
    // Row r: controller cc on channel ch, slot 0 = target + 1, switched on.
    static void row(int r, int cc, int ch, int target, int on = 1) {
        setRowController(r, cc);
        setRowChannel(r, ch);
        setRowTarget(r, 0, target + 1);
        setRowOn(r, on == 1);
    }
    // The parameter changes sent, as "P p=v" (preset) or "G p=v" (global).
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const std::string& m : sink.sent) {
            const auto b = [&](std::size_t i) { return static_cast<unsigned char>(m[i]); };
            if (m.size() != 15 || b(8) != UnitMsg::kParameterChange) {
                out.push_back("other " + Hex(m));
                continue;
            }
            out.push_back(std::string(b(10) == 2 ? "G " : "P ") + std::to_string(b(11)) + "=" +
                          std::to_string(b(12) + 16 * b(13)));
        }
        return out;
    }
    using Sent = std::vector<std::string>;
};

}  // namespace

TEST_F(ControlChangeTest, ScalesOntoTheTargetsRange) {
    struct Case {
        int target, value;
        const char* want;
    } cases[] = {
        {2, 0, "G 11=30"},     // GLOBAL - Global Tempo
        {2, 127, "G 11=250"},
        {20, 0, "P 11=100"},   // DRM - To Input
        {20, 127, "P 11=199"},
        {21, 0, "P 11=200"},   // DRM - To Reverb
        {21, 127, "P 11=249"},
        {8, 127, "P 8=118"},   // DLY - Time
        {9, 127, "P 9=99"},    // DLY - Repeats
        {4, 64, "P 1=49"},     // AMP - Drive: 49.89 truncated
        {0, 1, "G 2=0"},       // GLOBAL - Balance/SEP: 0.795 truncated
        {0, 126, "G 2=100"},
    };
    for (const Case& c : cases) {
        sink.sent.clear();
        row(0, 21, 3, c.target);
        applyControlChange(3, 21, c.value);
        EXPECT_EQ(sent(), Sent{c.want}) << "target " << c.target << " value " << c.value;
    }
}

// The floating-point scaling must give exactly the minimum at 0 and the maximum
// at 127 for every target, so truncation never loses the top value.
TEST_F(ControlChangeTest, EveryTargetReachesBothEnds) {
    for (int t = 0; t < UnitCodes::kTargets; ++t) {
        const std::string kind = t <= 2 ? "G " : "P ";
        const std::string p = std::to_string(ControllerMapTables::targetParameters()[t]);
        sink.sent.clear();
        row(0, 1, 0, t);
        applyControlChange(0, 1, 0);
        applyControlChange(0, 1, 127);
        EXPECT_EQ(sent(), (Sent{kind + p + "=" + std::to_string(ControllerMapTables::targetMinimums()[t]), kind + p + "=" + std::to_string(ControllerMapTables::targetMaximums()[t])}))
            << "target " << t;
    }
    EXPECT_EQ(CurrentValues::presetValues()[12], 99);   // Volume, last target, stored too
}

TEST_F(ControlChangeTest, RowsWithTheControllerAndChannelFireInRowOrder) {
    row(5, 7, 0, 23);   // Volume
    row(2, 7, 0, 5);    // AMP - Bass
    row(9, 7, 1, 22);   // Compressor, on another channel
    row(3, 8, 0, 22);   // another controller
    applyControlChange(0, 7, 127);
    EXPECT_EQ(sent(), (Sent{"P 2=99", "P 12=99"}));
    sink.sent.clear();
    applyControlChange(1, 7, 0);
    EXPECT_EQ(sent(), (Sent{"P 19=0"}));
}

TEST_F(ControlChangeTest, RowsThatMayNotFire) {
    // Slot 0 empty, whatever the hidden slots hold.
    row(0, 7, 0, -1);
    for (int s = 1; s < kSlots; ++s) setRowTarget(0, s, 24);
    // Switched off.
    row(1, 7, 0, 23, 0);
    // Rows beyond the 24 shown, all matching.
    for (int r = kAppliedRows; r < kRows; ++r) row(r, 7, 0, 23);
    applyControlChange(0, 7, 100);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(ControlChangeTest, NothingIsSentWhileTheMappingIsOff) {
    row(0, 7, 0, 23);
    setMappingOn(false);
    applyControlChange(0, 7, 100);
    EXPECT_TRUE(sink.sent.empty());
    setMappingOn(true);
    applyControlChange(0, 7, 100);
    EXPECT_EQ(sent(), Sent{"P 12=77"});
}

TEST_F(ControlChangeTest, TheSameValueTwiceIsAppliedTwice) {
    row(0, 7, 0, 23);
    applyControlChange(0, 7, 64);
    applyControlChange(0, 7, 64);
    EXPECT_EQ(sent(), (Sent{"P 12=49", "P 12=49"}));
}

TEST_F(ControlChangeTest, LearnHandsControllerAndChannelToTheWindowAndSendsNothing) {
    FakeControllerMappingWindow window;
    ScopedView<ControllerMappingView> reg(window);
    row(0, 74, 15, 23);
    setLearnMode(true);
    for (bool active : {true, false}) {
        window.calls.clear();
        setMappingOn(active);
        // Status BF: channel 16, through the controller port's parsing.
        MidiPorts::controllerPacket(H("BF 4A 40"));
        EXPECT_EQ(window.calls, (Sent{"CntNo 74", "ChNo 16"})) << "mapping " << active;
    }
    window.calls.clear();
    applyControlChange(0, 21, 1);
    EXPECT_EQ(window.calls, (Sent{"CntNo 21", "ChNo 01"}));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(rowController(0), 74);  // the map itself is the window's to change
}

// Learn mode and the switch build the window, hidden, when there is none.
TEST_F(ControlChangeTest, LearnAndTheSwitchOpenTheWindow) {
    FakeControllerMappingWindow window;
    int made = 0;
    ControllerMappingView::setMaker([&]() -> ControllerMappingView* {
        ++made;
        return &window;
    });
    setLearnMode(true);
    applyControlChange(4, 1, 0);
    EXPECT_EQ(window.calls, (Sent{"CntNo 1", "ChNo 05"}));
    window.calls.clear();
    ControllerMapping::get()->setMappingOn(true);
    EXPECT_TRUE(mappingOn());
    EXPECT_EQ(window.calls, Sent{"Check1 on"});
    EXPECT_EQ(made, 3);
    ControllerMappingView::setMaker(nullptr);
}

// The transport's view of the mapping is this map from the start-up wiring
// (resetAll wires as the start-up does) until it is uninstalled.
TEST_F(ControlChangeTest, TheWiredMappingIsThisMap) {
    row(0, 7, 2, 23);
    MidiPorts::controllerPacket(H("B2 07 7F"));
    EXPECT_EQ(sent(), Sent{"P 12=99"});
    EXPECT_TRUE(ControllerMapping::get()->mappingOn());
    ControllerMapping::get()->setMappingOn(false);
    EXPECT_FALSE(mappingOn());

    uninstallMapping();
    sink.sent.clear();
    setMappingOn(true);
    MidiPorts::controllerPacket(H("B2 07 7F"));
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_FALSE(ControllerMapping::get()->mappingOn());
    installMapping();
    EXPECT_TRUE(ControllerMapping::get()->mappingOn());
}
