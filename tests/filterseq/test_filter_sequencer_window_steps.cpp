// The filter sequencer window's step editing: the envelope lights, the rotate
// and offset sliders, the "Edit" pop-up, the bar editor's edits and line tool,
// and the bars following the preset's steps. Everything through real mouse
// events on the window's controls; what leaves is read from the transport.
#include "../controls/ControlsTest.h"
#include "../protocol/Dumps.h"
#include "../protocol/ProtocolTest.h"

#include "controls/MenuCommand.h"
#include "controls/Pictures.h"
#include "controls/Shapes.h"
#include "controls/StaticText.h"
#include "core/CurrentValues.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "editor/MainCommands.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterSequencerControls.h"
#include "filterseq/FilterSequencerWindow.h"
#include "protocol/UnitLink.h"
#include "templates/TemplateViews.h"
#include "templates/Templates.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Steps = std::array<int32_t, 32>;
using Sent = std::vector<std::pair<int, int>>;  // (step, value) in send order

// Each test gets freshly stored presets in every bank, a fresh edit buffer and a newly built
// window. The window is torn down again afterwards, so slider positions, the chosen tool and the
// step snapshots cannot leak from one test into the next.
class FilterSequencerWindowSteps : public ProtocolTest {
protected:
    // Points at the shared window that get() returns. A test may delete that window and fetch
    // another, which is why TearDown asks existing() for the one to delete instead of using this
    // pointer.
    FilterSequencerWindow* w = nullptr;

    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        for (const Bank b : UnitData::kBanks)
            for (int s = 0; s < 100; ++s) UnitData::storePreset(b, s, newPresetRecord());
        UnitData::setEditBufferPreset(newPresetRecord());
        w = FilterSequencerWindow::get();
        // A fatal failure here makes gtest skip the test body, so the tests can use w without
        // checking it.
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        delete FilterSequencerWindow::existing();
        // Runs the deletions queued with deleteLater now, while the protocol fixture is still set
        // up, instead of leaving them to a later test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProtocolTest::TearDown();
    }

    // The filter steps that left, as (step, value); any other message as (-1, -1).
    Sent sentSteps() const {
        Sent out;
        for (const std::string& m : sink.sent) {
            auto b = [&](std::size_t i) { return static_cast<unsigned char>(m[i]); };
            // A step message has 15 bytes. Byte 11 is the preset index, with the steps starting at
            // 32, and bytes 12 and 13 are the value with the low four bits first. In "... 02 00 23
            // 08 0A F7", 0x23 is 35, so step 3, and 8 + 16 * 10 gives 168.
            if (m.size() == 15 && b(8) == 0x01 && b(9) == 0x02 && b(10) == 0x00 && b(11) >= 32)
                out.push_back({b(11) - 32, b(12) + 16 * b(13)});
            else
                out.push_back({-1, -1});
        }
        return out;
    }
    // The preset's steps, as a received preset leaves them (nothing sent).
    static void presetSteps(const Steps& values) {
        // Step s lives at preset index 32 + s. Writing it this way does not redraw the bars, so a
        // test that needs them to match must call loadSteps() afterwards.
        for (int s = 0; s < 32; ++s) CurrentValues::setPresetValue(32 + s, values[std::size_t(s)]);
    }
    static Steps stepsNow() {
        Steps out{};
        for (int s = 0; s < 32; ++s) out[std::size_t(s)] = CurrentValues::presetValues()[std::size_t(32 + s)];
        return out;
    }
    // Strips the flag, which is stored as 128 added to the level: 168 is level 40 with the flag
    // on. Smaller values come back unchanged.
    static int level(int value) { return value >= 128 ? value - 128 : value; }
    // Every step's (step, value) in order.
    static Sent all(const Steps& values) {
        Sent out;
        for (int s = 0; s < 32; ++s) out.push_back({s, values[std::size_t(s)]});
        return out;
    }

    // The bar editor: the middle of bar b, the height of level v.
    int xOf(int b) const { return w->SFC->barLeft[std::size_t(b)] + 5; }
    // Level 0 lies at y 109 and each level is one pixel higher, so level 99 is at y 10.
    static int yOf(int v) { return 109 - v; }
    // Rotate track x at which the knob takes position k.
    int rotateX(int k) const { return w->Gen[k]->x() + 6 - w->Rectangle1->x(); }
    // Offset track y of position p.
    static int offsetY(int p) { return 103 - p; }

    // A press in the middle of a knob, which hands it to its track.
    void pressRotateKnob() { controlstest::press(w->RHSV, w->RHSV->width() / 2, w->RHSV->height() / 2); }
    // The press lands wherever the knob stands now, so a second press after a drag starts from the
    // position that drag reached.
    void pressOffsetKnob() { controlstest::press(w->RVSV, w->RVSV->width() / 2, w->RVSV->height() / 2); }
    // Releases both tracks, so a test need not say which one it pressed. The release sends no
    // steps, even at 0, 0.
    void releaseTracks() {
        controlstest::release(w->Rectangle1, 0, 0);
        controlstest::release(w->Rectangle2, 0, 0);
    }

    QStringList popUpRows() const {
        QStringList rows;
        for (QAction* a : w->PopMenuPar->actions()) rows << (a->isSeparator() ? "-" : a->text());
        return rows;
    }
    // Needs the exact text, including the two spaces in the paste row, and returns null if no row
    // has it. Callers trigger the result directly, so the pop-up must already hold that row.
    QAction* row(const QString& text) const {
        for (QAction* a : w->PopMenuPar->actions())
            if (!a->isSeparator() && a->text() == text) return a;
        return nullptr;
    }
    // The rows are rebuilt on each opening, so a change to the clipboard shows only after this is
    // called again.
    void openPopUp() {
        controlstest::press(w->BarLab[0], 20, 7);
        controlstest::release(w->BarLab[0], 20, 7);
    }
};

// A template window that only notes what it was asked.
struct FakeTemplateWindow : TemplateView {
    int shown = 0;
    // Starts as a kind other than FilterSteps, so a test can tell that setListedKind was really
    // called.
    TemplateKind listedKind = TemplateStore::kindNumbered(-1);
    void setListedKind(TemplateKind kind) override { listedKind = kind; }
    void show() override { ++shown; }
};

}  // namespace

// ---- Envelope lights ----

TEST_F(FilterSequencerWindowSteps, ALightClickTurnsItsStepsFlagOverAndSendsTheStep) {
    CurrentValues::setPresetValue(35, 40);
    controlstest::press(w->Gen[3], 5, 5);
    EXPECT_EQ(CurrentValues::presetValues()[35], 168);
    EXPECT_EQ(sink.hex(), std::vector<std::string>{"F0 00 01 05 01 00 02 00 01 02 00 23 08 0A F7"});
    // The second click starts from the stored 168 and takes the 128 off again, which brings back
    // exactly 40.
    controlstest::press(w->Gen[3], 5, 5);
    EXPECT_EQ(CurrentValues::presetValues()[35], 40);
    EXPECT_EQ(sentSteps(), (Sent{{3, 168}, {3, 40}}));
    EXPECT_EQ(w->Gen[3]->backdrop(), Pictures::IledG0());  // the light keeps its look
    EXPECT_EQ(w->SFC->Value[3], 40);                       // the bar keeps its level

    // Values that fit neither form: the level read as at most 99, the flag
    // turned over, nothing outside 0 to 99 and 128 to 227 stored or sent.
    struct Case {
        // Anything above 99 counts as having its flag on, so 110 and 127 lose the flag and end as
        // a plain 99. 240 is level 112 with the flag on, which is held at 99 and loses the flag.
        // -6 is read as level 0 with the flag off and so becomes 128.
        int32_t before, after;
    } cases[] = {{110, 99}, {127, 99}, {240, 99}, {255, 99}, {128, 0}, {0, 128}, {227, 99}, {-6, 128}};
    for (const Case& c : cases) {
        sink.sent.clear();
        CurrentValues::setPresetValue(50, c.before);
        controlstest::press(w->Gen[18], 5, 5);
        EXPECT_EQ(CurrentValues::presetValues()[50], c.after) << c.before;
        EXPECT_EQ(sentSteps(), (Sent{{18, c.after}})) << c.before;
    }
}

// The stored value decides the flag and the argument decides the level, held within 0 to 99. As
// with the lights, a stored value above 99 counts as flagged: 100 with level 50 gives 178, while
// 99 with level 50 stays 50. Level 120 over a stored 40 gives 99, and level -4 over 168 gives 128.
TEST_F(FilterSequencerWindowSteps, StoreStepLevelKeepsTheStepsFlag) {
    struct Case {
        int32_t stored, level, want;
    } cases[] = {{99, 50, 50}, {100, 50, 178}, {0, 50, 50}, {227, 50, 178}, {115, 7, 135}, {40, 120, 99}, {168, -4, 128}};
    for (const Case& c : cases) {
        sink.sent.clear();
        CurrentValues::setPresetValue(39, c.stored);
        w->storeStepLevel(7, c.level);
        EXPECT_EQ(CurrentValues::presetValues()[39], c.want) << c.stored << " " << c.level;
        EXPECT_EQ(sentSteps(), (Sent{{7, c.want}})) << c.stored << " " << c.level;
    }
}

// ---- Sliders ----

TEST_F(FilterSequencerWindowSteps, ATrackPressCountsOnlyOnItsKnobEdgesIncluded) {
    presetSteps({5, 6, 7, 8});
    w->loadSteps();
    // Set directly, without moving the knob, so the knob keeps its resting place while a counted
    // offset press has a recognisable position to record.
    w->offsetLevel = 12;
    struct Case {
        const char* what;
        bool offset;  // the offset track, else the rotate track
        int x, y;     // window coordinates
        bool counts;
    } cases[] = {
        {"rotate: top left corner", false, 94, 170, true},
        {"rotate: right and bottom edges", false, 102, 176, true},
        {"rotate: right of it", false, 103, 173, false},
        {"rotate: left of it", false, 93, 173, false},
        {"rotate: below it", false, 98, 177, false},
        {"offset: top left corner", true, 749, 145, true},
        {"offset: right and bottom edges", true, 756, 152, true},
        {"offset: above it", true, 752, 144, false},
        {"offset: below it", true, 752, 153, false},
    };
    for (const Case& c : cases) {
        // No bar level is -1, so any value left at -1 shows that the press took no snapshot.
        w->levelsAtRotatePress.fill(-1);
        w->offsetAtPress = -1;
        RectShape* track = c.offset ? w->Rectangle2 : w->Rectangle1;
        // The table gives window coordinates, but the handlers expect them relative to their own
        // track.
        const int x = c.x - track->x(), y = c.y - track->y();
        // The handlers are called directly because their return value, whether the press counted,
        // cannot be seen through a mouse event.
        const bool counted = c.offset ? w->Rectangle2_MouseDown(x, y) : w->Rectangle1_MouseDown(x, y);
        EXPECT_EQ(counted, c.counts) << c.what;
        // A counted press snapshots the bars (the offset track also its position).
        EXPECT_EQ(w->levelsAtRotatePress[2], c.counts ? 7 : -1) << c.what;
        // Only a counted press on the offset track records the position. A counted rotate press
        // takes the bar levels but leaves this at -1.
        EXPECT_EQ(w->offsetAtPress, c.counts && c.offset ? 12 : -1) << c.what;
    }
    EXPECT_TRUE(sink.sent.empty());
}

// Rotation moves the levels and leaves the flags on their steps. With k = 3, step 0 takes level 3
// but keeps its own flag and becomes 131, while step 31 wraps round to level 2.
TEST_F(FilterSequencerWindowSteps, ARotateDragSendsTheSnapshotRotatedWithEveryFlagKept) {
    Steps start{};
    for (int s = 0; s < 32; ++s) start[std::size_t(s)] = s + (s % 5 == 0 ? 128 : 0);
    presetSteps(start);
    w->loadSteps();
    auto rotated = [&](int k) {
        Steps out{};
        for (int s = 0; s < 32; ++s) out[std::size_t(s)] = (s + k) % 32 + (s % 5 == 0 ? 128 : 0);
        return out;
    };

    pressRotateKnob();
    controlstest::drag(w->Rectangle1, rotateX(0) + 2, 3);  // position 0, as the fresh window's lastSliderPosition
    EXPECT_TRUE(sink.sent.empty());

    // One change of position sends all 32 steps in order, because every step takes its level from
    // another one.
    controlstest::drag(w->Rectangle1, rotateX(3), 3);
    EXPECT_EQ(sentSteps(), all(rotated(3)));
    EXPECT_EQ(w->rotateStep, 3);
    EXPECT_EQ(w->lastSliderPosition, 3);
    EXPECT_EQ(w->RHSV->x(), w->Gen[3]->x() + 5);  // under light 3

    sink.sent.clear();
    // Eight pixels past the knob's spot for light 3 still counts as position 3. An unchanged
    // position sends nothing, so small pointer movements do not flood the link with 32 messages
    // each.
    controlstest::drag(w->Rectangle1, rotateX(3) + 8, 3);  // still position 3
    EXPECT_TRUE(sink.sent.empty());

    // Back to 0 in the same press: the same snapshot, unrotated.
    controlstest::drag(w->Rectangle1, rotateX(0), 3);
    // Proves that each move is worked out from the levels taken at the press. Applying position 0
    // to the steps already rotated by 3 would have left them rotated.
    EXPECT_EQ(sentSteps(), all(start));
    sink.sent.clear();
    controlstest::drag(w->Rectangle1, -60, 3);  // left of every light: the position stays
    EXPECT_TRUE(sink.sent.empty());
    // Past the last light the position is held at 31 instead of being ignored as it is on the
    // left. Step 0 then has level 31 and step 1 has level 0.
    controlstest::drag(w->Rectangle1, rotateX(31) + 40, 3);  // beyond the last light
    EXPECT_EQ(sentSteps(), all(rotated(31)));
    releaseTracks();
    EXPECT_EQ(stepsNow(), rotated(31));
}

// The offset is added to the level alone, and the result is held within 0 to 99 before the flag is
// put back. Step 3 starts at 149, level 21 with the flag on, and at +99 becomes 227.
TEST_F(FilterSequencerWindowSteps, AnOffsetDragAddsTheKnobsTravelToTheSnapshotWithinZeroTo99) {
    Steps start{};
    for (int s = 0; s < 32; ++s) start[std::size_t(s)] = (s * 7) % 100 + (s % 3 == 0 ? 128 : 0);
    start[4] = 95;
    presetSteps(start);
    w->loadSteps();
    auto offset = [&](int d) {
        Steps out{};
        for (int s = 0; s < 32; ++s) {
            const int v = start[std::size_t(s)];
            out[std::size_t(s)] = std::clamp(level(v) + d, 0, 99) + (v >= 128 ? 128 : 0);
        }
        return out;
    };

    pressOffsetKnob();
    controlstest::drag(w->Rectangle2, 3, offsetY(99));  // y 4: the top
    EXPECT_EQ(sentSteps(), all(offset(99)));
    EXPECT_EQ(w->offsetLevel, 99);
    EXPECT_EQ(w->RVSV->y(), w->Rectangle2->y());

    sink.sent.clear();
    // At +99 every step was held at level 99, so their differences were gone from the stored
    // values. Getting the start values back is possible only because the offset is applied to the
    // levels taken at the press.
    controlstest::drag(w->Rectangle2, 3, offsetY(0));  // back to the bottom: the snapshot as it was
    EXPECT_EQ(sentSteps(), all(start));
    EXPECT_EQ(w->RVSV->y(), 145);

    sink.sent.clear();
    // The track answers from y 4 (position 99) to y 103 (position 0). The values 3 and 104 lie
    // just outside it, and a point there is ignored, not pulled to the nearest end.
    for (int y : {3, 104, -10, 140}) controlstest::drag(w->Rectangle2, 3, y);  // outside the band
    EXPECT_TRUE(sink.sent.empty());
    EXPECT_EQ(w->offsetLevel, 0);

    controlstest::drag(w->Rectangle2, 3, offsetY(10));
    EXPECT_EQ(sentSteps(), all(offset(10)));  // step 4: 95 + 10 held at 99
    releaseTracks();
}

// Both sliders compare a new position with the same lastSliderPosition. After a rotate to 5, an
// offset drag to 5 therefore looks unchanged and sends nothing, while 6 differs and sends all 32
// steps.
TEST_F(FilterSequencerWindowSteps, BothSlidersShareTheLastAppliedPosition) {
    pressRotateKnob();
    controlstest::drag(w->Rectangle1, rotateX(5), 3);
    releaseTracks();
    ASSERT_EQ(w->lastSliderPosition, 5);
    sink.sent.clear();

    pressOffsetKnob();
    controlstest::drag(w->Rectangle2, 3, offsetY(5));
    EXPECT_TRUE(sink.sent.empty());
    controlstest::drag(w->Rectangle2, 3, offsetY(6));
    EXPECT_EQ(sentSteps().size(), 32u);
    EXPECT_EQ(w->lastSliderPosition, 6);
}

// The bars show what the first offset stored, so the next press measures from
// there and the offsets add up.
TEST_F(FilterSequencerWindowSteps, OffsetsAddUpAcrossPresses) {
    Steps start{};
    start.fill(30);
    presetSteps(start);
    w->loadSteps();
    pressOffsetKnob();
    controlstest::drag(w->Rectangle2, 3, offsetY(10));
    releaseTracks();
    // Keeps the first drag's 32 messages out of the final comparison.
    sink.sent.clear();
    pressOffsetKnob();
    controlstest::drag(w->Rectangle2, 3, offsetY(20));
    releaseTracks();
    Steps want{};
    // The first drag takes 30 to 40. The second press starts at position 10, so dragging to 20
    // adds 10 and gives 50. Adding the absolute position 20 to the new levels would give 60.
    want.fill(50);
    EXPECT_EQ(sentSteps(), all(want));
}

// ---- "Edit" and its pop-up ----

TEST_F(FilterSequencerWindowSteps, EditTurnsBoldUnderThePointer) {
    FilterSequencerControls::BarLab* edit = w->BarLab[0];
    // The enter event is sent straight to the label, so the result does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(edit->font().bold());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(edit, &leave);
    EXPECT_FALSE(edit->font().bold());
    EXPECT_EQ(edit->font().pixelSize(), 12);
}

TEST_F(FilterSequencerWindowSteps, ThePopUpOffersPasteOnlyAfterACopyAndRunsItsRows) {
    Steps copied{};
    // Step 9 carries the flag and is 60 - 9 + 128 = 179, so the copy and the paste must both keep
    // flags, while its bar must show 51.
    for (int s = 0; s < 32; ++s) copied[std::size_t(s)] = 60 - s + (s == 9 ? 128 : 0);
    presetSteps(copied);
    // A different kind is set first, so that opening the pop-up must itself choose FilterSteps.
    w->popupGroup = TemplateKind::Amp;

    openPopUp();
    EXPECT_EQ(w->popupGroup, TemplateKind::FilterSteps);
    const QStringList empty = {"Copy Filter Sequencer", "", "Filter Sequencer Templates", "-",
                               "Slider Mode", "Draw Mode", "Line Mode"};
    EXPECT_EQ(popUpRows(), empty);
    EXPECT_TRUE(w->PopMenuPar->isVisible());
    w->PopMenuPar->actions()[1]->trigger();  // the empty row does nothing
    EXPECT_TRUE(Clipboards::parameters(TemplateKind::FilterSteps).empty());
    EXPECT_TRUE(sink.sent.empty());

    row("Copy Filter Sequencer")->trigger();
    std::string want;
    // The clipboard holds one byte per step, flag included. 179 may be negative as a char, but the
    // byte itself is the same.
    for (int32_t v : copied) want.push_back(static_cast<char>(v));
    EXPECT_EQ(Clipboards::parameters(TemplateKind::FilterSteps), want);
    w->PopMenuPar->hide();

    openPopUp();
    QStringList filled = empty;
    filled[1] = "Paste  Filter Sequencer";
    EXPECT_EQ(popUpRows(), filled);

    // Overwrites every step with 3, so that only a working paste can bring the copied values back.
    Steps other{};
    other.fill(3);
    presetSteps(other);
    w->loadSteps();
    row("Paste  Filter Sequencer")->trigger();
    EXPECT_EQ(sentSteps(), all(copied));
    EXPECT_EQ(stepsNow(), copied);
    EXPECT_EQ(w->SFC->Value[9], 51);  // the bars show the pasted steps

    FakeTemplateWindow templates;
    // Declared after the window it registers, so it is destroyed first and the registration ends
    // before that window is gone.
    ScopedTemplateView reg(TemplateKind::FilterSteps, templates);
    row("Filter Sequencer Templates")->trigger();
    EXPECT_EQ(templates.shown, 1);
    EXPECT_EQ(templates.listedKind, TemplateKind::FilterSteps);

    // Slider Mode comes last so that choosing it has to change the tool back from 2 and is not
    // just the state already set.
    struct Mode {
        const char* row;
        int32_t mode;
        Qt::CursorShape cursor;
    } modes[] = {{"Draw Mode", 1, Pictures::resizeCursor().shape()},
                 {"Line Mode", 2, Qt::ArrowCursor},
                 {"Slider Mode", 0, Qt::ArrowCursor}};
    for (const Mode& m : modes) {
        row(m.row)->trigger();
        EXPECT_EQ(w->SFC->Mode, m.mode) << m.row;
        EXPECT_EQ(w->SFC->cursor().shape(), m.cursor) << m.row;
    }
    w->PopMenuPar->hide();
}

// A row chooses by the command it carries, never by its text.
TEST_F(FilterSequencerWindowSteps, ARowChoosesByItsCommandNotItsText) {
    using MainCommands::GroupCommand;
    // The first case pairs one tool's text with another tool's command, and the command wins with
    // mode 2. A row without a command leaves the 7 alone, even when its text names a tool.
    struct Case {
        const char* text;
        std::optional<GroupCommand> command;
        int32_t mode;  // the editor's tool afterwards
    } cases[] = {{"Slider Mode", GroupCommand::LineTool, 2}, {"Draw Mode", std::nullopt, 7}, {"", std::nullopt, 7}};
    for (const Case& c : cases) {
        w->SFC->Mode = 7;  // not a tool: left alone by a row that chooses none
        w->PopMenuPar->clear();
        const QString text = QString::fromLatin1(c.text);
        (c.command ? MenuCommand::add(w->PopMenuPar, text, *c.command) : w->PopMenuPar->addAction(text))->trigger();
        EXPECT_EQ(w->SFC->Mode, c.mode) << c.text;
    }
}

// ParGrp_Click remembers the kind and adds the copy, paste and template rows for 0, 2, 3, 4 and 9.
// Any other number tried here changes neither the remembered kind nor the menu.
TEST_F(FilterSequencerWindowSteps, TheGroupRowsAreFilledOnlyForTheGroupKinds) {
    // Only the Delay clipboard is filled, so the paste row has text for number 3 alone. This shows
    // that the row looks at the clipboard of the kind that was clicked.
    Clipboards::storeParameters(TemplateKind::Delay, "abc");
    for (int32_t kind : {0, 2, 3, 4, 9}) {
        w->PopMenuPar->clear();
        w->ParGrp_Click(TemplateStore::kindNumbered(kind));
        EXPECT_EQ(w->popupGroup, TemplateStore::kindNumbered(kind));
        EXPECT_EQ(popUpRows(), (QStringList{"Copy Filter Sequencer", kind == 3 ? "Paste  Filter Sequencer" : "",
                                            "Filter Sequencer Templates"}))
            << kind;
    }
    for (int32_t kind : {1, 5, 8, 10, -1}) {
        w->popupGroup = TemplateKind::Reverb;
        w->PopMenuPar->clear();
        w->ParGrp_Click(TemplateStore::kindNumbered(kind));
        EXPECT_EQ(w->popupGroup, TemplateKind::Reverb) << kind;
        EXPECT_TRUE(popUpRows().isEmpty()) << kind;
    }
}

// ---- The bar editor's edits ----

TEST_F(FilterSequencerWindowSteps, EverySliderDragPointSendsItsBarWithTheFlagKept) {
    CurrentValues::setPresetValue(36, 130);  // step 4: level 2, flag on
    w->loadSteps();
    // The press only picks the bar. It lands at level 59, which never appears among the sent
    // values.
    controlstest::press(w->SFC, xOf(4), 50);
    controlstest::drag(w->SFC, xOf(4), yOf(50));
    controlstest::drag(w->SFC, xOf(4) + 3, yOf(50));  // sideways: sent again
    controlstest::drag(w->SFC, xOf(4) + 3, yOf(50));  // the same point: nothing
    controlstest::release(w->SFC, xOf(4) + 3, yOf(50));
    EXPECT_EQ(sentSteps(), (Sent{{4, 178}, {4, 178}}));

    sink.sent.clear();
    // The pointer is over bar 20, but the wheel acts on bar 4, the last one pressed. One notch of
    // 120 raises it by one level, from 178 to 179 with the flag kept.
    controlstest::wheel(w->SFC, 120, QPoint(xOf(20), 50));  // slider mode: the pressed bar
    EXPECT_EQ(sentSteps(), (Sent{{4, 179}}));
    EXPECT_EQ(w->SFC->Value[4], 51);

    sink.sent.clear();
    // At level 99 there is no room to go up, so the wheel sends nothing instead of repeating the
    // same value.
    CurrentValues::setPresetValue(36, 99);
    w->loadSteps();
    controlstest::wheel(w->SFC, 120, QPoint(xOf(4), 50));
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(FilterSequencerWindowSteps, DrawModeSendsTheBarsUnderItsPoints) {
    MainCommands::setFilterTool(1);
    controlstest::press(w->SFC, xOf(10), yOf(20));
    controlstest::drag(w->SFC, xOf(10), yOf(20));
    controlstest::drag(w->SFC, xOf(12), yOf(30));
    controlstest::drag(w->SFC, w->SFC->barLeft[13], yOf(40));  // an edge
    controlstest::release(w->SFC, xOf(12), yOf(30));
    // Bar 11 is skipped because no point fell on it: the drag does not fill in between points. The
    // left edge of bar 13 belongs to no bar. Bars 10 and 12 are each sent once, although the press
    // and the release touch them too.
    EXPECT_EQ(sentSteps(), (Sent{{10, 20}, {12, 30}}));
}

// ---- The line tool ----

TEST_F(FilterSequencerWindowSteps, ALineSetsTheStepsBetweenItsEndsToARamp) {
    // The ramp is sent from its lower end upwards, whichever way it was drawn, and a falling ramp
    // sends its highest step twice. Levels in between are cut to whole numbers: 0 to 10 over three
    // steps gives 3 and 6. Flags stay, so step 16 in the line from 99 to 0 gets 33 + 128 = 161. A
    // line within one bar sends nothing.
    struct Case {
        const char* what;
        int fromBar, fromLevel, toBar, toLevel;
        std::vector<int> flagged;
        Sent sent;
    } cases[] = {
        {"rising", 2, 10, 5, 40, {}, {{2, 10}, {3, 20}, {4, 30}, {5, 40}}},
        {"rising, drawn right to left", 5, 40, 2, 10, {}, {{2, 10}, {3, 20}, {4, 30}, {5, 40}}},
        {"falling", 2, 40, 5, 10, {}, {{5, 10}, {4, 20}, {3, 30}, {2, 40}, {2, 40}}},
        {"falling, drawn right to left", 5, 10, 2, 40, {}, {{5, 10}, {4, 20}, {3, 30}, {2, 40}, {2, 40}}},
        {"flat, one step flagged", 8, 25, 11, 25, {9}, {{8, 25}, {9, 153}, {10, 25}, {11, 25}}},
        {"levels between the ends truncated", 0, 0, 3, 10, {}, {{0, 0}, {1, 3}, {2, 6}, {3, 10}}},
        {"across the halves", 14, 99, 17, 0, {16}, {{17, 0}, {16, 161}, {15, 66}, {14, 99}, {14, 99}}},
        {"one step", 6, 30, 6, 70, {}, {}},
    };
    MainCommands::setFilterTool(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Steps start{};
        // 77 is not a level of any ramp in the table, so a step that was wrongly left alone stands
        // out.
        for (int s = 0; s < 32; ++s) start[std::size_t(s)] = 77;
        for (int s : c.flagged) start[std::size_t(s)] += 128;
        presetSteps(start);
        w->loadSteps();
        sink.sent.clear();
        controlstest::press(w->SFC, xOf(c.fromBar), yOf(c.fromLevel));
        // A point on the way, at level 50, must leave no trace: only the press and the release set
        // the ramp.
        controlstest::drag(w->SFC, (xOf(c.fromBar) + xOf(c.toBar)) / 2 + 1, yOf(50));
        controlstest::drag(w->SFC, xOf(c.toBar), yOf(c.toLevel));
        controlstest::release(w->SFC, xOf(c.toBar), yOf(c.toLevel));
        EXPECT_EQ(sentSteps(), c.sent);
        EXPECT_TRUE(w->LineM->isHidden());
        EXPECT_TRUE(w->StatV->isHidden());
        // The bars show the preset's steps afterwards.
        for (int s = 0; s < 32; ++s) EXPECT_EQ(w->SFC->Value[std::size_t(s)], level(stepsNow()[std::size_t(s)])) << s;
    }
}

TEST_F(FilterSequencerWindowSteps, ALineReleasedOverNoBarSendsNothing) {
    MainCommands::setFilterTool(2);
    // The left edges of two bars, then points off the bars on the right and on the left. Releasing
    // at any of them drops the line.
    for (int x : {w->SFC->barLeft[6], w->SFC->barLeft[16], 658, 900, -5}) {
        controlstest::press(w->SFC, xOf(2), yOf(10));
        controlstest::drag(w->SFC, xOf(5), yOf(40));
        controlstest::release(w->SFC, x, yOf(40));
        EXPECT_TRUE(sink.sent.empty()) << x;
        EXPECT_TRUE(w->LineM->isHidden()) << x;
        EXPECT_TRUE(w->StatV->isHidden()) << x;
    }
}

TEST_F(FilterSequencerWindowSteps, TheRubberBandAndReadOutFollowThePointer) {
    MainCommands::setFilterTool(2);
    // The line and the read-out are placed in window coordinates, so the bar editor's own top is
    // added to each height measured inside it.
    const int top = w->SFC->y();
    for (auto [from, to] : {std::pair{40, 10}, std::pair{10, 40}}) {
        controlstest::press(w->SFC, xOf(2), yOf(from));
        EXPECT_FALSE(w->LineM->isHidden());
        EXPECT_EQ(w->LineM->from(), QPoint(w->Gen[2]->x() + 6, top + 109 - from));
        EXPECT_EQ(w->LineM->to(), w->LineM->from());
        // The line tool keeps its start level in the same field in which the sliders keep their
        // last applied position.
        EXPECT_EQ(w->lastSliderPosition, from);
        EXPECT_EQ(w->StatV->text(), QString::number(from));
        EXPECT_EQ(w->StatV->pos(), w->LineM->to());
        EXPECT_FALSE(w->StatV->isHidden());

        controlstest::drag(w->SFC, xOf(5), yOf(to));
        EXPECT_EQ(w->LineM->from(), QPoint(w->Gen[2]->x() + 6, top + 109 - from));
        EXPECT_EQ(w->LineM->to(), QPoint(w->Gen[5]->x() + 6, top + 109 - to));
        EXPECT_EQ(w->StatV->text(), "10 : 40");  // the lower level first, either way
        // On the press the read-out sits at the line's end, and during a drag it moves 20 pixels
        // above it.
        EXPECT_EQ(w->StatV->pos(), w->LineM->to() - QPoint(0, 20));
        // Bar 7's left edge is no bar, so nothing is sent and the sink can still be checked as
        // empty at the end.
        controlstest::release(w->SFC, w->SFC->barLeft[7], yOf(to));  // cancelled
    }
    EXPECT_EQ(w->lastSliderPosition, 10);  // the last line's start level stays

    // With the button up over a bar: the level under the pointer.
    controlstest::hover(w->SFC, xOf(20), yOf(33));
    EXPECT_EQ(w->StatV->text(), "33");
    // Only the height matches the drag's placement. When hovering, x is the light's left side,
    // without the 6 pixels that lead to its middle.
    EXPECT_EQ(w->StatV->pos(), QPoint(w->Gen[20]->x(), top + 109 - 33 - 20));
    EXPECT_FALSE(w->StatV->isHidden());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->SFC, &leave);
    EXPECT_TRUE(w->StatV->isHidden());
    EXPECT_TRUE(sink.sent.empty());
}

// ---- The bars follow the preset ----

TEST_F(FilterSequencerWindowSteps, AfterAReceivedPresetTheBarsShowItsStepsAndTheSlidersStartFromThem) {
    std::string block = dumps::presetBlock(1);
    // Step 4 arrives as 10 + 4 + 128 = 142, so its bar must show 14.
    for (int s = 0; s < 32; ++s) block[std::size_t(32 + s)] = static_cast<char>(10 + s + (s == 4 ? 128 : 0));
    UnitLink::handleMessage(dumps::preset(UnitMsg::kEditPreset, block));
    Steps shown{};
    for (int s = 0; s < 32; ++s) shown[std::size_t(s)] = 10 + s;
    EXPECT_EQ(w->SFC->Value, shown);

    sink.sent.clear();
    pressRotateKnob();
    controlstest::drag(w->Rectangle1, rotateX(1), 3);
    releaseTracks();
    Sent want;
    // Rotated by one, step s takes the level of step s + 1, which is 11 + s, and step 31 wraps
    // round to step 0's 10. The flag stays on step 4, which sends 15 + 128 = 143.
    for (int s = 0; s < 32; ++s) want.push_back({s, (s == 31 ? 10 : 11 + s) + (s == 4 ? 128 : 0)});
    EXPECT_EQ(sentSteps(), want);
}

TEST_F(FilterSequencerWindowSteps, AWindowBuiltOrShownAfterTheStepsChangedShowsThem) {
    // The fixture's window was built before the steps changed. Deleting it makes get() build a new
    // one, which has to read them while being built.
    delete FilterSequencerWindow::existing();
    Steps start{};
    for (int s = 0; s < 32; ++s) start[std::size_t(s)] = 3 * s + (s % 2 ? 128 : 0);
    presetSteps(start);
    w = FilterSequencerWindow::get();
    for (int s = 0; s < 32; ++s) EXPECT_EQ(w->SFC->Value[std::size_t(s)], 3 * s) << s;

    // Stored while hidden (a step template applied): shown at once.
    std::string data(32, '\x05');
    Templates::applyTemplate(TemplateKind::FilterSteps, data);
    EXPECT_EQ(w->SFC->Value[17], 5);

    // Changed behind the setters' back: shown when the window shows.
    CurrentValues::setPresetValue(40, 200);
    w->show();
    EXPECT_EQ(w->SFC->Value[8], 72);
}

TEST_F(FilterSequencerWindowSteps, ShownTheWindowPaintsEveryBar) {
    Steps start{};
    for (int s = 0; s < 32; ++s) start[std::size_t(s)] = s * 3;
    presetSteps(start);
    w->loadSteps();
    w->show();
    // Painting needs a window that is really on screen, so the test stops here if that does not
    // happen in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
    // The pixels are read at y 110, just below the line of level 0, so even bar 0, whose level is
    // 0, must have its colour there.
    const QImage& s = w->SFC->surface();
    for (int b = 0; b < 32; ++b)
        EXPECT_EQ(s.pixelColor(w->SFC->barLeft[std::size_t(b)], 110), QColor(0x00, 0x00, 0x59)) << b;

    // For review: the bars with a line being drawn.
    MainCommands::setFilterTool(2);
    controlstest::press(w->SFC, xOf(4), yOf(20));
    controlstest::drag(w->SFC, xOf(12), yOf(80));
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    // The picture is written only if KCUBE_TEST_TMP names a folder that exists or can be made. A
    // failed save does not fail the test.
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("seqflt-line.png"));
    // Released on an edge, so the line is dropped and the steps stay as they were.
    controlstest::release(w->SFC, w->SFC->barLeft[13], yOf(80));
}
