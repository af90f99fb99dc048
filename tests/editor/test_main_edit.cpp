// Editing the unit's preset and global settings on the main window: the
// controls used with the mouse, the wheel and the arrow keys, and the exact
// messages that reach the unit behind the loopback ports.
#include "EditTest.h"

#include "controls/CategorySelector.h"
#include "controls/EffectSwitch.h"
#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "core/CurrentValues.h"
#include "midi/EchoGuard.h"
#include "protocol/ParameterChange.h"

#include <QTableWidget>

#include <functional>

namespace {

using edittest::EditTest;
using edittest::global;
using edittest::param;
using Sent = std::vector<std::string>;

// Values shown as a received preset shows them: nothing is sent.
void shown(int p, int v) {
    const EchoGuard::Scope showing;
    ParameterChange::sendPresetParameter(p, v);
}

void shownGlobal(int g, int v) {
    const EchoGuard::Scope showing;
    ParameterChange::sendGlobalSetting(g, v);
}

void click(QWidget* c, QPoint down, QPoint up) {
    controlstest::press(c, down.x(), down.y());
    controlstest::release(c, up.x(), up.y());
}

// Each use of a control sends what it changed, at once and in this order.
TEST_F(EditTest, ControlsSendWhatTheyChange) {
    struct Case {
        const char* what;
        std::function<void(MainWindow*)> arrange;
        std::function<void(MainWindow*)> act;
        Sent sent;
        std::function<void(MainWindow*)> check;
    };
    const Case cases[] = {
        {"delay Time: the value, then the switch word as the switches show it",
         [](MainWindow* w) {
             w->ParFX[0]->SetValue(1);
             w->ParFX[3]->SetValue(1);
         },
         [](MainWindow* w) { controlstest::wheel(w->ParC[8], 120); },
         {"F0 00 01 05 01 00 02 00 01 02 00 08 01 00 F7", "F0 00 01 05 01 00 02 00 01 02 00 0F 09 00 F7"},
         [](MainWindow* w) { EXPECT_EQ(w->lastSentValue, 1); }},
        {"delay Volume, all switches off", nullptr, [](MainWindow* w) { controlstest::wheel(w->ParC[10], 120); },
         {param(10, 1), param(15, 0)}, nullptr},
        {"reverb on while amp and delay are on",
         [](MainWindow* w) {
             w->ParFX[0]->SetValue(1);
             w->ParFX[2]->SetValue(1);
         },
         [](MainWindow* w) { click(w->ParFX[3], {3, 8}, {3, 8}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0F 0D 00 F7"},
         [](MainWindow* w) { EXPECT_EQ(w->ParFX[3]->Value, 1); }},
        {"To Reverb pressed and released", nullptr, [](MainWindow* w) { click(w->ParLedQ[2], {5, 5}, {5, 5}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 08 0C F7"},
         [](MainWindow* w) {
             EXPECT_EQ(w->ParLedQ[0]->Backdrop(), Pictures::IledGx0());
             EXPECT_EQ(w->ParLedQ[1]->Backdrop(), Pictures::IledGx0());
             EXPECT_EQ(w->ParLedQ[2]->Backdrop(), Pictures::IledGx1());
             EXPECT_EQ(w->ParC[11]->Min, 200);
             EXPECT_EQ(w->ParC[11]->Max, 249);
             EXPECT_EQ(w->ParC[11]->Value, 200);
         }},
        {"To Reverb released outside", nullptr, [](MainWindow* w) { click(w->ParLedQ[2], {5, 5}, {-40, 90}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 08 0C F7"},
         [](MainWindow* w) { EXPECT_EQ(w->ParLedQ[2]->Backdrop(), Pictures::IledGx1()); }},
        {"the lit LED again: the lowest value of its band", [](MainWindow*) { shown(11, 150); },
         [](MainWindow* w) { click(w->ParLedQ[1], {5, 5}, {5, 5}); }, {"F0 00 01 05 01 00 02 00 01 02 00 0B 04 06 F7"},
         [](MainWindow* w) {
             EXPECT_EQ(w->ParC[11]->Value, 100);
             EXPECT_EQ(w->ParC[11]->ValueLabel, w->ParC[11]->LabelFor(100));
             EXPECT_EQ(w->ParLedQ[1]->Backdrop(), Pictures::IledGx1());
         }},
        {"a knob dragged and let go sends each step and the value once more", nullptr,
         [](MainWindow* w) {
             Parameter* k = w->ParC[1];
             controlstest::press(k, 60, 35);  // straight right of the centre: 80 of 0 to 99
             controlstest::drag(k, 60, 35);
             controlstest::release(k, 60, 35);
         },
         {param(1, 80), param(1, 80)}, nullptr},
        {"Global Tempo", [](MainWindow*) { shownGlobal(11, 30); }, [](MainWindow* w) { controlstest::wheel(w->ParM[11], 120); },
         {"F0 00 01 05 01 00 02 00 01 02 02 0B 0F 01 F7"},
         [](MainWindow* w) { EXPECT_EQ(w->lastSentValue, 31); }},
        {"Send Midi Clock pressed", [](MainWindow*) { shownGlobal(8, 0); },
         [](MainWindow* w) { controlstest::press(w->ParM[8], 5, 8); }, {global(8, 1)}, nullptr},
        {"drum beat stepped: selected on the unit", nullptr, [](MainWindow* w) { controlstest::wheel(w->ParC[17], 120); },
         {"F0 00 01 05 01 00 02 00 08 01 F7"}, nullptr},
        {"while received values are shown the editing handlers send nothing",
         [](MainWindow* w) { w->lastSentValue = 77; },
         [](MainWindow* w) {
             const EchoGuard::Scope showing;
             w->ParC[12]->Increment(1);
             w->ParC[4]->Increment(1);
             w->ParC[8]->Increment(1);
             w->ParM[11]->Increment(1);
         },
         {},
         [](MainWindow* w) {
             EXPECT_EQ(w->lastSentValue, 77);
             EXPECT_FALSE(w->TimerReqD->isActive());
             EXPECT_EQ(CurrentValues::presetValues()[12], 0);
         }},
        {"the switches and LEDs store but send nothing while values are shown", nullptr,
         [](MainWindow* w) {
             const EchoGuard::Scope showing;
             click(w->ParFX[1], {3, 8}, {3, 8});
             click(w->ParLedQ[1], {5, 5}, {5, 5});
         },
         {},
         [](MainWindow*) {
             EXPECT_EQ(CurrentValues::presetValues()[15], 2);
             EXPECT_EQ(CurrentValues::presetValues()[11], 100);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.arrange) c.arrange(w);
        unit.clearLog();
        c.act(w);
        EXPECT_EQ(received(), c.sent);
        if (c.check) c.check(w);
    }
}

// Scrolling up (the wheel turned away from the user) raises every kind of
// control by one step; down at the lowest value does nothing.
TEST_F(EditTest, ScrollingUpRaisesKnobsValueTextsSwitchesAndTheCategory) {
    controlstest::wheel(w->ParC[12], 120);
    EXPECT_EQ(received(), Sent{"F0 00 01 05 01 00 02 00 01 02 00 0C 01 00 F7"});
    EXPECT_EQ(w->ParC[12]->Value, 1);
    controlstest::wheel(w->ParC[12], -120);
    controlstest::wheel(w->ParC[12], -120);  // at 0 already
    EXPECT_EQ(received(), (Sent{param(12, 1), param(12, 0)}));

    unit.clearLog();
    controlstest::wheel(w->ParC[12], -120);
    EXPECT_EQ(received(), Sent{});

    controlstest::wheel(w->ParFX[2], 120);
    EXPECT_EQ(w->ParFX[2]->Value, 1);
    EXPECT_EQ(received(), Sent{param(15, 4)});

    w->PushB[2]->click();  // the library view: the selector shows category 0
    controlstest::wheel(w->CatText, 120);
    EXPECT_EQ(w->CatText->Value, 1);
    controlstest::wheel(w->CatText, -120);
    EXPECT_EQ(w->CatText->Value, 0);
}

// An effect-type change on the control itself asks the unit for the whole
// preset 200 ms later (one edit-buffer request); a second change within that
// time starts the count anew.
TEST_F(EditTest, EffectTypeChangeAsksForThePresetAMomentLater) {
    std::vector<qint64> fired;
    MainWindow::traceHandlers = [&](const char* handler, int) {
        if (std::string(handler) == "TimerReqD_Action") fired.push_back(clock.elapsed());
    };
    const qint64 first = clock.elapsed();
    controlstest::wheel(w->ParC[4], 120);
    EXPECT_EQ(received(), Sent{param(4, 1)});
    EXPECT_TRUE(w->TimerReqD->isActive());
    EXPECT_TRUE(w->TimerReqD->isSingleShot());
    QTest::qWait(100);
    const qint64 second = clock.elapsed();
    controlstest::wheel(w->ParC[4], 120);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fired.empty(); }, 60000)) << "TimerReqD never fired";
    QTest::qWait(250);
    EXPECT_EQ(received(), (Sent{param(4, 1), param(4, 2), "F0 00 01 05 01 00 02 00 0A F7"}));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], second + 200);
    EXPECT_GE(fired[0], first + 200);
    EXPECT_FALSE(w->TimerReqD->isActive());
}

// The Up and Down keys step the knob the mouse entered last, one unit each,
// within its range; value texts, switches and the preset list are not stepped.
// The hidden list is back at its resting row after every key.
TEST_F(EditTest, ArrowKeysStepTheKnobTheMouseEnteredLast) {
    activate();
    struct Case {
        const char* what;
        std::function<void(MainWindow*)> arrange;
        std::function<QWidget*(MainWindow*)> entered;
        Qt::Key key;
        Sent sent;
        int activeControl;
    };
    const Case cases[] = {
        // The first key of the window already steps.
        {"Send To FX at 99, Down", [](MainWindow*) { shown(11, 99); }, [](MainWindow* w) { return w->ParC[11]; }, Qt::Key_Down,
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 02 06 F7"}, 11},
        {"Send To FX at 99, Up: the top of its band", [](MainWindow*) { shown(11, 99); },
         [](MainWindow* w) { return w->ParC[11]; }, Qt::Key_Up, {}, 11},
        {"Global Tempo, Up", [](MainWindow*) { shownGlobal(11, 120); }, [](MainWindow* w) { return w->ParM[11]; }, Qt::Key_Up,
         {global(11, 121)}, 111},
        {"Global Tempo at 250, Up", [](MainWindow*) { shownGlobal(11, 250); }, [](MainWindow* w) { return w->ParM[11]; },
         Qt::Key_Up, {}, 111},
        {"Noise Gate, Down", [](MainWindow*) { shownGlobal(7, 4); }, [](MainWindow* w) { return w->ParM[7]; }, Qt::Key_Down,
         {global(7, 3)}, 107},
        {"delay Repeats, Up: the switch word follows", nullptr, [](MainWindow* w) { return w->ParC[9]; }, Qt::Key_Up,
         {param(9, 1), param(15, 0)}, 9},
        {"amp model", nullptr, [](MainWindow* w) { return w->ParC[0]; }, Qt::Key_Up, {}, 0},
        {"effect type", nullptr, [](MainWindow* w) { return w->ParC[4]; }, Qt::Key_Down, {}, 4},
        {"footswitch 1", nullptr, [](MainWindow* w) { return w->ParM[3]; }, Qt::Key_Up, {}, 103},
        {"Send Midi Clock switch", nullptr, [](MainWindow* w) { return w->ParM[8]; }, Qt::Key_Up, {}, 108},
        {"the preset list after a knob",
         [](MainWindow* w) { edittest::enter(w->ParC[12]); },
         [](MainWindow* w) { return w->PrGrid; }, Qt::Key_Up, {}, 0},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first) {
            fresh();
            activate();
        }
        first = false;
        if (c.arrange) c.arrange(w);
        QWidget* target = c.entered(w);
        edittest::enter(target);
        EXPECT_EQ(w->activeControl, c.activeControl);
        EXPECT_TRUE(w->ArrowK->hasFocus());
        unit.clearLog();
        QTest::keyClick(w->windowHandle(), c.key);
        QTest::qWait(1);
        EXPECT_EQ(received(), c.sent);
        EXPECT_EQ(w->ArrowK->ListIndex(), 1);
        EXPECT_EQ(w->PrGrid->ListIndex(), -1);
    }
}

// Every knob of the window is on the arrow keys' list: entered, each steps one
// unit up and one down from a value inside its range, and sends each step (the
// delay knobs the switch word after it).
TEST_F(EditTest, ArrowKeysStepEveryKnob) {
    activate();
    struct Case {
        bool global;  // a ParM (global setting) knob, else a ParC (preset parameter) knob
        int index;
        int value;
        bool switchWord;
    };
    const Case cases[] = {
        {false, 1, 40, false},  {false, 2, 40, false},  {false, 3, 40, false},  {false, 5, 40, false},
        {false, 6, 40, false},  {false, 7, 40, false},  {false, 8, 40, true},   {false, 9, 40, true},
        {false, 10, 40, true},  {false, 11, 150, false}, {false, 12, 40, false}, {false, 14, 120, false},
        {false, 16, 40, false}, {false, 19, 40, false}, {false, 20, 40, false}, {false, 21, 2, false},
        {false, 22, 40, false}, {true, 2, 40, false},   {true, 7, 4, false},    {true, 11, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.global ? "ParM " : "ParC ") + std::to_string(c.index));
        QWidget* knob = nullptr;
        if (c.global) {
            shownGlobal(c.index, c.value);
            knob = w->ParM[c.index];
        } else {
            shown(c.index, c.value);
            knob = w->ParC[c.index];
        }
        ASSERT_NE(knob, nullptr);
        edittest::enter(knob);
        auto step = [&](int v) {
            Sent s{c.global ? global(c.index, v) : param(c.index, v)};
            if (c.switchWord) s.push_back(param(15, CurrentValues::presetValues()[15]));
            return s;
        };
        unit.clearLog();
        QTest::keyClick(w->windowHandle(), Qt::Key_Up);
        QTest::qWait(1);
        EXPECT_EQ(received(), step(c.value + 1));
        unit.clearLog();
        QTest::keyClick(w->windowHandle(), Qt::Key_Down);
        QTest::qWait(1);
        EXPECT_EQ(received(), step(c.value));
    }
}

// Keys that reach the hidden list together, before the window has handled the
// first (a busy window, key repeat), each make their own step.
TEST_F(EditTest, ArrowKeysDeliveredTogetherEachStep) {
    activate();
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;
        Sent sent;
    };
    const Case cases[] = {
        {"Up, Up", {Qt::Key_Up, Qt::Key_Up}, {param(12, 51), param(12, 52)}},
        {"Up, Down", {Qt::Key_Up, Qt::Key_Down}, {param(12, 51), param(12, 50)}},
        {"Down, Down, Down", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, {param(12, 49), param(12, 48), param(12, 47)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown(12, 50);
        edittest::enter(w->ParC[12]);
        unit.clearLog();
        for (Qt::Key key : c.keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(w->ArrowK, &press);
        }
        QTest::qWait(1);
        EXPECT_EQ(received(), c.sent);
        EXPECT_EQ(w->ArrowK->ListIndex(), 1);
    }
}

// A press on the value of a value text opens the value pop-up for that
// parameter; controls without a list open nothing.
TEST_F(EditTest, ValueTextsOpenTheirValueLists) {
    struct Case {
        const char* what;
        std::function<void(MainWindow*)> act;
        int listTag;       // -1: no list opens
        ValuePopup::ValueList type;  // the pop-up's kind of list
    };
    const Case cases[] = {
        {"amp model", [](MainWindow* w) { controlstest::press(w->ParC[0], 20, 25); }, 0, ValuePopup::ValueList::Preset},
        {"effect type", [](MainWindow* w) { controlstest::press(w->ParC[4], 20, 25); }, 4, ValuePopup::ValueList::Preset},
        {"pedal assign", [](MainWindow* w) { controlstest::press(w->ParC[13], 20, 25); }, 13, ValuePopup::ValueList::Preset},
        {"drum beat", [](MainWindow* w) { controlstest::press(w->ParC[17], 20, 25); }, 17, ValuePopup::ValueList::Preset},
        {"footswitch 1", [](MainWindow* w) { controlstest::press(w->ParM[3], 20, 25); }, 3, ValuePopup::ValueList::Global},
        {"footswitch 2", [](MainWindow* w) { controlstest::press(w->ParM[4], 20, 25); }, 4, ValuePopup::ValueList::Global},
        {"sync source", [](MainWindow* w) { controlstest::press(w->ParM[5], 20, 25); }, 5, ValuePopup::ValueList::Global},
        {"input source", [](MainWindow* w) { controlstest::press(w->ParM[6], 20, 25); }, 6, ValuePopup::ValueList::Global},
        {"tempo source", [](MainWindow* w) { controlstest::press(w->ParM[10], 20, 25); }, 10, ValuePopup::ValueList::Global},
        {"MIDI channel", [](MainWindow* w) { controlstest::press(w->ParM[12], 20, 25); }, 12, ValuePopup::ValueList::Global},
        {"a knob's ShowMenu", [](MainWindow* w) { emit w->ParC[1]->ShowMenu(); }, -1, ValuePopup::ValueList::None},
        {"a global knob's ShowMenu", [](MainWindow* w) { emit w->ParM[2]->ShowMenu(); }, -1, ValuePopup::ValueList::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete ValuePopup::current();
        c.act(w);
        ValuePopup* s = ValuePopup::current();
        if (c.listTag < 0) {
            EXPECT_TRUE(s == nullptr || !s->isVisible());
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->controlIndex, c.listTag);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->ListKind, c.type);
    }
    EXPECT_EQ(received(), Sent{});
}

// The pressed look lies over the LED while the button is held and is gone
// once it is released.
TEST_F(EditTest, SendLedShowsAPressedLookWhileHeld) {
    PictureCanvas* led = w->ParLedQ[0];
    shown(11, 0);  // lit, as it will be after the release
    const QImage plain = led->grab().toImage();
    controlstest::press(led, 5, 5);
    const QImage held = led->grab().toImage();
    const int wd = led->width(), ht = led->height();
    EXPECT_EQ(held.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(wd - 1, 0), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(0, ht - 1), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(wd - 1, ht - 1), QColor(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(received(), Sent{});  // nothing until the release

    controlstest::release(led, 5, 5);
    EXPECT_EQ(received(), Sent{param(11, 0)});
    EXPECT_EQ(led->grab().toImage(), plain);
}

}  // namespace
