// The main window as the program makes it: every control of its layout in
// place with its class, member number, place and start state; each bound event
// reaching its handler with the member number, unbound ones reaching nothing;
// the opening; the views' operations on the real controls; activation, keys
// and painting.
#include "MainTest.h"
#include "Unit.h"

#include "controls/CategorySelector.h"
#include "controls/EffectSwitch.h"
#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/RoundButton.h"
#include "controls/StaticText.h"
#include "controls/ValueLabels.h"
#include "core/CategoryNames.h"
#include "core/Selection.h"
#include "core/UnitData.h"
#include "core/WindowControls.h"
#include "drumseq/DrumBeatWindow.h"
#include "midi/MidiInput.h"
#include "protocol/MessageText.h"
#include "protocol/ParameterChange.h"
#include "protocol/RenameDialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using maintest::KeyedMain;
using maintest::MainTest;
using WindowControls::kSingle;

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Array {
    const char* name;
    std::vector<int> members;
    const QMetaObject* type;
};

const std::vector<Array>& inventory() {
    static const std::vector<Array> arrays = {
        {"ParC", join(join(range(0, 14), {16, 17}), range(19, 22)), &Parameter::staticMetaObject},
        {"ParM", range(2, 12), &GlobalParameter::staticMetaObject},
        {"ParFX", range(0, 3), &EffectSwitch::staticMetaObject},
        {"ParLedQ", range(0, 2), &PictureCanvas::staticMetaObject},
        {"SeqBut", range(0, 2), &PictureCanvas::staticMetaObject},
        {"ButtonCM", range(0, 5), &RoundButton::staticMetaObject},
        {"PushB", range(0, 2), &QPushButton::staticMetaObject},
        {"DesC", range(0, 7), &StaticText::staticMetaObject},
        {"LabC", {0, 1, 2, 3, 5, 6, 7}, &StaticText::staticMetaObject},
        {"LabFX", {5, 6, 7}, &StaticText::staticMetaObject},
        {"ParL", {26, 31, 32, 201}, &StaticText::staticMetaObject},
        {"BarLab", {5, 8, 9, 10, 11}, &StaticText::staticMetaObject},
        {"CurDName", {0, 1}, &StaticText::staticMetaObject},
        {"CurDNo", {0, 1}, &StaticText::staticMetaObject},
        {"Label2", {0}, &StaticText::staticMetaObject},
    };
    return arrays;
}

struct Single {
    const char* name;
    const QMetaObject* type;
};

const Single kSingles[] = {
    {"CurPName", &StaticText::staticMetaObject},     {"CurPNo", &StaticText::staticMetaObject},
    {"Stat", &StaticText::staticMetaObject},         {"StatB", &StaticText::staticMetaObject},
    {"StatKC", &StaticText::staticMetaObject},       {"UseLoadCap", &StaticText::staticMetaObject},
    {"PrGrid", &ListBox::staticMetaObject},          {"ArrowK", &ListBox::staticMetaObject},
    {"CatText", &CategorySelector::staticMetaObject},        {"UseLoad", &QCheckBox::staticMetaObject},
    {"ChangeTrans11", &PictureCanvas::staticMetaObject}, {"PopMenuPar", &QMenu::staticMetaObject},
    {"PopMenuBank", &QMenu::staticMetaObject},       {"CatMenu", &QMenu::staticMetaObject},
    {"ReqTimer", &QTimer::staticMetaObject},         {"ReqTimer1", &QTimer::staticMetaObject},
    {"TimerReqD", &QTimer::staticMetaObject},
};

QWidget* widget(MainWindow* w, const char* name, int index) {
    return qobject_cast<QWidget*>(index == kSingle ? findControl(w, name)
                                                   : findControlMember(w, name, index));
}

TEST_F(MainTest, EveryControlOfTheInventoryExistsWithItsClassAndNoOther) {
    MainWindow* w = open();
    for (const Array& a : inventory()) {
        for (int i : a.members) {
            QObject* c = findControlMember(w, a.name, i);
            ASSERT_NE(c, nullptr) << a.name << " " << i;
            EXPECT_EQ(c->metaObject(), a.type) << a.name << " " << i;
            EXPECT_EQ(c->objectName(), a.name);
        }
        // No member beyond the listed ones, and an array is no single control.
        EXPECT_EQ(w->findChildren<QObject*>(a.name).size(), qsizetype(a.members.size())) << a.name;
        EXPECT_EQ(findControl(w, a.name), nullptr) << a.name;
    }
    for (const Single& s : kSingles) {
        QObject* c = findControl(w, s.name);
        ASSERT_NE(c, nullptr) << s.name;
        EXPECT_EQ(c->metaObject(), s.type) << s.name;
        EXPECT_EQ(WindowControls::indexOf(c), -2147483647 - 1) << s.name;
        EXPECT_EQ(findControlMember(w, s.name, 0), nullptr) << s.name;
    }
    // The typed members are the same objects.
    EXPECT_EQ(w->ParC[17], findControlMember(w, "ParC", 17));
    EXPECT_EQ(w->ParL[201], findControlMember(w, "ParL", 201));
    EXPECT_EQ(w->PrGrid, findControl(w, "PrGrid"));
    EXPECT_EQ(w->ReqTimer1, findControl(w, "ReqTimer1"));
}

TEST_F(MainTest, GapsInTheMemberNumbersFindNothing) {
    MainWindow* w = open();
    struct Gap {
        const char* name;
        int index;
    };
    for (const Gap& g : {Gap{"ParC", 15}, Gap{"ParC", 18}, Gap{"LabC", 4}, Gap{"ParM", 0}, Gap{"ParM", 1},
                         Gap{"ParL", 0}, Gap{"ParC", 23}, Gap{"Nothing", 0}}) {
        EXPECT_EQ(findControlMember(w, g.name, g.index), nullptr) << g.name << " " << g.index;
    }
    EXPECT_EQ(w->ParC[15], nullptr);
    EXPECT_EQ(w->ParL[0], nullptr);
    EXPECT_EQ(findControl(w, "Nothing"), nullptr);
}

TEST_F(MainTest, PlacesAsLaidOut) {
    MainWindow* w = open();
    struct Place {
        const char* name;
        int index, left, top, width, height;
    };
    const Place places[] = {
        {"ParC", 12, 298, 194, 70, 84},  {"ParC", 0, 395, 283, 116, 38},  {"ParM", 9, 518, 84, 142, 19},
        {"ParFX", 3, 603, 427, 34, 16},  {"ButtonCM", 2, 149, 17, 110, 28}, {"PushB", 2, 193, 156, 76, 22},
        {"SeqBut", 2, 236, 503, 28, 28}, {"ParL", 201, 160, 453, 55, 15},  {"LabC", 3, 325, 444, 404, 16},
        {"PrGrid", kSingle, 24, 185, 246, 213}, {"CatText", kSingle, 128, 137, 139, 17},
        {"StatKC", kSingle, 706, 547, 178, 13}, {"ChangeTrans11", kSingle, 14, 8, 17, 18},
    };
    for (const Place& p : places) {
        QWidget* c = widget(w, p.name, p.index);
        ASSERT_NE(c, nullptr) << p.name << " " << p.index;
        EXPECT_EQ(c->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name << " " << p.index;
    }
    EXPECT_FALSE(w->ParC[12]->EraseBackground);
    EXPECT_TRUE(w->ParC[11]->EraseBackground);

    // The arrow-key list lies wholly above the content area, yet is shown,
    // enabled and takes the keyboard focus.
    EXPECT_EQ(w->ArrowK->geometry(), QRect(882, -88, 100, 64));
    EXPECT_LT(w->ArrowK->geometry().bottom(), 0);
    EXPECT_TRUE(w->ArrowK->isVisibleTo(w->content()));
    EXPECT_TRUE(w->ArrowK->isEnabled());
    EXPECT_NE(w->ArrowK->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->ArrowK->Cell(0, 0), "1");
    EXPECT_EQ(w->ArrowK->Cell(1, 0), "0");
    EXPECT_EQ(w->ArrowK->Cell(2, 0), "-1");
    EXPECT_EQ(w->ArrowK->ListIndex(), -1);
}

TEST_F(MainTest, TextsAsGivenAndNothingClipped) {
    MainWindow* w = open();
    EXPECT_EQ(w->LabC[2]->text(), "Drive            Bass               Mid           Treble");
    EXPECT_EQ(w->ButtonCM[2]->toolTip(), "Receive Current  Preset from the Kuvo Kube");
    EXPECT_EQ(w->ButtonCM[2]->Caption, "Get Preset");
    EXPECT_EQ(w->ButtonCM[2]->offset, 11);
    EXPECT_EQ(w->SeqBut[1]->toolTip(), "Sequencer PAUSE - only when Midi Clock enabled\r");
    EXPECT_EQ(w->ParM[2]->toolTip(), "Guitar/Drum Balance");
    EXPECT_EQ(w->ParM[7]->Caption, "Noice Gate");
    EXPECT_EQ(w->CurPName->font().pixelSize(), 18);
    EXPECT_TRUE(w->CurPName->font().bold());
    EXPECT_EQ(w->CurPName->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(w->StatKC->text(), "Kuvo Cube NOT connected");
    EXPECT_EQ(w->UseLoad->text(), "Untitled");

    // Every visible text fits its box; captions of several knobs stay inside
    // their own text.
    for (StaticText* t : w->content()->findChildren<StaticText*>()) {
        if (t->isHidden()) continue;
        const QString name = t->objectName() + " " + QString::number(WindowControls::indexOf(t));
        if (t->captionRect(0).isNull()) {
            EXPECT_LE(QFontMetrics(t->font()).horizontalAdvance(t->text()), t->width()) << name.toStdString();
        } else {
            for (int i = 0; t->captionRect(i).isValid(); ++i)
                EXPECT_TRUE(t->rect().contains(t->captionRect(i))) << name.toStdString() << " caption " << i;
        }
    }
}

// Each caption of a row of knobs stands over the middle of its own knob, and
// the captions lie above the knobs' top edge.
TEST_F(MainTest, CaptionsStandOverTheirKnobs) {
    MainWindow* w = open();
    struct Over {
        int labC;
        const char* array;
        std::vector<int> members;
    };
    const Over rows[] = {{2, "ParC", {1, 2, 16, 3}},
                         {3, "ParC", {8, 9, 10, 21, 22}},
                         {6, "ParC", {14, 11}},
                         {7, "ParM", {2, 7, 11}}};
    for (const Over& o : rows) {
        StaticText* label = w->LabC[o.labC];
        for (std::size_t i = 0; i < o.members.size(); ++i) {
            QWidget* knob = widget(w, o.array, o.members[i]);
            const QRect caption = label->captionRect(int(i)).translated(label->pos());
            ASSERT_TRUE(caption.isValid()) << "LabC " << o.labC << " caption " << i;
            EXPECT_NEAR(caption.center().x(), knob->geometry().center().x(), 1)
                << "LabC " << o.labC << " over " << o.array << " " << o.members[i];
        }
    }
    // Where a caption and the knob beneath overlap, the caption is on top.
    EXPECT_EQ(w->content()->childAt(336, 325), w->LabC[2]);
    EXPECT_EQ(w->content()->childAt(336, 360), w->ParC[1]);
    EXPECT_EQ(w->content()->childAt(624, 325), w->LabFX[5]);
}

TEST_F(MainTest, StartState) {
    MainWindow* w = open();
    const std::vector<QWidget*> hidden = {w->CurDName[0], w->CurDName[1], w->CurDNo[0],
                                          w->CurDNo[1],   w->StatB,       w->CatText};
    for (QWidget* c : w->content()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const bool shouldHide = std::find(hidden.begin(), hidden.end(), c) != hidden.end();
        EXPECT_EQ(c->isHidden(), shouldHide) << c->objectName().toStdString() << " "
                                              << WindowControls::indexOf(c);
    }
    for (const auto& [i, b] : w->ButtonCM.members()) EXPECT_FALSE(b->Value) << "ButtonCM " << i;
    EXPECT_FALSE(w->UseLoad->isChecked());
    EXPECT_EQ(w->SeqBut[0]->Backdrop(), Pictures::kc_butround_play());
    EXPECT_EQ(w->ParLedQ[2]->Backdrop(), Pictures::IledGx0());
    EXPECT_EQ(w->ChangeTrans11->Backdrop(), Pictures::RoundT());

    // Every parameter control at its Min.
    for (const auto& [i, c] : w->ParC.members()) EXPECT_EQ(c->Value, i == 14 ? 30 : 0) << "ParC " << i;
    for (const auto& [i, c] : w->ParM.members())
        EXPECT_EQ(c->Value, i == 11 ? 30 : (i == 3 || i == 4) ? 33 : 0) << "ParM " << i;
    for (const auto& [i, s] : w->ParFX.members()) {
        EXPECT_EQ(s->Value, 0) << "ParFX " << i;
        EXPECT_EQ(s->Max, 1) << "ParFX " << i;
    }
    EXPECT_EQ(w->CatText->Value, 0);
    EXPECT_EQ(w->activeControl, 0);
    EXPECT_EQ(w->popupBank, Bank::User);
    EXPECT_EQ(w->popupRow, 0);

    EXPECT_EQ(w->ReqTimer->interval(), 150);
    EXPECT_FALSE(w->ReqTimer->isActive());
    EXPECT_EQ(w->ReqTimer1->interval(), 1000);
    EXPECT_TRUE(w->ReqTimer1->isActive());
    EXPECT_TRUE(w->ReqTimer1->isSingleShot());
    EXPECT_EQ(w->TimerReqD->interval(), 200);
    EXPECT_FALSE(w->TimerReqD->isActive());

    EXPECT_EQ(MainWindow::get(), w);  // nothing made twice
}

// Creation raises no handler; of the timers only ReqTimer1 fires on its own,
// once, about a second after creation, and asks for the edit buffer.
TEST_F(MainTest, CreationRunsNoHandlerAndOnlyReqTimer1FiresOnce) {
    auto w = std::make_unique<KeyedMain>();
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(sink.sent.empty());
    ASSERT_TRUE(w->ReqTimer1->isActive());
    // The timer's firing, however slow the machine; then a while longer, for
    // anything that would fire beyond it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->ReqTimer1->isActive(); }, 60000)) << "ReqTimer1 never fired";
    QTest::qWait(300);
    EXPECT_EQ(traced(), (std::vector<std::pair<std::string, int>>{{"ReqTimer1_Action", kSingle}}));
    EXPECT_FALSE(w->ReqTimer1->isActive());
    EXPECT_FALSE(w->ReqTimer->isActive());
    EXPECT_FALSE(w->TimerReqD->isActive());
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(unitsim::hex(sink.sent[0]), "F0 00 01 05 01 00 02 00 0A F7");
}

// Arming a timer that is still counting starts its period anew: one request
// follows the last arming.
TEST_F(MainTest, ArmingACountingTimerAgainRestartsIt) {
    auto w = std::make_unique<KeyedMain>();
    w->ReqTimer1->stop();
    QElapsedTimer clock;
    std::vector<qint64> fired;
    MainWindow::traceHandlers = [&](const char* handler, int) {
        if (std::string(handler) == "ReqTimer_Action") fired.push_back(clock.elapsed());
    };
    clock.start();
    WindowControls::setMode(w->ReqTimer, WindowControls::TimerMode::Single);
    QTest::qWait(100);
    const qint64 rearmed = clock.elapsed();
    WindowControls::setMode(w->ReqTimer, WindowControls::TimerMode::Single);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fired.empty(); }, 60000)) << "ReqTimer never fired";
    QTest::qWait(200);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], rearmed + 150);
    EXPECT_FALSE(w->ReqTimer->isActive());
}

// Each bound event reaches its handler with the member number of the control
// that raised it; unbound events reach nothing.
TEST_F(MainTest, EventsReachTheirHandlersWithTheMemberNumber) {
    MainWindow* w = open();
    using Entries = std::vector<std::pair<std::string, int>>;
    auto pressRelease = [](QWidget* c, QPoint down, QPoint up) {
        controlstest::press(c, down.x(), down.y());
        controlstest::release(c, up.x(), up.y());
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        Entries expected;
    };
    const Case cases[] = {
        {"LED To Delay", [&] { pressRelease(w->ParLedQ[0], {5, 5}, {5, 5}); },
         {{"ParLedQ_MouseDown", 0}, {"ParLedQ_MouseUp", 0}}},
        {"LED To Reverb, released outside", [&] { pressRelease(w->ParLedQ[2], {5, 5}, {60, 40}); },
         {{"ParLedQ_MouseDown", 2}, {"ParLedQ_MouseUp", 2}}},
        {"Edit label 5", [&] { pressRelease(w->BarLab[5], {5, 5}, {5, 5}); },
         {{"BarLab_MouseDown", 5}, {"BarLab_MouseUp", 5}}},
        {"Edit label 11", [&] { pressRelease(w->BarLab[11], {5, 5}, {5, 5}); },
         {{"BarLab_MouseDown", 11}, {"BarLab_MouseUp", 11}}},
        {"Pause button", [&] { pressRelease(w->SeqBut[1], {5, 5}, {5, 5}); },
         {{"SeqBut_MouseDown", 1}, {"SeqBut_MouseUp", 1}}},
        {"FX type stepped", [&] { w->ParC[4]->Increment(1); }, {{"ParC_ValueChanged", 4}}},
        {"drum beat stepped", [&] { w->ParC[17]->Increment(1); }, {{"ParC_ValueChanged", 17}}},
        {"value box of ParC 13", [&] { controlstest::press(w->ParC[13], 20, 25); }, {{"ParC_ShowMenu", 13}}},
        {"global tempo stepped", [&] { w->ParM[11]->Increment(1); }, {{"ParM_ValueChanged", 11}}},
        {"reverb switch", [&] { pressRelease(w->ParFX[3], {3, 8}, {3, 8}); }, {{"ParFX_ValueChanged", 3}}},
        {"Full Screen clicked", [&] { pressRelease(w->ButtonCM[5], {50, 14}, {50, 14}); },
         {{"ButtonCM_Click", 5}}},
        {"latched Sensing reset",
         [&] {
             w->ButtonCM[3]->Value = true;
             w->ButtonCM[3]->Reset();
         },
         {{"ButtonCM_OnReset", 3}}},
        {"Factory", [&] { w->PushB[1]->click(); }, {{"PushB_Action", 1}}},
        {"preset name",
         [&] {
             // The Rename dialog it opens is modal: cancelled once it shows.
             QTimer::singleShot(0, [] {
                 if (RenameDialog* r = RenameDialog::existing()) r->PushButton1_Action();
             });
             controlstest::press(w->CurPName, 5, 5);
         },
         {{"CurPName_MouseDown", kSingle}}},
        {"drum number 1", [&] { controlstest::press(w->CurDNo[1], 5, 5); }, {{"CurDNo_MouseDown", 1}}},
        {"drum name 0", [&] { controlstest::press(w->CurDName[0], 5, 5); }, {{"CurDName_MouseDown", 0}}},
        {"Use Loaded Presets caption", [&] { controlstest::press(w->UseLoadCap, 5, 5); },
         {{"UseLoadCap_MouseDown", kSingle}}},
        {"category selector", [&] { controlstest::press(w->CatText, 5, 5); }, {{"CatText_ShowMenu", kSingle}}},
        {"category shown", [&] { w->CatText->SetValue(3); },
         {{"CatText_ValueChanged", kSingle}}},
        {"category menu item", [&] { w->CatMenu->addAction("3. Lead")->trigger(); }, {{"CatMenu_Action", kSingle}}},
        {"group pop-up item", [&] { w->PopMenuPar->addAction("Copy Amp")->trigger(); },
         {{"PopMenuPar_Action", kSingle}}},
        {"bank pop-up item", [&] { w->PopMenuBank->addAction("Send")->trigger(); },
         {{"PopMenuBank_Action", kSingle}}},
        {"arrow list row", [&] { w->ArrowK->selectRow(0); }, {{"ArrowK_Change", kSingle}}},
        {"preset row chosen",
         [&] {
             w->showBank(Bank::User);  // rows again: the category shown above has none
             w->PrGrid->selectRow(4);
         },
         {{"PrGrid_Change", kSingle}}},
        {"transparency", [&] { controlstest::press(w->ChangeTrans11, 5, 5); }, {{"ChangeTrans11_MouseDown", kSingle}}},
        {"ReqTimer", [&] { QMetaObject::invokeMethod(w->ReqTimer, "timeout"); }, {{"ReqTimer_Action", kSingle}}},
        {"TimerReqD", [&] { QMetaObject::invokeMethod(w->TimerReqD, "timeout"); },
         {{"TimerReqD_Action", kSingle}}},
        // Not routed: captions, the check box itself, a knob's value box, a
        // switch's ShowMenu.
        {"caption Amp", [&] { pressRelease(w->DesC[0], {5, 5}, {5, 5}); }, {}},
        {"caption Drive", [&] { pressRelease(w->LabC[2], {5, 5}, {5, 5}); }, {}},
        {"caption To Delay", [&] { pressRelease(w->ParL[201], {5, 5}, {5, 5}); }, {}},
        {"notice", [&] { pressRelease(w->Label2[0], {5, 5}, {5, 5}); }, {}},
        {"FX caption", [&] { pressRelease(w->LabFX[7], {5, 5}, {5, 5}); }, {}},
        {"check box itself", [&] { w->UseLoad->click(); }, {}},
        {"value box of knob 1", [&] { pressRelease(w->ParC[1], {35, 72}, {35, 72}); }, {}},
        {"switch ShowMenu", [&] { emit w->ParFX[0]->ShowMenu(); }, {}},
    };
    for (const Case& c : cases) {
        trace.clear();
        c.act();
        Entries got;
        for (const auto& t : trace)
            if (t.first.find("Paint") == std::string::npos && t.first.find("MouseEnter") == std::string::npos)
                got.push_back(t);
        EXPECT_EQ(got, c.expected) << c.what;
        // A request a case armed (the FX type asks for the preset a moment
        // later) is its own: on a busy machine it would go off in a later
        // case that waits in an event loop.
        for (QTimer* t : {w->ReqTimer, w->ReqTimer1, w->TimerReqD}) t->stop();
    }
    delete DrumBeatWindow::existing();  // the drum labels showed it
}

TEST_F(MainTest, OpeningFillsTheListWithTheUserBankInOnePass) {
    Selection::showPresetBank(Bank::Factory);
    UnitData::storePreset(Bank::User, 7, nullptr);  // a slot without a record shows no name
    MainWindow* w = open();
    ListBox* g = w->PrGrid;
    EXPECT_EQ(Selection::shownPresetBank(), Bank::User);
    EXPECT_TRUE(g->isVisibleTo(w));
    ASSERT_EQ(g->rowCount(), 100);
    ASSERT_EQ(g->columnCount(), 3);
    EXPECT_EQ(g->columnWidth(0), 40);
    EXPECT_EQ(g->columnWidth(1), 200);
    EXPECT_EQ(g->columnWidth(2), 0);
    for (int i = 0; i < 100; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "U-%02d", i);
        EXPECT_EQ(g->Cell(i, 0), number);
        EXPECT_EQ(g->Cell(i, 1).toStdString(), i == 7 ? "" : maintest::presetName(Bank::User, i));
        EXPECT_EQ(g->Cell(i, 2), "0");
    }
    EXPECT_EQ(g->ListIndex(), -1);
    // The first message asks for the global settings; the edit buffer comes later.
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(unitsim::hex(sink.sent[0]), "F0 00 01 05 01 00 02 00 0E F7");
}

// The list is filled in one pass: an event already waiting when the window
// opens (a dump, a timer, a command) runs only once the list is whole.
TEST_F(MainTest, AnEventWaitingAtTheOpeningFindsTheListWhole) {
    int rows = -1;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        MainWindow* w = MainWindow::get();
        rows = w->PrGrid->rowCount();
        shown = w->PrGrid->isVisibleTo(w);
    });
    open();
    QTest::qWait(20);
    EXPECT_EQ(rows, 100);
    EXPECT_TRUE(shown);
}

TEST_F(MainTest, OpeningGivesEveryParameterControlItsOwnLabelRow) {
    MainWindow* w = open();
    for (const auto& [i, c] : w->ParC.members()) EXPECT_EQ(c->ValueLabelRow, i) << "ParC " << i;
    for (const auto& [i, m] : w->ParM.members()) EXPECT_EQ(m->ValueLabelRow, i) << "ParM " << i;
    // ParC 14 now speaks the tempo texts of row 14.
    w->showPresetValue(14, 120);
    EXPECT_EQ(w->ParC[14]->ValueLabel.toStdString(), ValueLabels::presetValueText(14, 120));
}

TEST_F(MainTest, DefaultCategoryNamesOnlyWhenTheFirstIsEmpty) {
    struct Case {
        std::string first;
        std::string expect0, expect1, expect13;
    };
    for (const Case& c : {Case{"", "- Not Assigned -", "Pop", "-"}, Case{"Mine", "Mine", "Other", ""}}) {
        CategoryNames::reset();
        CategoryNames::rename(0, c.first);
        if (!c.first.empty()) CategoryNames::rename(1, "Other");
        open();
        EXPECT_EQ(CategoryNames::names()[0], c.expect0);
        EXPECT_EQ(CategoryNames::names()[1], c.expect1);
        EXPECT_EQ(CategoryNames::names()[13], c.expect13);
        delete opened.data();
        maintest::processDeletes();
    }
}

// A block of valid values for parameters 0 to 22, with the name at 32 to 37.
std::string presetBlock(int fxType, int knob6, const std::string& name) {
    std::string b(64, '\0');
    const int values[23] = {5, 11, 22, 33, fxType, 44, knob6, 66, 77, 88, 9, 150, 12, 3, 120, 11, 16, 17, 0, 19, 20, 2, 21};
    for (int i = 0; i < 23; ++i) b[i] = char(values[i]);
    b.replace(32, 6, unitsim::encodeName(name));
    return b;
}

// An edit-buffer dump through the SysEx assembly and the dispatcher: the
// window shows every value in its own texts, the number and the name, and
// sends nothing back.
TEST_F(MainTest, EditBufferDumpShowsEveryValueNumberAndName) {
    MainWindow* w = open();
    sink.sent.clear();
    const std::string block = presetBlock(10, 55, "TESTNM");
    MidiInput::receiveChunk(unitsim::msg::presetDump(0x0B, block));

    for (const auto& [i, c] : w->ParC.members()) {
        const int v = static_cast<unsigned char>(block[std::size_t(i)]);
        EXPECT_EQ(c->Value, v) << "ParC " << i;
        EXPECT_EQ(c->ValueLabel.toStdString(), ValueLabels::presetValueText(i, v)) << "ParC " << i;
    }
    // Parameter 15 = 11: amp, FX and reverb on; 11 = 150: the "To Input" band.
    EXPECT_EQ(w->sectionSwitchState(0), 1);
    EXPECT_EQ(w->sectionSwitchState(1), 1);
    EXPECT_EQ(w->sectionSwitchState(2), 0);
    EXPECT_EQ(w->sectionSwitchState(3), 1);
    EXPECT_EQ(w->ParLedQ[1]->Backdrop(), Pictures::IledGx1());
    EXPECT_EQ(w->ParLedQ[0]->Backdrop(), Pictures::IledGx0());
    EXPECT_EQ(w->ParC[11]->Min, 100);
    EXPECT_EQ(w->ParC[11]->Max, 199);
    EXPECT_EQ(w->CurPNo->text(), "U-00");
    EXPECT_EQ(w->CurPName->text(), "TESTNM");
    EXPECT_EQ(w->shownPresetName(), "TESTNM");
    EXPECT_TRUE(sink.sent.empty());
}

// After an effect-type change the effect knob's value often stays the same;
// its text must still come from the new label row.
TEST_F(MainTest, SameValueAfterALabelRowChangeShowsTheNewRowsText) {
    MainWindow* w = open();
    MidiInput::receiveChunk(unitsim::msg::presetDump(0x0B, presetBlock(0, 10, "FIRST")));
    EXPECT_EQ(w->ParC[6]->ValueLabelRow, 6);  // "Depth"
    EXPECT_EQ(w->ParC[6]->ValueLabel.toStdString(), ValueLabels::presetValueText(6, 10));
    ASSERT_NE(ValueLabels::presetValueText(6, 10), ValueLabels::presetValueText(1, 10));

    MidiInput::receiveChunk(unitsim::msg::presetDump(0x0B, presetBlock(95, 10, "SECOND")));
    EXPECT_EQ(w->ParC[6]->ValueLabelRow, 1);  // "FX Key"
    EXPECT_EQ(w->LabFX[6]->text(), "FX Key");
    EXPECT_EQ(w->ParC[6]->ValueLabel.toStdString(), ValueLabels::presetValueText(1, 10));

    // A type change alone (as the effect template window makes it) redraws
    // the knob from its new row, with no value of its own.
    ParameterChange::sendPresetParameter(4, 10);
    EXPECT_EQ(w->ParC[6]->ValueLabelRow, 6);
    EXPECT_EQ(w->ParC[6]->ValueLabel.toStdString(), ValueLabels::presetValueText(6, 10));
}

TEST_F(MainTest, ViewOperationsOnTheirControls) {
    MainWindow* w = open();
    w->setStatus("File not saved");
    EXPECT_EQ(w->Stat->text(), "File not saved");

    w->showListedName(5, "Renamed");
    EXPECT_EQ(w->PrGrid->Cell(5, 1), "Renamed");
    w->showListedName(100, "Beyond");  // no such row: nothing
    w->showListedName(-1, "Before");
    EXPECT_EQ(w->PrGrid->rowCount(), 100);

    w->setTransportButtonPicture(0, "kc_butround_playon");
    EXPECT_EQ(w->SeqBut[0]->Backdrop(), Pictures::kc_butround_playon());
    w->setTransportButtonPicture(3, "kc_butround_playon");  // no such member: nothing

    w->setPresetControlStyle(17, 22);
    EXPECT_EQ(w->ParC[17]->TextStyle, 22);
    w->showPresetValue(15, 7);  // members the window lacks are ignored
    w->showGlobalValue(0, 7);
    w->showEffectKnobCaption(4, "x");
    EXPECT_EQ(w->sectionSwitchState(9), 0);

    w->showCurrentDrumBeatNumber(1, "U-07");
    w->showCurrentDrumBeatName(1, "E");
    EXPECT_EQ(w->CurDNo[1]->text(), "U-07");

    // The library view is told by the selector's own flag, also while the
    // window itself is hidden.
    w->hide();
    EXPECT_FALSE(w->showsLibraryCategory());
    w->CatText->show();
    EXPECT_FALSE(w->CatText->isVisible());
    EXPECT_TRUE(w->showsLibraryCategory());
}

// The status line shows the hex of each message sent; a preset dump's is far
// longer than its box. It ends in an ellipsis inside the box, so it never
// reads on into "Kuvo Cube NOT connected" beside it; a message that fits is
// drawn as it is. The whole message stays the status line's text.
TEST_F(MainTest, ALongStatusEndsInAnEllipsisWithinItsOwnBox) {
    MainWindow* w = open();
    ASSERT_LT(w->Stat->geometry().right(), w->StatKC->geometry().left());
    const auto shown = [w](const std::string& text) {
        w->setStatus(text);
        QImage shot(w->Stat->size(), QImage::Format_RGB32);
        shot.fill(Qt::black);
        w->Stat->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        return shot;
    };
    const std::string dump = MessageText::hexText(UnitMsg::PresetDump(UnitMsg::kEditPreset, std::string(74, '\x14')));
    const QString head = QFontMetrics(w->Stat->font())
                             .elidedText(QString::fromStdString(dump), Qt::ElideRight, w->Stat->contentsRect().width());
    ASSERT_TRUE(head.endsWith(QChar(0x2026))) << "the dump is longer than the box";
    const QImage headAlone = shown(head.toStdString());
    EXPECT_TRUE(shown(dump) == headAlone) << "the dump is drawn as its head and an ellipsis";
    EXPECT_EQ(w->Stat->text().toStdString(), dump);

    const QImage shortAlone = shown("File not saved");
    EXPECT_FALSE(shown("-") == shortAlone);
    EXPECT_TRUE(shown("File not saved") == shortAlone) << "a message that fits is drawn as it is";
}

TEST_F(MainTest, AMessageWaitsForTheUserWithoutHoldingTheWindow) {
    MainWindow* w = open();
    w->showMessage("This file holds no Kuvo Cube presets");
    QMessageBox* box = w->findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "This file holds no Kuvo Cube presets");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->accept();
    maintest::processDeletes();
}

// Losing the focus releases a latched "Sensing" (its reset handler then stops
// the polling); an unlatched one raises nothing, so the single start-up
// request stays armed.
TEST_F(MainTest, DeactivationReleasesALatchedSensingButton) {
    MainWindow* w = open();
    // The start-up request armed for longer than a slow machine takes to
    // move the focus about, so that it is still armed when looked at.
    w->ReqTimer1->start(600000);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    EXPECT_TRUE(traced("ButtonCM_OnReset").empty());
    EXPECT_TRUE(w->ReqTimer1->isActive());

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 30000));
    w->ButtonCM[3]->Value = true;
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 30000));
    EXPECT_FALSE(w->ButtonCM[3]->Value);
    EXPECT_EQ(traced("ButtonCM_OnReset"), (std::vector<std::pair<std::string, int>>{{"ButtonCM_OnReset", 3}}));
}

// Every typed character reaches the key handler, also while one of the lists
// has the focus; the lists keep their navigation keys and search for nothing.
TEST_F(MainTest, TypedKeysReachTheKeyHandlerWhateverListHasTheFocus) {
    auto w = std::make_unique<KeyedMain>();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get(), 30000));

    struct Case {
        const char* where;
        QWidget* target;
    };
    for (const Case& c : {Case{"window", w.get()}, Case{"ArrowK", w->ArrowK}, Case{"PrGrid", w->PrGrid}}) {
        c.target->setFocus();
        w->keys.clear();
        trace.clear();
        QTest::keyClicks(c.target, "1us");
        EXPECT_EQ(w->keys, (std::vector<std::string>{"1", "u", "s"})) << c.where;
        EXPECT_TRUE(traced("ArrowK_Change").empty()) << c.where;
        EXPECT_TRUE(traced("PrGrid_Change").empty()) << c.where;
        EXPECT_EQ(w->ArrowK->ListIndex(), -1) << c.where;
        EXPECT_EQ(w->PrGrid->ListIndex(), -1) << c.where;
    }
    // The arrow keys stay with the list that has the focus.
    w->ArrowK->setFocus();
    w->keys.clear();
    QTest::keyClick(w->ArrowK, Qt::Key_Down);
    EXPECT_TRUE(w->keys.empty());
    EXPECT_FALSE(traced("ArrowK_Change").empty());
    EXPECT_NE(w->ArrowK->ListIndex(), -1);
}

TEST_F(MainTest, PaintsTheBackdropAndTheLcdPanelUnderTheControls) {
    MainWindow* w = open();
    const QImage shot = w->content()->grab().toImage();
    const Pictures::Picture back = Pictures::kcback(), lcd = Pictures::LCDBlue();
    ASSERT_TRUE(back && lcd);
    int checked = 0;
    for (int y = 0; y < lcd->height(); ++y)
        for (int x = 0; x < lcd->width(); ++x) {
            const QPoint at(432 + x, 133 + y);
            if (lcd->pixelColor(x, y).alpha() != 255 || w->content()->childAt(at)) continue;
            EXPECT_EQ(shot.pixelColor(at), lcd->pixelColor(x, y)) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 20);
    const QPoint bare(5, 300);  // left of the preset list, no control there
    ASSERT_EQ(w->content()->childAt(bare), nullptr);
    EXPECT_EQ(shot.pixelColor(bare), back->pixelColor(bare));
}

}  // namespace
