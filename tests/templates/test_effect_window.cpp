// "Effect Templates" following the effect type: its selector, knobs and
// captions copy the main window's effect controls at opening, after a type
// change made here and after a row selection, and at no other time.
#include "KnobWindowTest.h"

#include "controls/StaticText.h"
#include "controls/ValueLabels.h"
#include "core/CurrentValues.h"
#include "editor/MainCommands.h"
#include "midi/EchoGuard.h"
#include "midi/Transport.h"

#include <QCheckBox>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace knobkit;
using knobtest::latin1;
using knobtest::onMain;
using knobtest::param;

namespace {

// ParC 4 to 7 as shown: visibility, range, label row, value and value text.
template <class W> std::vector<std::string> knobs(W* w) {
    std::vector<std::string> out;
    for (int j = 4; j <= 7; ++j) {
        const Parameter* c = w->ParC[j];
        out.push_back("ParC " + std::to_string(j) + (c->isHidden() ? " hidden " : " shown ") + std::to_string(c->Min) +
                      ".." + std::to_string(c->Max) + " row " + std::to_string(c->ValueLabelRow) + " = " +
                      std::to_string(c->Value) + " '" + c->ValueLabel.toStdString() + "'");
    }
    return out;
}

// LabFX 5 to 7: text and visibility.
template <class W> std::vector<std::string> captions(W* w) {
    std::vector<std::string> out;
    for (int j = 5; j <= 7; ++j) {
        const StaticText* t = w->LabFX[j];
        out.push_back("LabFX " + std::to_string(j) + " '" + t->text().toStdString() + (t->isHidden() ? "' hidden" : "' shown"));
    }
    return out;
}

// Everything that mirroring could change, value texts included.
std::vector<std::string> look(TemplateKnobWindow* w) {
    std::vector<std::string> out = knobs(w);
    for (const std::string& c : captions(w)) out.push_back(c);
    return out;
}

// A look with the controls' values and value texts left out.
std::vector<std::string> withoutValues(std::vector<std::string> l) {
    for (std::string& line : l)
        if (line.rfind("ParC", 0) == 0) line = line.substr(0, line.find(" = "));
    return l;
}

// A look with the controls' value texts left out.
std::vector<std::string> withoutValueTexts(std::vector<std::string> l) {
    for (std::string& line : l)
        if (line.rfind("ParC", 0) == 0) line = line.substr(0, line.find(" '"));
    return l;
}

// Every message that leaves, "hex@ms" on a clock the test moves.
struct TimedSink : Transport::Sink {
    Transport::ManualClock clock;
    std::vector<std::string> log;
    void deliver(const std::string& m) override { log.push_back(unitsim::hex(m) + "@" + std::to_string(clock.nowMs())); }
};

class EffectWindow : public knobtest::KnobWindows {
protected:
    // The main window shows the effect type and knob values, as a received
    // preset shows them; then the effect window opens.
    TemplateKnobWindow* openAt(int type, int k5, int k6, int k7) {
        onMain(4, type);
        onMain(5, k5);
        onMain(6, k6);
        onMain(7, k7);
        TemplateKnobWindow* w = shown(TemplateKind::Effect);
        sink.sent.clear();
        return w;
    }

    // The window's four controls have the main window's visibility, range,
    // label row and value, each showing its value's text from its own row;
    // each caption has the main caption's text and is shown exactly when the
    // main knob is.
    void expectMirrored(TemplateKnobWindow* w) {
        EXPECT_EQ(withoutValueTexts(knobs(w)), withoutValueTexts(knobs(main)));
        for (int j = 4; j <= 7; ++j) {
            const Parameter* c = w->ParC[j];
            EXPECT_EQ(c->ValueLabel, c->LabelFor(c->Value)) << j;
        }
        for (int j = 5; j <= 7; ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(w->LabFX[j]->text(), main->LabFX[j]->text());
            EXPECT_EQ(w->LabFX[j]->isHidden(), main->ParC[j]->isHidden());
        }
    }

    void untickAutoSend(TemplateKnobWindow* w) {
        controlstest::press(w->StaticText2, 5, 5);
        ASSERT_FALSE(w->AutoL->isChecked());
    }
};

// ---- Opening ----

TEST_F(EffectWindow, OpeningCopiesTheMainWindowsEffectControls) {
    struct Case {
        const char* what;
        std::function<void()> arrange;  // on the main window, before opening
        std::vector<std::string> captions;
    } cases[] = {
        {"before any preset: the captions' own texts", nullptr,
         {"LabFX 5 'Volume' shown", "LabFX 6 'Volume' shown", "LabFX 7 'FX Dry/Wet' shown"}},
        {"a \"Speed\"/\"Depth\" type", [] { onMain(4, 10); onMain(5, 110); onMain(6, 150); onMain(7, 40); },
         {"LabFX 5 'Speed' shown", "LabFX 6 'Depth' shown", "LabFX 7 'FX Dry/Wet' shown"}},
        {"type 100: no knob 5, \"FX Key\"", [] { onMain(4, 100); onMain(5, 7); onMain(6, 80); onMain(7, 40); },
         {"LabFX 5 'Volume' hidden", "LabFX 6 'FX Key' shown", "LabFX 7 'FX Dry/Wet' shown"}},
        {"type 47: no knob 6", [] { onMain(4, 47); onMain(5, 30); onMain(6, 120); onMain(7, 99); },
         {"LabFX 5 'Freq.' shown", "LabFX 6 'Volume' hidden", "LabFX 7 'FX Dry/Wet' shown"}},
        {"type 3: no knob 7, its caption hidden with it", [] { onMain(4, 3); onMain(5, 60); onMain(6, 99); onMain(7, 10); },
         {"LabFX 5 'Speed' shown", "LabFX 6 'Depth' shown", "LabFX 7 'FX Dry/Wet' hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.arrange) c.arrange();
        main->ParC[4]->Caption = "Effect";
        sink.sent.clear();
        TemplateKnobWindow* w = shown(TemplateKind::Effect);
        ASSERT_NE(w, nullptr);
        expectMirrored(w);
        EXPECT_EQ(captions(w), c.captions);
        EXPECT_FALSE(main->LabFX[7]->isHidden()) << "the main window's own caption 7 stays";
        EXPECT_EQ(w->ParC[4]->Caption, "Effect");
        EXPECT_EQ(w->ParC[4]->ValueLabel, latin1(ValueLabels::presetValueText(4, main->ParC[4]->Value)));
        for (int j = 5; j <= 7; ++j) EXPECT_EQ(w->ParC[j]->ValueBackdrop, main->ParC[j]->ValueBackdrop) << "the main knob's picture itself";
        EXPECT_TRUE(sent().empty());
    }
}

// ---- A type change made here ----

TEST_F(EffectWindow, AWheelStepOnTheTypeSendsItAndTheWindowFollowsTheMainWindow) {
    struct Case {
        int from;
        int step;
        std::vector<std::string> knobs;  // of this window afterwards
        std::vector<std::string> captions;
    } cases[] = {
        {54, +1,
         {"ParC 4 shown 0..120 row 4 = 55 '" + ValueLabels::presetValueText(4, 55) + "'",
          "ParC 5 hidden 0..114 row 5 = 60 '" + ValueLabels::presetValueText(5, 60) + "'",
          "ParC 6 shown 0..198 row 6 = 150 '51'", "ParC 7 hidden 0..99 row 7 = 40 '40'"},
         {"LabFX 5 'Speed' hidden", "LabFX 6 'Depth' shown", "LabFX 7 'FX Dry/Wet' hidden"}},
        {47, -1,
         {"ParC 4 shown 0..120 row 4 = 46 '" + ValueLabels::presetValueText(4, 46) + "'",
          "ParC 5 shown 0..114 row 5 = 60 '" + ValueLabels::presetValueText(5, 60) + "'",
          "ParC 6 shown 0..198 row 6 = 150 '51'", "ParC 7 hidden 0..99 row 7 = 40 '40'"},
         {"LabFX 5 'Speed' shown", "LabFX 6 'Depth' shown", "LabFX 7 'FX Dry/Wet' hidden"}},
        {118, +1,
         {"ParC 4 shown 0..120 row 4 = 119 '" + ValueLabels::presetValueText(4, 119) + "'",
          "ParC 5 hidden 0..99 row 1 = 60 '60'", "ParC 6 shown 0..99 row 1 = 150 ''",
          "ParC 7 shown 0..99 row 7 = 40 '40'"},
         {"LabFX 5 'Freq.' hidden", "LabFX 6 'FX Key' shown", "LabFX 7 'FX Dry/Wet' shown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        fresh();
        TemplateKnobWindow* w = openAt(c.from, 60, 150, 40);
        controlstest::wheel(w->ParC[4], 120 * c.step);
        const int to = c.from + c.step;
        EXPECT_EQ(sent(), (std::vector<std::string>{param(4, to)}));
        EXPECT_EQ(CurrentValues::presetValues()[4], to);
        EXPECT_EQ(w->lastSentValue, to);
        EXPECT_EQ(knobs(w), c.knobs);
        EXPECT_EQ(captions(w), c.captions);
        expectMirrored(w);
        EXPECT_FALSE(main->LabFX[7]->isHidden()) << "the main window keeps its caption 7";
        EXPECT_FALSE(main->TimerReqD->isActive()) << "no edit-buffer request";
        EXPECT_EQ(TemplateStore::entryCount(TemplateKind::Effect), 0) << "nothing stored in the list";
    }
}

TEST_F(EffectWindow, AStepThatIsNotTakenSendsAndMirrorsNothing) {
    struct Case {
        const char* what;
        int from;
        int step;
        bool guard;
    } cases[] = {
        {"while the echo guard is set", 54, +1, true},
        {"past the last type", 120, +1, false},
        {"below the first type", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        TemplateKnobWindow* w = openAt(c.from, 60, 150, 40);
        // Meanwhile the main window shows another type; a mirroring would
        // show it here too.
        onMain(4, 100);
        std::vector<std::string> expected = look(w);
        if (c.guard) {
            // The step itself is taken by the selector, not drawn.
            expected[0] = "ParC 4 shown 0..120 row 4 = 55 '" + ValueLabels::presetValueText(4, 54) + "'";
        }
        {
            std::optional<EchoGuard::Scope> showing;
            if (c.guard) showing.emplace();
            controlstest::wheel(w->ParC[4], 120 * c.step);
        }
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(look(w), expected);
        EXPECT_EQ(CurrentValues::presetValues()[4], 100);
        EXPECT_EQ(main->ParC[4]->Value, 100);
    }
}

TEST_F(EffectWindow, AKnobSendsItsParameterAndNothingComesBack) {
    TemplateKnobWindow* w = openAt(10, 60, 150, 40);
    onMain(4, 100);  // on the main window only: knob 5 hidden there
    onMain(7, 90);
    std::vector<std::string> expected = look(w);
    expected[2] = "ParC 6 shown 0..198 row 6 = 151 '52'";
    controlstest::wheel(w->ParC[6], 120);
    EXPECT_EQ(sent(), (std::vector<std::string>{param(6, 151)}));
    EXPECT_EQ(main->ParC[6]->Value, 151);
    EXPECT_EQ(CurrentValues::presetValues()[6], 151);
    EXPECT_EQ(look(w), expected);
}

TEST_F(EffectWindow, AValueOutsideTheNewRangeIsKept) {
    // Knob 5 at 110 under a "Speed" type (0 to 114); the next type is a
    // "Freq." type (0 to 99).
    TemplateKnobWindow* w = openAt(20, 110, 100, 40);
    ASSERT_EQ(w->ParC[5]->Max, 114);
    controlstest::wheel(w->ParC[4], 120);
    EXPECT_EQ(sent(), (std::vector<std::string>{param(4, 21)}));
    EXPECT_EQ(w->LabFX[5]->text(), "Freq.");
    EXPECT_EQ(w->ParC[5]->Max, 99);
    EXPECT_EQ(w->ParC[5]->Value, 110);
    EXPECT_EQ(main->ParC[5]->Value, 110);
    EXPECT_EQ(CurrentValues::presetValues()[5], 110);
}

// A type change moves knob 6 from the depth texts to the numbers; its value
// stays, and its text must follow the new row.
TEST_F(EffectWindow, AKnobWhoseTextsChangeRowShowsTheNewRowsText) {
    TemplateKnobWindow* w = openAt(94, 40, 50, 40);
    ASSERT_EQ(ValueLabels::presetValueText(6, 50), "-49");
    ASSERT_EQ(w->ParC[6]->ValueLabel, "-49");
    controlstest::wheel(w->ParC[4], 120);
    EXPECT_EQ(w->ParC[6]->ValueLabelRow, 1);
    EXPECT_EQ(w->ParC[6]->ValueLabel, "50");
    // And back: the depth text again.
    controlstest::wheel(w->ParC[4], -120);
    EXPECT_EQ(w->ParC[6]->ValueLabel, "-49");
}

// ---- Row selection ----

class EffectWindowRows : public EffectWindow {
protected:
    void SetUp() override {
        EffectWindow::SetUp();
        w = openAt(10, 60, 150, 40);
        fill(TemplateKind::Effect, {{{30, 20, 45, 70}, "Chorus"}, {{119, 20, 45, 70}, "Keyed"}, {{10, 60, 150, 40}, "Same"}});
        sink.sent.clear();
    }
    TemplateKnobWindow* w = nullptr;
};

TEST_F(EffectWindowRows, WithoutAutoSendARowShowsItsNameAndTheMainWindowsSettings) {
    untickAutoSend(w);
    // Changed on the main window after the window opened.
    onMain(4, 119);
    onMain(5, 5);
    onMain(6, 77);
    onMain(7, 33);
    clickRow(w, 0);
    EXPECT_EQ(w->RenTxT->text(), "Chorus");
    expectMirrored(w);
    EXPECT_EQ(w->ParC[4]->Value, 119) << "the row's own type is not shown";
    EXPECT_TRUE(w->ParC[5]->isHidden());
    EXPECT_EQ(w->LabFX[6]->text(), "FX Key");
    EXPECT_EQ(w->ParC[6]->ValueLabel, "77");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(CurrentValues::presetValues()[4], 119);
}

TEST_F(EffectWindowRows, WithAutoSendARowOfTheKeyedTypeIsAppliedAndFollowed) {
    TimedSink timed;
    Transport::setSink(&timed);
    Transport::setScheduler(&timed.clock);
    clickRow(w, 1);
    timed.clock.advance(1000);
    EXPECT_EQ(timed.log, (std::vector<std::string>{
                             param(4, 119) + "@0", param(5, 20) + "@50", param(6, 45) + "@60", param(7, 70) + "@70",
                             param(4, 119) + "@80", param(5, 20) + "@130", param(6, 45) + "@140", param(7, 70) + "@150"}));
    EXPECT_EQ(w->RenTxT->text(), "Keyed");
    EXPECT_EQ(knobs(w), (std::vector<std::string>{
                            "ParC 4 shown 0..120 row 4 = 119 '" + ValueLabels::presetValueText(4, 119) + "'",
                            "ParC 5 hidden 0..114 row 5 = 20 '" + ValueLabels::presetValueText(5, 20) + "'",
                            "ParC 6 shown 0..99 row 1 = 45 '45'", "ParC 7 shown 0..99 row 7 = 70 '70'"}));
    EXPECT_EQ(captions(w), (std::vector<std::string>{"LabFX 5 'Speed' hidden", "LabFX 6 'FX Key' shown",
                                                     "LabFX 7 'FX Dry/Wet' shown"}));
    expectMirrored(w);
    EXPECT_FALSE(EchoGuard::isSet());
    Transport::setSink(&sink);
    Transport::setScheduler(nullptr);
}

TEST_F(EffectWindowRows, EveryControlIsRedrawnAfterASelection) {
    for (bool autoSend : {false, true}) {
        SCOPED_TRACE(autoSend);
        fresh();
        if (!autoSend) untickAutoSend(w);
        // What the controls drew last is not what their values read.
        for (int j = 4; j <= 7; ++j) w->ParC[j]->ValueLabel = "stale";
        clickRow(w, 2);  // the values the window already shows
        for (int j = 4; j <= 7; ++j) {
            const Parameter* c = w->ParC[j];
            EXPECT_EQ(c->ValueLabel, c->LabelFor(c->Value)) << j;
            EXPECT_NE(c->ValueLabel, "stale") << j;
        }
    }
}

TEST_F(EffectWindowRows, AnEmptyEntryChangesNothing) {
    untickAutoSend(w);
    clickRow(w, 0);
    onMain(4, 100);
    const std::vector<std::string> before = look(w);
    TemplateStore::storeEntry(TemplateKind::Effect, 2, "");
    clickRow(w, 2);
    EXPECT_EQ(w->RenTxT->text(), "Chorus");
    EXPECT_EQ(look(w), before);
    EXPECT_TRUE(sent().empty());
}

TEST_F(EffectWindowRows, NoSelectionOrNoRowsEmptiesTheFieldAndKeepsTheControls) {
    struct Case {
        const char* what;
        std::function<void(TemplateKnobWindow*)> act;
    } cases[] = {
        {"selection removed", [](TemplateKnobWindow* w) { w->LbGrid->clearSelection(); }},
        {"empty list",
         [](TemplateKnobWindow* w) {
             Templates::runTemplateCommand(TemplateKind::Effect, Templates::TemplateCommand::ClearAll, -1);  // Clear All
             ASSERT_EQ(w->LbGrid->rowCount(), 0);
             w->RenTxT->setText("Chorus");
             w->handleSelectedRow(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        untickAutoSend(w);
        clickRow(w, 0);
        ASSERT_EQ(w->RenTxT->text(), "Chorus");
        onMain(4, 100);
        const std::vector<std::string> before = look(w);
        c.act(w);
        EXPECT_EQ(w->RenTxT->text(), "");
        EXPECT_EQ(look(w), before);
        EXPECT_TRUE(sent().empty());
    }
}

// ---- A paste on the main window ----

TEST_F(EffectWindowRows, APastedEffectShowsItsValuesOnlyUntilTheNextMirroring) {
    const std::vector<std::string> before = withoutValues(look(w));
    Clipboards::storeParameters(TemplateKind::Effect, std::string{char(119), char(20), char(45), char(70)});
    MainCommands::pasteGroup(TemplateKind::Effect);
    ASSERT_TRUE(main->ParC[5]->isHidden()) << "the main window follows the pasted type";
    for (int j = 4; j <= 7; ++j) EXPECT_EQ(w->ParC[j]->Value, main->ParC[j]->Value) << j;
    // Ranges, rows, visibility and captions as last mirrored.
    EXPECT_EQ(withoutValues(look(w)), before);
    EXPECT_EQ(w->LabFX[6]->text(), "Depth");
    // The next selection brings the window in line with the main window.
    untickAutoSend(w);
    clickRow(w, 0);
    expectMirrored(w);
    EXPECT_EQ(w->LabFX[6]->text(), "FX Key");
}

}  // namespace
