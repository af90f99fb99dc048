// The preset-name field: caret and pushing-out rules, one DoneTyping per
// change, and the six name messages with their 10 ms spacing.
#include "ResetAll.h"
#include "controls/PresetNameField.h"
#include "core/CurrentValues.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Types into a PresetNameField with simulated keys and checks its text, its caret, how often
// DoneTyping is raised and which messages leave through Transport. Each test starts from resetAll,
// with a Recorder as the sink and a manual clock as the scheduler, so a delayed message goes out
// only when the test advances the clock. Tests that first put text in zero the done count
// afterwards, so that it covers the key press alone.
struct Recorder : Transport::Sink {
    std::vector<std::string> sent;
    void deliver(const std::string& m) override { sent.push_back(m); }
};

class NameFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAll();
        Transport::setSink(&sink);
        Transport::setScheduler(&clock);
        UnitMsg::setMessageHeader();
        QObject::connect(&field, &PresetNameField::DoneTyping, [this] { ++done; });
    }
    void TearDown() override { resetAll(); }

    Recorder sink;
    Transport::ManualClock clock;
    PresetNameField field;
    int done = 0;
};

TEST_F(NameFieldTest, TypingInTheMiddleLeavesTheCaretAtTheEndAndPushesOutTheLast) {
    field.setText("ABCDEF");
    done = 0;
    field.setCursorPosition(2);
    // The X goes in at position 2 and makes ABXCDEF; the field holds six characters, so the F
    // drops off, and the caret ends at 6 instead of 3.
    QTest::keyClick(&field, Qt::Key_X);
    EXPECT_EQ(field.text(), "ABXCDE");
    EXPECT_EQ(field.cursorPosition(), 6);
    EXPECT_EQ(done, 1);  // the rewrite's own change raises nothing more
}

TEST_F(NameFieldTest, SmallLetterIntoAnEmptyField) {
    // Key_A without Shift types a small a, so the capital in the text is the field's own doing.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(field.text(), "A");
    EXPECT_EQ(field.cursorPosition(), 1);
    EXPECT_EQ(done, 1);
}

TEST_F(NameFieldTest, EmptyingWithoutSendNameDoesNothing) {
    field.setText("A");
    done = 0;
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(done, 0);
    // Far longer than the 60 ms a whole name takes, so a late message would show.
    clock.advance(1000);
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(NameFieldTest, SendNameSendsTheSixCodesTenMillisecondsApart) {
    field.setText("A");
    field.SendName = true;
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text(), "AB");
    const std::vector<std::string> want = {
        UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 32, 12), UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 33, 13), UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 34, 0),
        UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 35, 0),  UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 36, 0),  UnitMsg::ParameterChangeMessage(UnitMsg::ParameterChangeKind::Preset, 37, 0)};
    // Nothing leaves before the first pause; then one message every 10 ms.
    EXPECT_TRUE(sink.sent.empty());
    // Message i is due at (i + 1) * 10 ms: the first at 10, the last at 60. Stopping at 9 ms
    // catches one that leaves early.
    for (std::size_t i = 0; i < want.size(); ++i) {
        clock.advance(9);
        EXPECT_EQ(sink.sent.size(), i) << "before message " << i;
        clock.advance(1);
        ASSERT_EQ(sink.sent.size(), i + 1) << "message " << i;
        EXPECT_EQ(sink.sent[i], want[i]) << i;
    }
    clock.advance(1000);
    EXPECT_EQ(sink.sent.size(), 6u);  // one change, one name
    EXPECT_EQ(CurrentValues::presetValues()[32], 12);
    EXPECT_EQ(CurrentValues::presetValues()[33], 13);
}

}  // namespace
