// Editing the unit's preset and global settings on the main window: the
// controls used with the mouse, the wheel and the arrow keys, and the exact
// messages that reach the unit behind the loopback ports.
#include "EditTest.h"

#include "controls/ListBox.h"
#include "controls/ParamLib.h"
#include "controls/Parameter.h"
#include "controls/ParameterSW.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/StaticText.h"
#include "protocol/Cube_Param_Module.h"

#include <QTableWidget>

#include <functional>

namespace {

using edittest::EditTest;
using edittest::global;
using edittest::param;
using Sent = std::vector<std::string>;

// Values shown as a received preset shows them: nothing is sent.
void shown(int p, int v) {
    A____A::GONOT = true;
    Cube_Param_Module::SENDVORNPAR(p, v);
    A____A::GONOT = false;
}

void shownGlobal(int g, int v) {
    A____A::GONOT = true;
    Cube_Param_Module::SENDVORNMAIN(g, v);
    A____A::GONOT = false;
}

void click(QWidget* c, QPoint down, QPoint up) {
    ctest::press(c, down.x(), down.y());
    ctest::release(c, up.x(), up.y());
}

// Each use of a control sends what it changed, at once and in this order.
TEST_F(EditTest, ControlsSendWhatTheyChange) {
    struct Case {
        const char* what;
        std::function<void(LMain*)> arrange;
        std::function<void(LMain*)> act;
        Sent sent;
        std::function<void(LMain*)> check;
    };
    const Case cases[] = {
        {"delay Time: the value, then the switch word as the switches show it",
         [](LMain* w) {
             w->ParFX[0]->SetValue(1);
             w->ParFX[3]->SetValue(1);
         },
         [](LMain* w) { ctest::wheel(w->ParC[8], 120); },
         {"F0 00 01 05 01 00 02 00 01 02 00 08 01 00 F7", "F0 00 01 05 01 00 02 00 01 02 00 0F 09 00 F7"},
         [](LMain*) { EXPECT_EQ(A____A::ValTab, 1); }},
        {"delay Volume, all switches off", nullptr, [](LMain* w) { ctest::wheel(w->ParC[10], 120); },
         {param(10, 1), param(15, 0)}, nullptr},
        {"reverb on while amp and delay are on",
         [](LMain* w) {
             w->ParFX[0]->SetValue(1);
             w->ParFX[2]->SetValue(1);
         },
         [](LMain* w) { click(w->ParFX[3], {3, 8}, {3, 8}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0F 0D 00 F7"},
         [](LMain* w) { EXPECT_EQ(w->ParFX[3]->Value, 1); }},
        {"To Reverb pressed and released", nullptr, [](LMain* w) { click(w->ParLedQ[2], {5, 5}, {5, 5}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 08 0C F7"},
         [](LMain* w) {
             EXPECT_EQ(w->ParLedQ[0]->Backdrop(), Pictures::IledGx0());
             EXPECT_EQ(w->ParLedQ[1]->Backdrop(), Pictures::IledGx0());
             EXPECT_EQ(w->ParLedQ[2]->Backdrop(), Pictures::IledGx1());
             EXPECT_EQ(w->ParC[11]->Min, 200);
             EXPECT_EQ(w->ParC[11]->Max, 249);
             EXPECT_EQ(w->ParC[11]->Value, 200);
         }},
        {"To Reverb released outside", nullptr, [](LMain* w) { click(w->ParLedQ[2], {5, 5}, {-40, 90}); },
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 08 0C F7"},
         [](LMain* w) { EXPECT_EQ(w->ParLedQ[2]->Backdrop(), Pictures::IledGx1()); }},
        {"the lit LED again: the lowest value of its band", [](LMain*) { shown(11, 150); },
         [](LMain* w) { click(w->ParLedQ[1], {5, 5}, {5, 5}); }, {"F0 00 01 05 01 00 02 00 01 02 00 0B 04 06 F7"},
         [](LMain* w) {
             EXPECT_EQ(w->ParC[11]->Value, 100);
             EXPECT_EQ(w->ParC[11]->ValueLabel, w->ParC[11]->LabelFor(100));
             EXPECT_EQ(w->ParLedQ[1]->Backdrop(), Pictures::IledGx1());
         }},
        {"a knob dragged and let go sends each step and the value once more", nullptr,
         [](LMain* w) {
             Parameter* k = w->ParC[1];
             ctest::press(k, 60, 35);  // straight right of the centre: 80 of 0 to 99
             ctest::drag(k, 60, 35);
             ctest::release(k, 60, 35);
         },
         {param(1, 80), param(1, 80)}, nullptr},
        {"Global Tempo", [](LMain*) { shownGlobal(11, 30); }, [](LMain* w) { ctest::wheel(w->ParM[11], 120); },
         {"F0 00 01 05 01 00 02 00 01 02 02 0B 0F 01 F7"},
         [](LMain*) { EXPECT_EQ(A____A::ValTab, 31); }},
        {"Send Midi Clock pressed", [](LMain*) { shownGlobal(8, 0); },
         [](LMain* w) { ctest::press(w->ParM[8], 5, 8); }, {global(8, 1)}, nullptr},
        {"drum beat stepped: selected on the unit", nullptr, [](LMain* w) { ctest::wheel(w->ParC[17], 120); },
         {"F0 00 01 05 01 00 02 00 08 01 F7"}, nullptr},
        {"while received values are shown the editing handlers send nothing",
         [](LMain*) { A____A::ValTab = 77; },
         [](LMain* w) {
             A____A::GONOT = true;
             w->ParC[12]->Increment(1);
             w->ParC[4]->Increment(1);
             w->ParC[8]->Increment(1);
             w->ParM[11]->Increment(1);
             A____A::GONOT = false;
         },
         {},
         [](LMain* w) {
             EXPECT_EQ(A____A::ValTab, 77);
             EXPECT_FALSE(w->TimerReqD->isActive());
             EXPECT_EQ(A____A::GPVal[12], 0);
         }},
        {"the switches and LEDs store but send nothing while values are shown", nullptr,
         [](LMain* w) {
             A____A::GONOT = true;
             click(w->ParFX[1], {3, 8}, {3, 8});
             click(w->ParLedQ[1], {5, 5}, {5, 5});
             A____A::GONOT = false;
         },
         {},
         [](LMain*) {
             EXPECT_EQ(A____A::GPVal[15], 2);
             EXPECT_EQ(A____A::GPVal[11], 100);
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
    ctest::wheel(w->ParC[12], 120);
    EXPECT_EQ(received(), Sent{"F0 00 01 05 01 00 02 00 01 02 00 0C 01 00 F7"});
    EXPECT_EQ(w->ParC[12]->Value, 1);
    ctest::wheel(w->ParC[12], -120);
    ctest::wheel(w->ParC[12], -120);  // at 0 already
    EXPECT_EQ(received(), (Sent{param(12, 1), param(12, 0)}));

    unit.clearLog();
    ctest::wheel(w->ParC[12], -120);
    EXPECT_EQ(received(), Sent{});

    ctest::wheel(w->ParFX[2], 120);
    EXPECT_EQ(w->ParFX[2]->Value, 1);
    EXPECT_EQ(received(), Sent{param(15, 4)});

    w->PushB[2]->click();  // the library view: the selector shows category 0
    ctest::wheel(w->CatText, 120);
    EXPECT_EQ(w->CatText->Value, 1);
    ctest::wheel(w->CatText, -120);
    EXPECT_EQ(w->CatText->Value, 0);
}

// An effect-type change on the control itself asks the unit for the whole
// preset 200 ms later (one edit-buffer request); a second change within that
// time starts the count anew.
TEST_F(EditTest, EffectTypeChangeAsksForThePresetAMomentLater) {
    std::vector<qint64> fired;
    LMain::traceHandlers = [&](const char* handler, int) {
        if (std::string(handler) == "TimerReqD_Action") fired.push_back(clock.elapsed());
    };
    const qint64 first = clock.elapsed();
    ctest::wheel(w->ParC[4], 120);
    EXPECT_EQ(received(), Sent{param(4, 1)});
    EXPECT_TRUE(w->TimerReqD->isActive());
    EXPECT_TRUE(w->TimerReqD->isSingleShot());
    QTest::qWait(100);
    const qint64 second = clock.elapsed();
    ctest::wheel(w->ParC[4], 120);
    QTest::qWait(400);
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
        std::function<void(LMain*)> arrange;
        std::function<QWidget*(LMain*)> entered;
        Qt::Key key;
        Sent sent;
        int actCnt;
    };
    const Case cases[] = {
        // The first key of the window already steps.
        {"Send To FX at 99, Down", [](LMain*) { shown(11, 99); }, [](LMain* w) { return w->ParC[11]; }, Qt::Key_Down,
         {"F0 00 01 05 01 00 02 00 01 02 00 0B 02 06 F7"}, 11},
        {"Send To FX at 99, Up: the top of its band", [](LMain*) { shown(11, 99); },
         [](LMain* w) { return w->ParC[11]; }, Qt::Key_Up, {}, 11},
        {"Global Tempo, Up", [](LMain*) { shownGlobal(11, 120); }, [](LMain* w) { return w->ParM[11]; }, Qt::Key_Up,
         {global(11, 121)}, 111},
        {"Global Tempo at 250, Up", [](LMain*) { shownGlobal(11, 250); }, [](LMain* w) { return w->ParM[11]; },
         Qt::Key_Up, {}, 111},
        {"Noise Gate, Down", [](LMain*) { shownGlobal(7, 4); }, [](LMain* w) { return w->ParM[7]; }, Qt::Key_Down,
         {global(7, 3)}, 107},
        {"delay Repeats, Up: the switch word follows", nullptr, [](LMain* w) { return w->ParC[9]; }, Qt::Key_Up,
         {param(9, 1), param(15, 0)}, 9},
        {"amp model", nullptr, [](LMain* w) { return w->ParC[0]; }, Qt::Key_Up, {}, 0},
        {"effect type", nullptr, [](LMain* w) { return w->ParC[4]; }, Qt::Key_Down, {}, 4},
        {"footswitch 1", nullptr, [](LMain* w) { return w->ParM[3]; }, Qt::Key_Up, {}, 103},
        {"Send Midi Clock switch", nullptr, [](LMain* w) { return w->ParM[8]; }, Qt::Key_Up, {}, 108},
        {"the preset list after a knob",
         [](LMain* w) { edittest::enter(w->ParC[12]); },
         [](LMain* w) { return w->PrGrid; }, Qt::Key_Up, {}, 0},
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
        EXPECT_EQ(w->ActCnt, c.actCnt);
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
            if (c.switchWord) s.push_back(param(15, A____A::GPVal[15]));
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
        std::function<void(LMain*)> act;
        int listTag;       // -1: no list opens
        const char* type;  // the pop-up's kind of list
    };
    const Case cases[] = {
        {"amp model", [](LMain* w) { ctest::press(w->ParC[0], 20, 25); }, 0, "P"},
        {"effect type", [](LMain* w) { ctest::press(w->ParC[4], 20, 25); }, 4, "P"},
        {"pedal assign", [](LMain* w) { ctest::press(w->ParC[13], 20, 25); }, 13, "P"},
        {"drum beat", [](LMain* w) { ctest::press(w->ParC[17], 20, 25); }, 17, "P"},
        {"footswitch 1", [](LMain* w) { ctest::press(w->ParM[3], 20, 25); }, 3, "G"},
        {"footswitch 2", [](LMain* w) { ctest::press(w->ParM[4], 20, 25); }, 4, "G"},
        {"sync source", [](LMain* w) { ctest::press(w->ParM[5], 20, 25); }, 5, "G"},
        {"input source", [](LMain* w) { ctest::press(w->ParM[6], 20, 25); }, 6, "G"},
        {"tempo source", [](LMain* w) { ctest::press(w->ParM[10], 20, 25); }, 10, "G"},
        {"MIDI channel", [](LMain* w) { ctest::press(w->ParM[12], 20, 25); }, 12, "G"},
        {"a knob's ShowMenu", [](LMain* w) { emit w->ParC[1]->ShowMenu(); }, -1, ""},
        {"a global knob's ShowMenu", [](LMain* w) { emit w->ParM[2]->ShowMenu(); }, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delete Selector::current();
        A____A::ListTag = 99;
        c.act(w);
        Selector* s = Selector::current();
        if (c.listTag < 0) {
            EXPECT_EQ(A____A::ListTag, 99);
            EXPECT_TRUE(s == nullptr || !s->isVisible());
            continue;
        }
        EXPECT_EQ(A____A::ListTag, c.listTag);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->TypeX, c.type);
    }
    EXPECT_EQ(received(), Sent{});
}

// The pressed look lies over the LED while the button is held and is gone
// once it is released.
TEST_F(EditTest, SendLedShowsAPressedLookWhileHeld) {
    PictureCanvas* led = w->ParLedQ[0];
    shown(11, 0);  // lit, as it will be after the release
    const QImage plain = led->grab().toImage();
    ctest::press(led, 5, 5);
    const QImage held = led->grab().toImage();
    const int wd = led->width(), ht = led->height();
    EXPECT_EQ(held.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(wd - 1, 0), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(0, ht - 1), QColor(0, 0, 0));
    EXPECT_EQ(held.pixelColor(wd - 1, ht - 1), QColor(0xBF, 0xBF, 0xBF));
    EXPECT_EQ(received(), Sent{});  // nothing until the release

    ctest::release(led, 5, 5);
    EXPECT_EQ(received(), Sent{param(11, 0)});
    EXPECT_EQ(led->grab().toImage(), plain);
}

}  // namespace
