// The single-key control on the opened main window: what each key sends to
// the unit (bytes as they leave), what it shows, and the keys and states that
// do nothing.
#include "MainTest.h"
#include "Unit.h"

#include "controls/EffectSwitch.h"
#include "controls/Parameter.h"
#include "controls/PictureCanvas.h"
#include "controls/ValuePopup.h"
#include "core/CurrentValues.h"
#include "core/SectionFiles.h"
#include "drumseq/DrumBeat.h"
#include "editor/ComputerKeys.h"
#include "editor/DrumTransport.h"
#include "editor/KeysSuspended.h"
#include "library/LibraryWindow.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

using maintest::MainTest;

// Preset parameter p := v as a message to the unit.
std::string presetParam(int p, int v) {
    return unitsim::hex(unitsim::header() + std::string{0x01, 0x02, 0x00, char(p), char(v % 16), char(v / 16)} +
                        "\xF7");
}
// Drum-beat value i := v.
std::string drumValue(int i, int v) {
    return unitsim::hex(unitsim::header() + std::string{0x01, 0x01, 0x01, char(i), char(v % 16), char(v / 16)} +
                        "\xF7");
}

class Keys : public MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        w = open();
        // The window's own request a second after it opened is none of the
        // keys': on a busy machine a test may still run then.
        w->ReqTimer1->stop();
        sink.sent.clear();
        // The platform's modifier state is what the last key event of any
        // earlier test left; here no modifier is held unless a test says so.
        ComputerKeys::ModifierHeld = [] { return false; };
    }
    void TearDown() override {
        delete ValuePopup::current();
        MainTest::TearDown();
    }
    // What the window shows and holds, without sending (as a received dump).
    void shown(int p, int v) {
        const EchoGuard::Scope showing;
        ParameterChange::sendPresetParameter(p, v);
    }
    std::vector<std::string> sentHex() const {
        std::vector<std::string> out;
        for (const auto& m : sink.sent) out.push_back(unitsim::hex(m));
        return out;
    }
    std::vector<int> switches() const {
        std::vector<int> v;
        for (int i = 0; i < 4; ++i) v.push_back(w->ParFX[i]->Value);
        return v;
    }

    MainWindow* w = nullptr;
};

TEST_F(Keys, EachSwitchKeyTogglesItsSwitchAndSendsAllFourThenTogglesBack) {
    struct Case { const char* key; int bit; };
    for (const Case c : {Case{"a", 0}, Case{"h", 1}, Case{"k", 2}, Case{"r", 3}}) {
        SCOPED_TRACE(c.key);
        shown(15, 0b1010);  // FX and Reverb on
        sink.sent.clear();
        const int changed = 0b1010 ^ (1 << c.bit);
        ComputerKeys::handleKey(c.key);
        EXPECT_EQ(CurrentValues::presetValues()[15], changed);
        EXPECT_EQ(w->ParFX[c.bit]->Value, (changed >> c.bit) & 1);
        ComputerKeys::handleKey(c.key);
        EXPECT_EQ(sentHex(), (std::vector<std::string>{presetParam(15, changed), presetParam(15, 0b1010)}));
        EXPECT_EQ(switches(), (std::vector<int>{0, 1, 0, 1}));
    }
}

// A switch the unit left at a value other than 0 or 1 counts as off.
TEST_F(Keys, ASwitchOutsideZeroAndOneIsSwitchedOn) {
    w->ParFX[0]->Value = 7;
    ComputerKeys::handleKey("a");
    EXPECT_EQ(w->ParFX[0]->Value, 1);
    EXPECT_EQ(sentHex(), std::vector<std::string>{presetParam(15, 1)});
}

TEST_F(Keys, DrumSendKeysStartTheirRangeAndLightItsLed) {
    struct Case { const char* key; int from; int to; int led; };
    for (const Case c : {Case{"d", 57, 0, 0}, Case{"g", 230, 200, 2}, Case{"f", 150, 100, 1}, Case{"f", 120, 100, 1}}) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.from));
        shown(11, c.from);
        sink.sent.clear();
        ComputerKeys::handleKey(c.key);
        EXPECT_EQ(sentHex(), std::vector<std::string>{presetParam(11, c.to)});
        EXPECT_EQ(CurrentValues::presetValues()[11], c.to);
        EXPECT_EQ(w->ParC[11]->Value, c.to);
        for (int led = 0; led < 3; ++led)
            EXPECT_EQ(w->ParLedQ[led]->Backdrop(), led == c.led ? Pictures::IledGx1() : Pictures::IledGx0())
                << "LED " << led;
    }
}

// Each voice sounds at a level of its own; all four are muted, then unmuted,
// so each key has to give back its own voice's level.
TEST_F(Keys, MuteKeysSilenceAVoiceAndGiveItsOwnLevelBack) {
    struct Case { const char* key; int value; int sample; int level; };
    const Case cases[] = {{"u", 4, 5, 7}, {"i", 5, 2, 3}, {"o", 6, 8, 9}, {"p", 7, 1, 4}};
    for (const Case& c : cases) DrumBeat::storeValue(c.value, 10 * c.sample + c.level);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mute ") + c.key);
        sink.sent.clear();
        ComputerKeys::handleKey(c.key);
        EXPECT_EQ(DrumBeat::current().values[c.value], 10 * c.sample);
        EXPECT_EQ(ComputerKeys::mutedLevel(c.value), c.level);
        EXPECT_EQ(sentHex(), std::vector<std::string>{drumValue(c.value, 10 * c.sample)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("unmute ") + c.key);
        sink.sent.clear();
        ComputerKeys::handleKey(c.key);
        EXPECT_EQ(DrumBeat::current().values[c.value], 10 * c.sample + c.level);
        EXPECT_EQ(sentHex(), std::vector<std::string>{drumValue(c.value, 10 * c.sample + c.level)});
    }
    // Only the four voices' entries are used; below and past the end of the
    // table there is no level either, whatever else the keys' state holds
    // (here the keys switched off).
    ComputerKeys::switchKeysOff(true);
    for (int n : {-1, 3, 8, 10, 11})
        EXPECT_EQ(ComputerKeys::mutedLevel(n), 0) << n;
}

TEST_F(Keys, ASilentVoiceWithNoLevelRememberedIsSentAsItIs) {
    DrumBeat::storeValue(4, 30);
    ComputerKeys::handleKey("u");
    EXPECT_EQ(DrumBeat::current().values[4], 30);
    EXPECT_EQ(ComputerKeys::mutedLevel(4), 0);
    EXPECT_EQ(sentHex(), std::vector<std::string>{drumValue(4, 30)});
}

// The level belongs to the voice: another drum beat's silent kick gets it.
TEST_F(Keys, TheRememberedLevelOutlivesTheDrumBeat) {
    DrumBeat::storeValue(4, 57);
    ComputerKeys::handleKey("u");
    DrumBeat::storeValue(4, 40);  // another drum beat, its kick silent
    sink.sent.clear();
    ComputerKeys::handleKey("u");
    EXPECT_EQ(DrumBeat::current().values[4], 47);
    EXPECT_EQ(sentHex(), std::vector<std::string>{drumValue(4, 47)});
}

// Only the unit can give a voice a value above 99; such a value is no sample
// and level, and the key leaves it alone.
TEST_F(Keys, AVoiceValueOutsideSampleAndLevelChangesAndSendsNothing) {
    for (int v : {150, 100, -3}) {
        SCOPED_TRACE(v);
        DrumBeat::storeValue(5, v);
        ComputerKeys::handleKey("i");
        EXPECT_EQ(DrumBeat::current().values[5], v);
        EXPECT_EQ(ComputerKeys::mutedLevel(5), 0);
    }
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(Keys, ListKeysOpenTheValuePopUpNextToTheirControl) {
    struct Case { const char* key; int tag; };
    for (const Case c : {Case{"m", 0}, Case{"x", 4}}) {
        SCOPED_TRACE(c.key);
        if (ValuePopup::current()) ValuePopup::current()->controlIndex = 13;
        ComputerKeys::handleKey(c.key);
        ASSERT_NE(ValuePopup::current(), nullptr);
        EXPECT_EQ(ValuePopup::current()->controlIndex, c.tag);
        EXPECT_TRUE(ValuePopup::current()->isVisible());
        EXPECT_EQ(ValuePopup::current()->ListKind, ValuePopup::ValueList::Preset);
        ValuePopup::current()->hide();
    }
    EXPECT_TRUE(sink.sent.empty());  // nothing until a row is chosen
}

TEST_F(Keys, AnUpperCaseLetterActsAsItsLowerCase) {
    ComputerKeys::handleKey("A");
    EXPECT_EQ(w->ParFX[0]->Value, 1);
    ComputerKeys::handleKey("U");
    EXPECT_EQ(sink.sent.size(), 2u);
}

// "s" starts the drum machine while it counts as stopped and stops it while it
// runs, with Caps Lock too; held modifiers block it.
TEST_F(Keys, TheSequencerKeyAlternatesStartAndStop) {
    struct Step { const char* key; bool modifier; const char* sent; int32_t running; };
    const Step steps[] = {
        {"s", false, "FA 00 00", 1}, {"s", false, "FC 00 00", 0}, {"S", false, "FA 00 00", 1},
        {"s", true, nullptr, 1},     {"S", true, nullptr, 1},     {"S", false, "FC 00 00", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + (s.modifier ? " with a modifier" : ""));
        sink.sent.clear();
        ComputerKeys::ModifierHeld = [held = s.modifier] { return held; };
        ComputerKeys::handleKey(s.key);
        EXPECT_EQ(sentHex(), s.sent ? std::vector<std::string>{s.sent} : std::vector<std::string>{});
        EXPECT_EQ(DrumTransport::isRunning(), s.running);
    }
}

// Keys outside the table, and the state, stay as they were.
TEST_F(Keys, OtherKeysDoNothing) {
    shown(15, 0b0101);
    shown(11, 57);
    DrumBeat::storeValue(4, 57);
    for (const std::string key : {" ", "0", "7", "\x1C", "\x1D", "\x1E", "\x1F", "\r", "\t", "\x1B", "b", "z", "",
                                  "\xC3\xA4" /* a umlaut */}) {
        SCOPED_TRACE(unitsim::hex(key));
        ComputerKeys::handleKey(key);
    }
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(CurrentValues::presetValues()[11], 57);
    EXPECT_EQ(DrumBeat::current().values[4], 57);
    EXPECT_EQ(ValuePopup::current(), nullptr);
}

// Only the first character counts.
TEST_F(Keys, TheFirstCharacterPicksTheKey) {
    ComputerKeys::handleKey("ab");
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));
    ComputerKeys::handleKey("1a");
    EXPECT_EQ(sink.sent.size(), 1u);
}

TEST_F(Keys, NothingWhileSuspendedSwitchedOffOrAModifierIsHeld) {
    struct Case { const char* state; std::function<void()> set; };
    std::optional<KeysSuspended> fileDialog;
    const Case cases[] = {
        {"file dialog", [&] { fileDialog.emplace(); }},
        {"switched off", [] { ComputerKeys::switchKeysOff(true); }},
        {"modifier held", [] { ComputerKeys::ModifierHeld = [] { return true; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fileDialog.reset();
        ComputerKeys::resetKeys();
        ComputerKeys::ModifierHeld = [] { return false; };
        c.set();
        DrumBeat::storeValue(4, 57);
        for (const char* key : {"a", "A", "d", "u", "m"}) ComputerKeys::handleKey(key);
        EXPECT_TRUE(sink.sent.empty());
        EXPECT_EQ(switches(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(DrumBeat::current().values[4], 57);
        EXPECT_EQ(ValuePopup::current(), nullptr);
    }
    // And back on, the same key acts.
    ComputerKeys::resetKeys();
    ComputerKeys::ModifierHeld = [] { return false; };
    ComputerKeys::handleKey("a");
    EXPECT_EQ(sink.sent.size(), 1u);
}

// Suspensions nest: the keys stay off until the outer one ends.
TEST_F(Keys, ASuspensionInsideAnotherLeavesTheKeysOffUntilTheOuterEnds) {
    {
        const KeysSuspended outer;
        {
            const KeysSuspended inner;
        }
        ComputerKeys::handleKey("a");
        EXPECT_TRUE(sink.sent.empty());
        EXPECT_EQ(switches(), (std::vector<int>{0, 0, 0, 0}));
    }
    ComputerKeys::handleKey("a");
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));
}

// Typed with Shift, Control or Alt held, a letter does nothing; with Caps Lock
// (an upper-case letter and no modifier), it acts. The platform's own state
// of the keys is read.
TEST_F(Keys, TypedWithAModifierHeldALetterDoesNothing) {
    // A window system keeps its own state of the keys, which simulated events
    // do not change; without one, the state is that of the last key event.
    if (QGuiApplication::platformName() != "offscreen") GTEST_SKIP() << "the window system's own key state";
    ComputerKeys::ModifierHeld = nullptr;
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    struct Case { Qt::KeyboardModifiers mods; const char* text; int amp; };
    const Case cases[] = {
        {Qt::ShiftModifier, "A", 0}, {Qt::ControlModifier, "a", 0}, {Qt::AltModifier, "a", 0},
        {Qt::NoModifier, "A", 1},     {Qt::ShiftModifier, "A", 1},     {Qt::NoModifier, "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mods.toInt()) + " " + c.text);
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_A, QString::fromLatin1(c.text), c.mods);
        EXPECT_EQ(w->ParFX[0]->Value, c.amp);
    }
    EXPECT_EQ(sink.sent.size(), 2u);
}

// Typed into the window, the key reaches the control; typed into a text
// field, it stays in the field.
TEST_F(Keys, TypedKeysReachTheControlUnlessATextFieldTakesThem) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    QTest::keyClick(w, Qt::Key_A);
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));

    auto* field = new QLineEdit(w->content());
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_K);
    EXPECT_EQ(field->text(), "k");
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(sink.sent.size(), 1u);
    delete field;
}

// A click on a bank button leaves the keys with the control: Space, Return
// and Enter typed after it never press the button again (a preset select for
// the unit, or the library window), and a letter still reaches the control.
TEST_F(Keys, KeysTypedAfterAClickOnABankButtonNeverPressIt) {
    SectionFiles::noteLibraryTextLoaded();  // the Library button reads no file here
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    for (int b : {0, 1, 2}) {
        QPushButton* button = w->PushB[b];
        SCOPED_TRACE(button->text().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(traced("PushB_Action").size(), 1u);
        // A bank button selects the bank's current preset and asks for it a
        // moment later: that request goes before the keys are typed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ReqTimer->isActive(); }, 60000)) << "the preset request never went";
        trace.clear();
        sink.sent.clear();
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(w->windowHandle(), key);
        EXPECT_TRUE(traced("PushB_Action").empty());
        EXPECT_TRUE(sink.sent.empty()) << ::testing::PrintToString(sentHex());
        EXPECT_EQ(LibraryWindow::existing(), nullptr);
        EXPECT_FALSE(button->hasFocus());
    }
    QTest::keyClick(w->windowHandle(), Qt::Key_A);
    EXPECT_EQ(switches(), (std::vector<int>{1, 0, 0, 0}));
    delete LibraryWindow::existing();
}

// What a window's key event hands on: the arrow keys as the codes 28 to 31
// whatever text they carry, Escape as 27, any other key its own text.
TEST(KeyText, ArrowsAndEscapeAsCodesOtherKeysAsTheirText) {
    const struct {
        Qt::Key key;
        const char* text;
        std::string expected;
    } cases[] = {
        {Qt::Key_Left, "", "\x1C"},  {Qt::Key_Right, "", "\x1D"}, {Qt::Key_Up, "", "\x1E"},
        {Qt::Key_Down, "x", "\x1F"}, {Qt::Key_Escape, "", "\x1B"}, {Qt::Key_K, "k", "k"},
        {Qt::Key_F1, "", ""},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        EXPECT_EQ(ComputerKeys::KeyText(e), c.expected) << c.key;
    }
}

}  // namespace
