// The filter sequencer window: building and layout, closing, keys, the
// switching of the two sequencer windows' running pointers, and the filter
// window's pointer under the MIDI clock.
#include "../controls/ControlsTest.h"
#include "ActiveWindow.h"
#include "../protocol/ProtocolTest.h"
#include "ClockCount.h"

#include "app/AppQt.h"
#include "controls/Pictures.h"
#include "controls/Shapes.h"
#include "controls/StaticText.h"
#include "controls/StepPointer.h"
#include "core/App.h"
#include "core/Files.h"
#include "core/ScreenPlace.h"
#include "core/WindowControls.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/ComputerKeys.h"
#include "editor/DrumTransport.h"
#include "editor/MainMenuBar.h"
#include "editor/MainWindow.h"
#include "filterseq/FilterBarEditor.h"
#include "filterseq/FilterSequencerWindow.h"
#include "midi/MidiInput.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Tests the filter sequencer window from building and layout through closing, keys and menu to its
// running pointer, along with the drum window whose pointer it switches. Windows are reached
// through the static accessors: get builds one when none is there, existing does not. MIDI bytes
// go in at MidiInput::receiveChunk and come out as dots on StepPointer strips, read back pixel by
// pixel from the strip's surface. The fixtures build on one another, and because windows and key
// handlers are static state, each teardown clears them. These numbers are the left x of each
// step's dot on the filter strip.
const std::array<int32_t, 32> kDots = {6,   26,  46,  66,  88,  108, 128, 148, 170, 190, 210,
                                       230, 251, 271, 291, 310, 337, 357, 377, 397, 419, 439,
                                       459, 479, 501, 521, 541, 561, 583, 603, 623, 643};

// The lit colour marks the current step and the unlit one a step already passed; a place not drawn
// yet has alpha 0 instead of either.
const QColor kLit(0xF8, 0xDC, 0x7E);
const QColor kUnlit(0x83, 0x67, 0x07);

// recordKey is a free function with no state of its own, so the keys it receives collect here, and
// SetUp empties the list for each test.
std::vector<std::string>& keysHandedOn() {
    static std::vector<std::string> k;
    return k;
}
void recordKey(const std::string& key) { keysHandedOn().push_back(key); }

// A closed window waits for a deferred delete, which processEvents alone does not carry out when
// the delete was posted outside an event loop. Sending that event type explicitly destroys the
// window now, and processEvents then handles whatever the destruction posted.
void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// 0xF8 is the MIDI timing clock. Each clock goes in as a chunk of its own, and six of them make
// one step.
void clocks(int n) {
    for (int i = 0; i < n; ++i) MidiInput::receiveChunk(std::string(1, '\xF8'));
}

// Which sequencer window comes to the front.
enum class Front { Filter, Drum };

// A window of some other kind, to bring to the front instead.
struct OtherWindow : QWidget {
    OtherWindow() { resize(100, 60); }
};

// Gives each test a start without sequencer windows and with the keys typed into either window
// recorded instead of handled. Both are static state, so whatever a test leaves behind must be
// removed before the next one runs.
class FilterSequencerWindowTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        clearWindows();
        keysHandedOn().clear();
        // Both windows get the recorder, because a test may have either of them in front when a
        // key arrives.
        FilterSequencerWindow::keyControl = &recordKey;
        DrumBeatWindow::keyControl = &recordKey;
    }
    void TearDown() override {
        // The real handlers go back before the base class tears down, so that no later test in the
        // same program finds the recorder in place.
        FilterSequencerWindow::keyControl = &ComputerKeys::handleKey;
        DrumBeatWindow::keyControl = &ComputerKeys::handleKey;
        clearWindows();
        ProtocolTest::TearDown();
    }
    // The direct deletes remove windows the accessors still know, and deleting nullptr is
    // harmless. A window already closed is no longer returned by existing, so processDeletes is
    // needed to finish it.
    static void clearWindows() {
        delete FilterSequencerWindow::existing();
        delete DrumBeatWindow::existing();
        processDeletes();
    }

    // w shown and the active window.
    static void bringToFront(QWidget* w) {
        w->show();
        // A failed ASSERT leaves only this helper, not the test that called it; the test runs on
        // with the failure recorded.
        ASSERT_TRUE(testwindows::activate(w));
    }

    // Where the platform delivers a key typed into w: its focus widget.
    static QWidget* keyTarget(QWidget* w) { return w->focusWidget() ? w->focusWidget() : w; }

    // The switch a pointer has in a window built anew.
    static bool freshSwitch(Front front);

    // The strip's pixel in the middle of a dot's place.
    static QColor dotAt(StepPointer* r, int x) { return r->surface().pixelColor(x, 2); }
    // Blank means that every pixel has alpha 0, so a single dot, lit or unlit, makes the answer
    // false.
    static bool stripBlank(StepPointer* r) {
        const QImage& s = r->surface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                if (s.pixelColor(x, y).alpha() != 0) return false;
        return true;
    }
};

// Reads the switch of the window that is not in front: for Front::Filter that is the drum window's
// RunnerS. The window is built alone, never brought to the front and cleared again, so the answer
// is the starting value before any switching.
bool FilterSequencerWindowTest::freshSwitch(Front front) {
    clearWindows();
    const bool on = front == Front::Filter ? DrumBeatWindow::get()->RunnerS->pointerOn : FilterSequencerWindow::get()->Runner1->pointerOn;
    clearWindows();
    return on;
}

// ---- Building ----

TEST_F(FilterSequencerWindowTest, TheAccessorBuildsOneHiddenWindowAndAFreshOneAfterAClose) {
    // The second round runs the same checks on a window built after the first was closed, so state
    // left over from the closing would show.
    for (const char* round : {"first", "after a close"}) {
        FilterSequencerWindow* w = FilterSequencerWindow::get();
        ASSERT_NE(w, nullptr) << round;
        EXPECT_EQ(FilterSequencerWindow::get(), w) << round;
        EXPECT_TRUE(w->isHidden()) << round;
        EXPECT_TRUE(w->Runner1->driven()) << round;
        EXPECT_EQ(w->Runner1->places(), kDots) << round;
        EXPECT_FALSE(w->HasBackColor) << round;  // the opening switches the window's colour off
        EXPECT_TRUE(w->Runner1->pointerOn) << round;
        EXPECT_EQ(w->windowTitle(),
                  "Filter Sequencer  - EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION");
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(sink.sent.empty());  // building sends nothing
        // The QPointer turns null when the window is destroyed. The raw pointer w stays usable
        // after close, because the destruction waits for processDeletes.
        QPointer<FilterSequencerWindow> old = w;
        w->close();
        EXPECT_FALSE(w->Runner1->driven()) << round;
        EXPECT_EQ(FilterSequencerWindow::existing(), nullptr) << round;  // gone at once for the accessor
        processDeletes();
        EXPECT_TRUE(old.isNull()) << round;
    }
}

TEST_F(FilterSequencerWindowTest, TheContentIsFixedAt760By178AndTheWindowIsCentredOverTheOneInFrontOnTheScreen) {
    // The room is held in an optional so that it can be replaced halfway: emplace ends the first
    // scope before it starts the second, and the two never nest.
    std::optional<ScreenPlace::ScopedRoom> room(std::in_place, QRect(0, 0, 1600, 1000));
    OtherWindow front;
    front.setGeometry(300, 200, 900, 600);
    bringToFront(&front);
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->content()->size(), QSize(760, 178));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // Within the frame's few pixels, which are not known before it shows.
    EXPECT_LE((w->frameGeometry().center() - front.frameGeometry().center()).manhattanLength(), 4);
    // Where no control stands the surface shows, not the window's own colour.
    const QImage shot = w->content()->grab().toImage();
    // The point (700, 5) is free of controls: the group caption ends at x 617, the BAR 2 label at
    // 603, and the frame line there runs at y 17.
    EXPECT_NE(shot.pixelColor(700, 5), w->BackColor);
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("seqflt-created.png"));

    // Centred over a window in front by the screen's edge, it would hang over
    // the edge: it is moved onto the screen.
    w->close();
    processDeletes();
    const QRect small(0, 0, 1024, 600);
    room.emplace(small);
    OtherWindow byTheEdge;
    // This window's centre is near (950, 550). A window 760 wide centred there would reach x 1330,
    // and one at least 178 high would reach y 639, both beyond the 1024 by 600 room.
    byTheEdge.setGeometry(900, 520, 100, 60);
    bringToFront(&byTheEdge);
    w = FilterSequencerWindow::get();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(small.contains(w->frameGeometry()));
    // The window is moved no further than needed: its bottom right corner lands on that of the
    // room.
    EXPECT_EQ(w->frameGeometry().bottomRight(), small.bottomRight());
}

// Over each bar the group caption, the bar's name and the step numbers keep
// rows of their own, and the numbers end above the step lights: no text
// covers another.
TEST_F(FilterSequencerWindowTest, TheCaptionTheBarNamesAndTheStepNumbersDoNotOverlap) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    w->show();
    QApplication::processEvents();
    const QImage shot = w->content()->grab().toImage();
    // The first and last row in which a colour shows within the columns of
    // a bar's name.
    auto rowsOf = [&](QRect name, const std::function<bool(QColor)>& is) {
        // The search starts with an empty range, first at the image height and last at -1. A
        // colour that is not found leaves last at -1, which the ASSERT_GE checks below catch
        // before any rows are compared.
        std::pair<int, int> rows{shot.height(), -1};
        // The search stops at row 45, where the bar editor begins, so that its drawing is not
        // taken for text.
        for (int y = 0; y < 45; ++y)
            for (int x = name.left(); x <= name.right(); ++x)
                if (is(shot.pixelColor(x, y))) {
                    rows.first = std::min(rows.first, y);
                    rows.second = std::max(rows.second, y);
                }
        return rows;
    };
    // Ranges are used because smoothing blends the edges of letters with the backdrop. The three
    // tests exclude one another: the caption needs blue below 140 where the number needs it above
    // 160, and the name needs red below 110 where both others need more than 140.
    auto caption = [](QColor c) { return c.red() > 140 && c.green() > 180 && c.blue() < 140; };  // yellow-green
    auto name = [](QColor c) { return c.red() < 110 && c.green() > 160 && c.blue() > 160; };     // cyan
    auto number = [](QColor c) { return c.red() > 160 && c.green() > 160 && c.blue() > 160; };   // white
    for (int bar : {0, 1}) {
        SCOPED_TRACE(w->ParL[bar]->text().toStdString());
        const QRect place = w->ParL[bar]->geometry();
        const auto captionRows = rowsOf(place, caption), nameRows = rowsOf(place, name),
                   numberRows = rowsOf(place, number);
        ASSERT_GE(captionRows.second, 0);
        ASSERT_GE(nameRows.second, 0);
        ASSERT_GE(numberRows.second, 0);
        EXPECT_LT(captionRows.second, nameRows.first);
        EXPECT_LT(nameRows.second, numberRows.first);
        // Gen[16 * bar] is the first light of the bar: Gen[0] for BAR 1 and Gen[16] for BAR 2.
        EXPECT_LT(numberRows.second, w->Gen[16 * bar]->y());
    }
    // The numbers' place covers no light, so that every press on one reaches it.
    EXPECT_LE(w->StepNo[0]->geometry().bottom(), w->Gen[0]->y() - 1);
}

TEST_F(FilterSequencerWindowTest, EveryControlIsFoundByNameAndIndexWithItsClass) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    // kSingle is the index reported for a control that belongs to no array.
    constexpr int S = WindowControls::kSingle;
    struct Array {
        const char* name;
        // The whole set is compared, so a missing index and an extra one both fail. Indices may
        // have gaps: ParL has 0 to 3 and then 37.
        std::set<int> indices;
        const char* cls;
    };
    std::set<int> steps;
    for (int i = 0; i < 32; ++i) steps.insert(i);
    const Array arrays[] = {
        {"ParL", {0, 1, 2, 3, 37}, "FilterSequencerControls::ParL"},
        {"BarLab", {0}, "FilterSequencerControls::BarLab"},
        {"ParGrp", {0}, "FilterSequencerControls::ParGrp"},
        {"Gen", steps, "FilterSequencerControls::Gen"},
        {"StepNo", {0, 1}, "FilterSequencerControls::StepNo"},
        {"Rectangle1", {S}, "RectShape"},
        {"RHSV", {S}, "RectShape"},
        {"Rectangle2", {S}, "RectShape"},
        {"RVSV", {S}, "RectShape"},
        {"PopMenuPar", {S}, "QMenu"},
        {"PushButton1", {S}, "QPushButton"},
        {"SFC", {S}, "FilterBarEditor"},
        {"LineM", {S}, "LineShape"},
        {"StatV", {S}, "StaticText"},
        {"Runner1", {S}, "StepPointer"},
        {"CheckBox1", {S}, "QCheckBox"},
    };
    for (const Array& a : arrays) {
        std::set<int> found;
        // Only direct children of the content count, so that an object of the same name inside
        // another control is not mistaken for one of these.
        for (QObject* o : w->content()->findChildren<QObject*>(a.name, Qt::FindDirectChildrenOnly)) {
            found.insert(WindowControls::indexOf(o));
            // The meta-object names the object's own class, so a control that merely derives from
            // the expected class would fail here.
            EXPECT_STREQ(o->metaObject()->className(), a.cls) << a.name;
        }
        EXPECT_EQ(found, a.indices) << a.name;
    }
    for (const char* line : {"Line6", "Line8", "Line9", "Line10", "Line11", "Line12", "Line13", "Line14", "Line15",
                             "Line16"})
        EXPECT_NE(findControl<LineShape>(w, line), nullptr) << line;
    // The numbering of the lines skips 7, and looking up a name that does not exist gives nullptr.
    EXPECT_EQ(findControl(w, "Line7"), nullptr);
    // The members are the controls found by name.
    EXPECT_EQ(findControlMember(w, "Gen", 17), w->Gen[17]);
    EXPECT_EQ(findControlMember(w, "ParL", 37), w->ParL[37]);
    EXPECT_EQ(findControl(w, "Runner1"), w->Runner1);
    EXPECT_EQ(findControl(w, "SFC"), w->SFC);
}

TEST_F(FilterSequencerWindowTest, TheControlsStartWhereAndAsTheLayoutPutsThem) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    struct Text {
        StaticText* t;
        QRect place;
        const char* text;
        QColor colour;
        int pixels;
        bool centred;
    };
    const QColor white(0xFF, 0xFF, 0xFF), cyan(0x00, 0xFF, 0xFF);
    const Text texts[] = {
        {w->ParL[0], {231, 11, 41, 13}, "BAR 1", cyan, 12, true},
        {w->BarLab[0], {11, 69, 56, 15}, "Edit", QColor(0xFF, 0xFF, 0x66), 12, true},
        {w->ParL[1], {562, 11, 41, 13}, "BAR 2", cyan, 12, true},
        {w->ParL[2], {51, 152, 28, 13}, "Level", white, 12, false},
        {w->ParGrp[0], {28, -2, 589, 20},
         "Filter Sequence  -EDITING  NOT IMPLEMENTED IN THE CURRENT KUVO CUBE OS VERSION", QColor(0xCC, 0xFF, 0x66),
         15, false},
        {w->ParL[3], {5, 15, 77, 30}, "Envelope Generator->", white, 12, false},
        {w->StatV, {51, 131, 36, 12}, "0,0", QColor(0x00, 0xFF, 0x00), 11, true},
        {w->ParL[37], {28, 47, 48, 15}, "Pointer", white, 10, false},
    };
    for (const Text& t : texts) {
        EXPECT_EQ(t.t->geometry(), t.place) << t.text;
        EXPECT_EQ(t.t->text(), t.text);
        EXPECT_EQ(t.t->palette().color(QPalette::WindowText), t.colour) << t.text;
        EXPECT_EQ(t.t->font().pixelSize(), t.pixels) << t.text;
        // Only the horizontal centring bit is tested; the vertical alignment is left open.
        EXPECT_EQ(bool(t.t->alignment() & Qt::AlignHCenter), t.centred) << t.text;
    }
    EXPECT_TRUE(w->ParGrp[0]->font().bold());
    EXPECT_TRUE(w->ParL[3]->wordWrap());
    EXPECT_EQ(w->ParL[37]->toolTip(), "Running pointer");
    EXPECT_TRUE(w->StatV->isHidden());

    const QString numbers = w->StepNo[0]->text();
    // The length together with the beginning and the end pins down the text's spacing, which is
    // what puts each number over its step.
    EXPECT_EQ(numbers.size(), 87);
    EXPECT_TRUE(numbers.startsWith("1       2      3     4"));
    EXPECT_TRUE(numbers.endsWith("15  16  "));
    EXPECT_EQ(w->StepNo[1]->text(), numbers);
    EXPECT_EQ(w->StepNo[0]->geometry(), QRect(94, 22, 312, 9));
    EXPECT_EQ(w->StepNo[1]->geometry(), QRect(424, 22, 312, 9));
    EXPECT_EQ(w->StepNo[1]->font().pixelSize(), 9);

    for (int i = 0; i < 32; ++i) {
        // The strip starts at window x 88 and a light at its dot's x plus 84, so a light begins 4
        // pixels left of its dot. For step 0 the light covers 90 to 101 and the dot 94 and 95.
        EXPECT_EQ(w->Gen[i]->geometry(), QRect(kDots[std::size_t(i)] + 84, 31, 12, 10)) << i;
        EXPECT_EQ(w->Gen[i]->backdrop(), Pictures::IledG0()) << i;
        // A light that took the focus on a press would draw the keys away from where they were.
        EXPECT_EQ(w->Gen[i]->focusPolicy(), Qt::NoFocus);
    }

    struct Shape {
        RectShape* r;
        QRect place;
        QColor fill;
    };
    const Shape shapes[] = {
        {w->Rectangle1, {93, 170, 643, 7}, QColor(0x99, 0x66, 0x33)},
        {w->RHSV, {94, 170, 8, 6}, QColor(0xFF, 0xFF, 0x00)},
        {w->Rectangle2, {749, 46, 7, 106}, QColor(0x99, 0x66, 0x33)},
        {w->RVSV, {749, 145, 7, 7}, QColor(0xFF, 0xFF, 0x00)},
    };
    for (const Shape& s : shapes) {
        EXPECT_EQ(s.r->geometry(), s.place) << s.r->objectName().toStdString();
        EXPECT_EQ(s.r->fillColour(), s.fill);
        EXPECT_EQ(s.r->borderColour(), QColor(Qt::black));
        EXPECT_EQ(s.r->borderWidth(), 1);
    }

    struct Line {
        LineShape* l;
        QPoint from, to;
    };
    const Line lines[] = {
        {w->Line6, {412, 17}, {412, 166}},   {w->Line8, {609, 17}, {747, 17}},  {w->Line9, {417, 17}, {417, 166}},
        {w->Line10, {417, 17}, {556, 17}},   {w->Line11, {747, 17}, {747, 166}}, {w->Line12, {83, 17}, {83, 166}},
        {w->Line13, {84, 17}, {221, 17}},    {w->Line14, {276, 17}, {412, 17}}, {w->Line15, {83, 168}, {412, 168}},
        {w->Line16, {417, 168}, {747, 168}},
    };
    for (const Line& l : lines) {
        EXPECT_EQ(l.l->from(), l.from) << l.l->objectName().toStdString();
        EXPECT_EQ(l.l->to(), l.to) << l.l->objectName().toStdString();
        EXPECT_EQ(l.l->colour(), QColor(0x00, 0xFF, 0xFF));
        EXPECT_FALSE(l.l->isHidden());
    }
    EXPECT_EQ(w->LineM->from(), QPoint(28, 101));
    EXPECT_EQ(w->LineM->to(), QPoint(196, 95));
    EXPECT_EQ(w->LineM->colour(), QColor(0xFF, 0x80, 0x00));
    EXPECT_TRUE(w->LineM->isHidden());

    EXPECT_EQ(w->SFC->geometry(), QRect(88, 45, 659, 122));
    EXPECT_EQ(w->SFC->Mode, 0);
    EXPECT_FALSE(w->SFC->EraseBackground);
    EXPECT_EQ(w->SFC->focusPolicy(), Qt::NoFocus);
    // The strip covers rows 42 to 45 and the editor starts at row 45, so the two share one row.
    // The stacking order and the repaint tests further down depend on this overlap.
    EXPECT_EQ(w->Runner1->geometry(), QRect(88, 42, 659, 4));
    EXPECT_FALSE(w->Runner1->isHidden());
    EXPECT_EQ(w->PushButton1->text(), "Close");
    EXPECT_EQ(w->PushButton1->geometry(), QRect(11, 101, 56, 18));
    // Although it is the default button, a Return typed into the window goes to the key control
    // and does not press it, as APressOnAButtonLeavesTheKeysWithTheKeyControl checks.
    EXPECT_TRUE(w->PushButton1->isDefault());
    EXPECT_EQ(w->CheckBox1->geometry(), QRect(5, 46, 16, 16));
    // The box starts checked to match the pointer's switch, which is on in a window built anew.
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_TRUE(w->CheckBox1->text().isEmpty());
    // The window's properties start at 0.
    EXPECT_EQ(w->rotateStep, 0);
    EXPECT_EQ(w->levelsAtRotatePress, (std::array<int32_t, 32>{}));
    EXPECT_EQ(w->offsetLevel, 0);
    EXPECT_EQ(w->offsetAtPress, 0);
    EXPECT_EQ(w->lastSliderPosition, 0);
    EXPECT_FALSE(w->drumPointerWasOn);
}

TEST_F(FilterSequencerWindowTest, LaterControlsLieAboveEarlierOnes) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    // Qt keeps sibling widgets in stacking order, so a higher position in this list means being
    // drawn later and lying on top.
    const QObjectList order = w->content()->children();
    auto above = [&](QObject* upper, QObject* lower) { return order.indexOf(upper) > order.indexOf(lower); };
    EXPECT_TRUE(above(w->BarLab[0], w->ParL[0]));
    EXPECT_TRUE(above(w->Gen[0], w->ParL[3]));
    EXPECT_TRUE(above(w->StepNo[1], w->RHSV));
    EXPECT_TRUE(above(w->RHSV, w->Rectangle1));
    EXPECT_TRUE(above(w->SFC, w->Line16));
    EXPECT_TRUE(above(w->Runner1, w->SFC));  // the strip overlaps the editor's top row
    EXPECT_TRUE(above(w->ParL[37], w->CheckBox1));
    // The point lies in the row shared by strip and editor. childAt passes over widgets that are
    // transparent to the mouse, so it finds the editor although the strip is on top.
    EXPECT_EQ(w->content()->childAt(QPoint(300, 45)), w->SFC);  // the strip takes no mouse input
}

TEST_F(FilterSequencerWindowTest, APressOnAKnobReachesItsTrackAndItsDragFollows) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Knob and track are siblings with the knob on top, so a press on the knob reaches the track
    // only if it is passed on, with its position converted to the track's coordinates.
    for (auto [knob, track] : {std::pair{w->RHSV, w->Rectangle1}, std::pair{w->RVSV, w->Rectangle2}}) {
        std::vector<std::string> seen;
        track->MouseDown = [&](int x, int y) {
            seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            // Returning true keeps the press, and the drags that follow depend on it.
            return true;
        };
        track->MouseDrag = [&](int x, int y) { seen.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
        QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(2, 3));
        QTest::mouseMove(knob, QPoint(4, 3));
        QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(4, 3));
        // The knob's offset within its track. RHSV sits at (1, 0), so a press at (2, 3) arrives as
        // "down 3,3" and the move as "drag 5,3"; RVSV sits at (0, 99), which gives "down 2,102"
        // and "drag 4,102".
        const QPoint d = knob->pos() - track->pos();
        const std::vector<std::string> want = {
            "down " + std::to_string(2 + d.x()) + "," + std::to_string(3 + d.y()),
            "drag " + std::to_string(4 + d.x()) + "," + std::to_string(3 + d.y())};
        EXPECT_EQ(seen, want) << knob->objectName().toStdString();
        // A press the track does not keep gets no drag.
        seen.clear();
        track->MouseDown = [&](int, int) {
            seen.push_back("down");
            return false;
        };
        QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseMove(knob, QPoint(3, 2));
        QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(3, 2));
        EXPECT_EQ(seen, std::vector<std::string>{"down"});
        EXPECT_EQ(knob->cursor().shape(), Pictures::resizeCursor().shape());
    }
}

// ---- Closing, hiding, keys ----

TEST_F(FilterSequencerWindowTest, EscapeClosesTheWindowWithoutReachingTheKeyControl) {
    FilterSequencerWindow* first = FilterSequencerWindow::get();
    bringToFront(first);
    first->RHSV->move(250, 170);  // the knobs away from their start places
    first->RVSV->move(749, 60);
    first->rotateStep = 7;
    first->lastSliderPosition = 7;
    QPointer<FilterSequencerWindow> old = first;
    // Escape is sent to the focus widget, so this also checks that a focused control does not keep
    // the key from closing the window.
    QTest::keyClick(keyTarget(first), Qt::Key_Escape);
    EXPECT_TRUE(keysHandedOn().empty());
    // The window has been closed but not yet destroyed, so first can still be read here; after
    // processDeletes it must not be used.
    EXPECT_FALSE(first->Runner1->driven());
    processDeletes();
    EXPECT_TRUE(old.isNull());

    FilterSequencerWindow* fresh = FilterSequencerWindow::get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Runner1->driven());
    // The start positions and zeros return because this is a new object; closing keeps nothing of
    // the old one's state.
    EXPECT_EQ(fresh->RHSV->pos(), QPoint(94, 170));
    EXPECT_EQ(fresh->RVSV->pos(), QPoint(749, 145));
    EXPECT_EQ(fresh->rotateStep, 0);
    EXPECT_EQ(fresh->lastSliderPosition, 0);
}

TEST_F(FilterSequencerWindowTest, CloseOnlyHidesTheWindowWithItsState) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    bringToFront(w);
    w->RHSV->move(250, 170);
    w->offsetLevel = 40;
    // The Close button only hides the window, unlike Escape or the close box, which destroy it.
    // The strip therefore stays driven, the accessor returns the same object, and the moved knob
    // and the level keep their values.
    w->PushButton1->click();
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(w->Runner1->driven());
    EXPECT_EQ(FilterSequencerWindow::get(), w);
    EXPECT_EQ(w->RHSV->pos(), QPoint(250, 170));
    EXPECT_EQ(w->offsetLevel, 40);
    EXPECT_TRUE(keysHandedOn().empty());
}

TEST_F(FilterSequencerWindowTest, EveryOtherKeyReachesTheKeyControlOnceWhicheverControlHasTheFocus) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    bringToFront(w);
    // The nullptr entry stands for the case in which no control has the focus and the window
    // itself receives the keys.
    for (QWidget* focus : std::initializer_list<QWidget*>{w->PushButton1, w->CheckBox1, nullptr}) {
        if (focus) {
            focus->setFocus();
            ASSERT_EQ(w->focusWidget(), focus);
        } else {
            if (QWidget* f = w->focusWidget()) f->clearFocus();
        }
        QWidget* target = focus ? focus : static_cast<QWidget*>(w);
        keysHandedOn().clear();
        QTest::keyClick(target, Qt::Key_S);
        QTest::keyClick(target, Qt::Key_U);
        QTest::keyClick(target, Qt::Key_Up);
        QTest::keyClick(target, Qt::Key_Shift);
        // Four keys are typed but three are expected: Shift alone hands nothing on, and the Up key
        // arrives as the character 0x1E. A key passed on by both the control and the window would
        // show up twice.
        const std::vector<std::string> want = {"s", "u", "\x1E"};
        EXPECT_EQ(keysHandedOn(), want) << (focus ? focus->objectName().toStdString() : "window");
        EXPECT_TRUE(w->isVisible());
    }
}

// A click on a button leaves the keys where they were: Space and Return typed
// after it reach the key control and neither close the window nor switch
// the pointer.
TEST_F(FilterSequencerWindowTest, APressOnAButtonLeavesTheKeysWithTheKeyControl) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    bringToFront(w);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{w->PushButton1, w->CheckBox1}) {
        SCOPED_TRACE(b->objectName().toStdString());
        if (QWidget* f = w->focusWidget()) f->clearFocus();
        // The spy is set before the press, so the count of 0 below covers the press that slides
        // off as well as the two keys.
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        controlstest::pressAndSlideOff(b);
        EXPECT_FALSE(b->hasFocus());
        keysHandedOn().clear();
        // The keys go to the window's QWindow, not to a chosen widget, so Qt itself decides who
        // gets them, as with real typing. A button that had taken the focus would be pressed by
        // Space.
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        QTest::keyClick(w->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(keysHandedOn(), (std::vector<std::string>{" ", "\r"}));
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_TRUE(w->CheckBox1->isChecked());
}

TEST_F(FilterSequencerWindowTest, AtQuitTheWindowClosesAndNoneIsBuiltAgain) {
    QPointer<FilterSequencerWindow> w = FilterSequencerWindow::get();  // hidden, and closed all the same
    // This closes hidden windows too, and from then on get returns nullptr, so that nothing brings
    // a window back during the quit.
    App::closeAllAndQuit();
    EXPECT_FALSE(w->Runner1->driven());
    processDeletes();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(FilterSequencerWindow::get(), nullptr);
    // The view object is separate from the window and outlives it; once the window has closed it
    // must have no strip left to drive.
    EXPECT_FALSE(FilterStepPointerView::get()->driven());
    // The quitting flag is shared by the whole program. Left set, it would keep get from building
    // a window in later tests.
    App::setQuitting(false);
}

TEST_F(FilterSequencerWindowTest, TheMainWindowsFilterSequenceShowsTheWindowBuildingItWhenAbsent) {
    struct BareMain : MainWindow {};
    BareMain main;
    main.EditFilterSequence_Action();
    FilterSequencerWindow* w = FilterSequencerWindow::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Runner1->driven());
    w->PushButton1->click();
    // The second call must find the window that Close has hidden and show it again instead of
    // building another.
    main.EditFilterSequence_Action();
    EXPECT_EQ(FilterSequencerWindow::existing(), w);  // the hidden one, shown again
    EXPECT_TRUE(w->isVisible());
}

// ---- Menu bar ----

// File dialogs that only count how often they were asked.
struct CountingDialogs : Files::FileDialogs {
    // One count serves all three questions, and each is answered as if the user had cancelled, so
    // an item that does ask is noticed but gets no file to work on.
    int asked = 0;
    std::optional<std::string> askOpen(const std::string&, const std::string&, const std::string&) override {
        ++asked;
        return std::nullopt;
    }
    std::optional<std::string> askSave(const std::string&, const std::string&, const std::string&) override {
        ++asked;
        return std::nullopt;
    }
    bool confirmReplace(const std::string&) override {
        ++asked;
        return false;
    }
};

// Every item of a bar that is neither a menu nor a separator.
std::vector<QAction*> itemsOf(QMenuBar* bar) {
    std::vector<QAction*> items;
    // The walker calls itself for submenus, which is why it is a named std::function captured by
    // reference and not a plain auto lambda.
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            // A submenu is entered where it stands, so items come out in menu order; comparing two
            // bars index by index relies on that.
            if (QMenu* m = a->menu())
                walk(m->actions());
            else if (!a->isSeparator())
                items.push_back(a);
        }
    };
    walk(bar->actions());
    return items;
}

TEST_F(FilterSequencerWindowTest, TheWindowHasItsOwnMainMenuBar) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    auto* bar = qobject_cast<MainMenuBar*>(w->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, w->mainMenuBar());
    // This second bar has no window, so the unique_ptr owns it and frees it at the end of the
    // test.
    std::unique_ptr<MainMenuBar> another(MainMenuBar::make());
    EXPECT_NE(bar, another.get());
    // The main window's items, texts and shortcuts, every item enabled.
    const std::vector<QAction*> mine = itemsOf(bar), theirs = itemsOf(another.get());
    // The sizes must match before the loop, because it uses the index of one list in the other.
    ASSERT_EQ(mine.size(), theirs.size());
    for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(mine[i]->objectName(), theirs[i]->objectName());
        EXPECT_EQ(mine[i]->text(), theirs[i]->text());
        EXPECT_EQ(mine[i]->shortcut(), theirs[i]->shortcut());
        EXPECT_TRUE(mine[i]->isEnabled()) << mine[i]->objectName().toStdString();
    }
    EXPECT_EQ(w->menuItem("FileSaveUserDataAs")->text(), "Save User Data As");
    EXPECT_EQ(w->menuItem("NoSuchItem"), nullptr);
    // The content keeps its size below the bar.
    EXPECT_EQ(w->content()->size(), QSize(760, 178));
    EXPECT_GE(w->content()->y(), w->menuBar()->height());
}

TEST_F(FilterSequencerWindowTest, EveryItemButQuitDoesNothingAndQuitQuits) {
    CountingDialogs dialogs;
    Files::FileDialogs::set(&dialogs);
    int quits = 0;
    // Quitting is replaced by a counter, so that triggering Quit leaves the test program running.
    App::quitProgram = [&] { ++quits; };
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    bringToFront(w);
    // The number of top-level windows is noted first, so that an item that opens a window or
    // dialog changes the count.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    for (QAction* item : itemsOf(w->menuBar())) {
        // Quit is left out of the loop and tried on its own afterwards, so that the count of quits
        // must still be 0 after all the others.
        if (item->objectName() == "FileQuit") continue;
        item->trigger();
        EXPECT_EQ(dialogs.asked, 0) << item->objectName().toStdString();
        EXPECT_TRUE(sink.sent.empty()) << item->objectName().toStdString();
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore.size()) << item->objectName().toStdString();
        EXPECT_TRUE(w->isVisible()) << item->objectName().toStdString();
    }
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(ComputerKeys::keysDisabled());
    // This tries the shortcut's way in as well, since a key combination can reach an action
    // without its menu item being triggered directly.
    QTest::keyClick(keyTarget(w), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_EQ(quits, 0);

    w->menuItem("FileQuit")->trigger();
    EXPECT_EQ(quits, 1);
    QTest::keyClick(keyTarget(w), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 2);
    // The dialogs object is local to this test, so the global pointer to it must be cleared before
    // it goes out of scope.
    Files::FileDialogs::set(nullptr);
}

// ---- Switching the two pointers ----

enum class Leave { OtherWindow, Hidden, Closed };

// One way for a sequencer window to come to the front and leave it again, with or without the
// other window existing beforehand.
struct SwitchCase {
    const char* name;
    Front front;
    bool otherExists;  // the other sequencer window was built before
    Leave leave;
};

// Runs the switching test once for each SwitchCase, in both directions between the two windows.
class PointerSwitch : public FilterSequencerWindowTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(PointerSwitch, TheFrontWindowStopsTheOthersPointerAndItsLeavingGivesTheSwitchBack) {
    const SwitchCase& c = GetParam();
    // The switch the other pointer had before: off for one run, to see that
    // it comes back as it was, not just on.
    const bool fresh = freshSwitch(c.front);
    for (bool before : {true, false}) {
        clearWindows();
        // The other pointer's switch must be set before the front window is activated, because
        // activation saves the value and turns the switch off. With otherExists false nothing is
        // set here and both rounds expect the fresh value.
        if (c.otherExists) {
            if (c.front == Front::Filter)
                DrumBeatWindow::get()->RunnerS->pointerOn = before;
            else
                FilterSequencerWindow::get()->Runner1->pointerOn = before;
        }
        // The cast gives both branches the type QWidget*; the conditional operator finds no common
        // type for two unrelated window classes.
        QWidget* front = c.front == Front::Filter ? static_cast<QWidget*>(FilterSequencerWindow::get()) : DrumBeatWindow::get();
        QPointer<QWidget> frontAlive = front;
        bringToFront(front);
        // The other window now exists (built hidden when it did not) and its
        // pointer is off.
        if (c.front == Front::Filter) {
            ASSERT_NE(DrumBeatWindow::existing(), nullptr);
            EXPECT_TRUE(DrumBeatWindow::existing()->isHidden());
            EXPECT_TRUE(DrumBeatWindow::existing()->RunnerS->driven());
            EXPECT_FALSE(DrumBeatWindow::existing()->RunnerS->pointerOn) << c.name;
        } else {
            ASSERT_NE(FilterSequencerWindow::existing(), nullptr);
            EXPECT_TRUE(FilterSequencerWindow::existing()->isHidden());
            EXPECT_TRUE(FilterSequencerWindow::existing()->Runner1->driven());
            EXPECT_FALSE(FilterSequencerWindow::existing()->Runner1->pointerOn) << c.name;
        }
        // The value that has to come back. With the other window there and before false it is
        // false, so code that simply switched the pointer on again would fail in the second round.
        const bool saved = c.otherExists ? before : fresh;

        OtherWindow other;
        switch (c.leave) {
        case Leave::OtherWindow: bringToFront(&other); break;
        // Hiding or closing the front window counts as leaving it, even though no other window of
        // the test is activated.
        case Leave::Hidden: front->hide(); break;
        case Leave::Closed: front->close(); break;
        }
        // Events still queued from the change of activation are handled before the switch is read.
        QApplication::processEvents();
        const bool now = c.front == Front::Filter ? DrumBeatWindow::existing()->RunnerS->pointerOn
                                                  : FilterSequencerWindow::existing()->Runner1->pointerOn;
        EXPECT_EQ(now, saved) << c.name << " before " << before;
        processDeletes();
    }
}

// The cases are named by index because their descriptions contain spaces and commas, which
// GoogleTest does not allow in test names; the description appears in the failure messages
// instead.
INSTANTIATE_TEST_SUITE_P(
    BothWindows, PointerSwitch,
    ::testing::Values(SwitchCase{"filter in front, drum window there, another window", Front::Filter, true,
                                 Leave::OtherWindow},
                      SwitchCase{"filter in front, drum window built, another window", Front::Filter, false,
                                 Leave::OtherWindow},
                      SwitchCase{"filter in front, hidden by Close", Front::Filter, true, Leave::Hidden},
                      SwitchCase{"filter in front, closed", Front::Filter, true, Leave::Closed},
                      SwitchCase{"drum in front, filter window there, another window", Front::Drum, true,
                                 Leave::OtherWindow},
                      SwitchCase{"drum in front, filter window built, another window", Front::Drum, false,
                                 Leave::OtherWindow},
                      SwitchCase{"drum in front, hidden", Front::Drum, true, Leave::Hidden},
                      SwitchCase{"drum in front, close box hides it", Front::Drum, true, Leave::Closed}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(FilterSequencerWindowTest, AFilterWindowClosedWhileTheDrumWindowIsInFrontIsBuiltAgainToTakeItsSwitchBack) {
    DrumBeatWindow* drum = DrumBeatWindow::get();
    bringToFront(drum);
    FilterSequencerWindow* filter = FilterSequencerWindow::existing();
    ASSERT_NE(filter, nullptr);
    // The filter window is closed while its switch is held off by the drum window, so the object
    // whose switch was saved is gone by the time the value is given back.
    filter->close();
    processDeletes();
    EXPECT_EQ(FilterSequencerWindow::existing(), nullptr);
    OtherWindow other;
    bringToFront(&other);
    ASSERT_NE(FilterSequencerWindow::existing(), nullptr);  // built hidden by the drum window's leaving
    EXPECT_TRUE(FilterSequencerWindow::existing()->isHidden());
    EXPECT_TRUE(FilterSequencerWindow::existing()->Runner1->pointerOn);
}

TEST_F(FilterSequencerWindowTest, TheBoxStillShowsItsOldStateAfterTheDrumWindowStoppedThePointerAndAClickSetsTheSwitch) {
    DrumBeatWindow* drum = DrumBeatWindow::get();
    bringToFront(drum);
    FilterSequencerWindow* w = FilterSequencerWindow::existing();
    EXPECT_FALSE(w->Runner1->pointerOn);
    EXPECT_TRUE(w->CheckBox1->isChecked());
    // This click unchecks the box and sets the switch to off, which it already was, so only the
    // box changes. The second click checks it again and turns the pointer on.
    w->CheckBox1->click();
    EXPECT_FALSE(w->Runner1->pointerOn);
    w->CheckBox1->click();
    EXPECT_TRUE(w->Runner1->pointerOn);
}

// ---- The pointer under the MIDI clock ----

class FilterPointer : public FilterSequencerWindowTest {
protected:
    // Adds what the clock needs to move a pointer. The order matters only towards the base class,
    // whose SetUp has to come first because it clears the windows and starts the protocol fixture.
    void SetUp() override {
        FilterSequencerWindowTest::SetUp();
        MidiInput::enablePointers();
        MidiInput::setClockSensing(true);
    }
};

TEST_F(FilterPointer, StepZeroPutsStep31BackToUnlitAndLightsStepZero) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    StepPointer* r = w->Runner1;
    // The strip must be blank first, or the unlit dot at step 31 could be a leftover and not the
    // work of the first clock.
    ASSERT_TRUE(stripBlank(r));
    clocks(1);  // step 0
    // Step 31 comes before step 0 on the ring of 32, so it is drawn unlit even though it was never
    // lit in this test.
    for (int x : {643, 644}) EXPECT_EQ(dotAt(r, x), kUnlit) << x;
    // A dot is 2 pixels wide and 4 high, starting at its place. Step 0 thus fills columns 6 and 7,
    // and columns 5 and 8 stay transparent.
    for (int x : {6, 7}) EXPECT_EQ(dotAt(r, x), kLit) << x;
    EXPECT_EQ(r->surface().pixelColor(6, 3), kLit);  // 2 x 4
    EXPECT_EQ(r->surface().pixelColor(8, 2).alpha(), 0);
    EXPECT_EQ(r->surface().pixelColor(5, 2).alpha(), 0);
    EXPECT_EQ(dotAt(r, 26).alpha(), 0);
    // Clocks 1 to 6 belong to step 0 and the seventh is the first of step 1: (7 - 1) / 6 = 1.
    clocks(6);  // step 1 after six clocks of step 0
    EXPECT_EQ(dotAt(r, 6), kUnlit);
    EXPECT_EQ(dotAt(r, 26), kLit);
}

TEST_F(FilterPointer, ItMovesWhileTheDrumMachineIsStoppedAndNotWithItsSwitchOff) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    StepPointer* r = w->Runner1;
    DrumTransport::setRunning(false);
    bringClockCountTo(6 * 9);  // step 9
    clocks(1);
    EXPECT_EQ(dotAt(r, kDots[9]), kLit);
    EXPECT_EQ(dotAt(r, kDots[8]), kUnlit);
    w->CheckBox1->click();  // switch off
    EXPECT_FALSE(w->Runner1->pointerOn);
    // Six more clocks would move the pointer on to step 10. With the switch off, neither the new
    // dot is drawn nor the old one put back to unlit.
    clocks(6);
    EXPECT_EQ(dotAt(r, kDots[10]).alpha(), 0);
    EXPECT_EQ(dotAt(r, kDots[9]), kLit);  // the last lit dot stays lit
}

TEST_F(FilterPointer, AClockWhileTheDrumWindowIsInFrontDrawsNothingAndTheNextAfterItDoes) {
    DrumBeatWindow* drum = DrumBeatWindow::get();
    bringToFront(drum);
    StepPointer* r = FilterSequencerWindow::existing()->Runner1;
    // Seven clocks reach step 1, so both the first dot and a move would have been drawn if the
    // drum window had not switched this pointer off.
    clocks(7);
    EXPECT_TRUE(stripBlank(r));
    OtherWindow other;
    bringToFront(&other);
    // The count kept running while nothing was drawn: this is the eighth clock, and (8 - 1) / 6 =
    // 1, so the pointer appears at step 1 and not at step 0.
    clocks(1);  // step 1
    EXPECT_EQ(dotAt(r, kDots[1]), kLit);
}

TEST_F(FilterPointer, AStopHidesThePointerAndAStartShowsItAgain) {
    FilterSequencerWindow* w = FilterSequencerWindow::get();
    // 0xFC is the MIDI Stop message and 0xFA below is Start, which also sets the clock count back
    // to 0.
    MidiInput::receiveChunk(std::string(1, '\xFC'));
    EXPECT_TRUE(w->Runner1->isHidden());
    MidiInput::receiveChunk(std::string(1, '\xFA'));
    EXPECT_FALSE(w->Runner1->isHidden());
    EXPECT_EQ(MidiInput::clockCount(), 0);
}

TEST_F(FilterPointer, ClocksBuildNoWindowAndReachNoneAfterAClose) {
    // Clocks, a stop and a start arrive while no window exists, so the view has to cope without a
    // strip and must not build a window to get one.
    clocks(7);
    MidiInput::receiveChunk(std::string(1, '\xFC'));
    MidiInput::receiveChunk(std::string(1, '\xFA'));
    EXPECT_EQ(FilterSequencerWindow::existing(), nullptr);
    EXPECT_FALSE(FilterStepPointerView::get()->driven());

    QPointer<FilterSequencerWindow> w = FilterSequencerWindow::get();
    w->close();
    // Between close and destruction the strip still exists but is no longer driven; a clock
    // drawing on it would mean that the view still held its pointer.
    clocks(7);  // before the window is released
    EXPECT_TRUE(stripBlank(w->Runner1));
    processDeletes();
    ASSERT_TRUE(w.isNull());
    // No released strip is reached.
    clocks(7);
    MidiInput::receiveChunk(std::string(1, '\xFC'));
    EXPECT_EQ(FilterSequencerWindow::existing(), nullptr);
}


// Both sequencer windows shown with a third window in front, so that both
// pointers move, as on screen while the unit's drum machine runs.
class BothPointers : public FilterPointer {
protected:
    // The order matters: either sequencer window coming to the front turns the other's pointer
    // off. Bringing a third window forward last gives both switches back, and the two assertions
    // confirm it before a test relies on both strips moving.
    void SetUp() override {
        FilterPointer::SetUp();
        DrumTransport::setRunning(true);
        filter = FilterSequencerWindow::get();
        drum = DrumBeatWindow::get();
        filter->show();
        drum->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(filter));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(drum));
        bringToFront(&front);
        ASSERT_TRUE(filter->Runner1->pointerOn);
        ASSERT_TRUE(drum->RunnerS->pointerOn);
        QApplication::processEvents();
    }

    // The steps whose dot has the colour c on a strip.
    static std::vector<int> dotsOf(StepPointer* strip, const std::array<int32_t, 32>& places, int y, QColor c) {
        // All matching steps are collected, not just the first, so that comparing with a list of
        // one step catches a second lit dot as well as a missing one.
        std::vector<int> steps;
        for (int s = 0; s < 32; ++s)
            if (strip->surface().pixelColor(places[std::size_t(s)], y) == c) steps.push_back(s);
        return steps;
    }

    // These two are not owned here: the base fixture's TearDown deletes the windows through their
    // accessors. The third window is a member and goes with the fixture object, after TearDown.
    FilterSequencerWindow* filter = nullptr;
    DrumBeatWindow* drum = nullptr;
    OtherWindow front;
};

// The step each clock shows, over two rounds of 192 clocks and into a third:
// six clocks a step, one lit dot on each strip, the one before it unlit.
TEST_F(BothPointers, EachClockShowsItsStepOnBothStripsOverTwoRounds) {
    const QColor drumLit(0xFF, 0x00, 0x00);
    const QColor drumUnlit(0xC0, 0xC0, 0xC0);
    // The last clock is number 397, and 396 % 192 / 6 = 2, so the run ends at step 2 of the third
    // round after passing the wrap from step 31 to 0 twice.
    for (int n = 1; n <= 2 * 192 + 13; ++n) {
        clocks(1);
        // Seven is one more than the clocks in a step, so the paints fall one clock later within
        // the step each time and reach every position in it.
        if (n % 7 == 0) QApplication::processEvents();  // the platform's paints in between
        // Clocks count from 1 here and steps from 0: clock 1 gives 0, clock 7 gives 1, clock 192
        // gives 31, and clock 193 wraps to 0.
        const int step = (n - 1) % 192 / 6;
        // Adding 31 instead of subtracting 1 keeps the value from going negative: step 0 gives 31.
        const int before = (step + 31) % 32;
        // ASSERT is used because one wrong step would otherwise repeat as a failure for the
        // hundreds of clocks after it.
        ASSERT_EQ(dotsOf(filter->Runner1, filter->Runner1->places(), 2, kLit), std::vector<int>{step}) << "clock " << n;
        ASSERT_EQ(dotsOf(drum->RunnerS, drum->RunnerS->places(), 2, drumLit), std::vector<int>{step}) << "clock " << n;
        ASSERT_EQ(filter->Runner1->surface().pixelColor(kDots[std::size_t(before)], 2), kUnlit) << "clock " << n;
        ASSERT_EQ(drum->RunnerS->surface().pixelColor(drum->RunnerS->places()[std::size_t(before)], 2), drumUnlit)
            << "clock " << n;
    }
}

// What the paint events of every widget of the watched windows cover, in the
// coordinates of each window.
struct PaintLog : QObject {
    // The filter goes on each window and on the widgets it contains at this moment. A widget
    // created later is not watched, so the log is set up once the windows are complete.
    explicit PaintLog(std::initializer_list<QWidget*> windows) {
        for (QWidget* w : windows) {
            w->installEventFilter(this);
            for (QWidget* c : w->findChildren<QWidget*>()) c->installEventFilter(this);
        }
    }
    // Returning false lets each event go on to its widget, so the log observes the painting
    // without changing it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint) return false;
        auto* w = static_cast<QWidget*>(o);
        // A paint region is given in the widget's own coordinates. Moving it by the widget's place
        // in the window lets regions from different widgets be united and compared.
        painted[w->window()] += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(w->window(), QPoint()));
        widgets.insert(w);
        ++events;
        return false;
    }
    std::map<QWidget*, QRegion> painted;
    std::set<QWidget*> widgets;
    int events = 0;
};

// A rectangle of a control, in the coordinates of its window.
QRegion inWindow(QWidget* control, QRect r) {
    // The rectangle is first clipped to the control, since a widget's paint cannot reach beyond
    // its own edges.
    return QRegion(r.intersected(control->rect()).translated(control->mapTo(control->window(), QPoint())));
}

TEST_F(BothPointers, AClockThatKeepsTheStepRepaintsNothingAndOneThatMovesItOnlyTheDots) {
    clocks(1);  // step 0
    // Paints still waiting from the showing and the first step are delivered before the log
    // starts; otherwise they would be counted against the clocks below.
    QApplication::processEvents();
    int barRedraws = 0;
    QObject::connect(filter->SFC, &Canvas::Paint, filter, [&] { ++barRedraws; });
    PaintLog log({filter, drum});
    // Clocks 2 to 6 all belong to step 0, the last of them by (6 - 1) / 6 = 0, so no paint event
    // may arrive.
    for (int n = 2; n <= 6; ++n) {
        clocks(1);
        QApplication::processEvents();
        EXPECT_EQ(log.events, 0) << "clock " << n;
    }
    clocks(1);  // step 1
    QApplication::processEvents();
    // Moving from step 0 to 1 changes two dots on each strip, the old one to unlit and the new one
    // to lit. The dots are 2 by 4 pixels on the filter strip and 3 by 6 on the drum strip.
    const QRegion filterDots = inWindow(filter->Runner1, QRect(kDots[0], 0, 2, 4)) +
                               inWindow(filter->Runner1, QRect(kDots[1], 0, 2, 4));
    const QRegion drumDots = inWindow(drum->RunnerS, QRect(drum->RunnerS->places()[0], 0, 3, 6)) +
                             inWindow(drum->RunnerS, QRect(drum->RunnerS->places()[1], 0, 3, 6));
    EXPECT_GT(log.events, 0);
    // The regions must be equal, not just contained: a dot left unpainted fails as well as a
    // repaint around the dots.
    EXPECT_EQ(log.painted[filter], filterDots);
    EXPECT_EQ(log.painted[drum], drumDots);
    EXPECT_EQ(barRedraws, 0) << "the strip overlaps the bar editor's top row: the editor shows its kept bars";
}

// A step that moves paints the strips' two dots and nothing under the strips:
// not the windows' backdrops, not the step numbers, not the bar editor.
TEST_F(BothPointers, AStepThatMovesPaintsNothingUnderTheStrips) {
    clocks(1);  // step 0
    QApplication::processEvents();
    PaintLog log({filter, drum});
    clocks(6);  // step 1
    QApplication::processEvents();
    // Four events are two dots on each of two strips.
    EXPECT_EQ(log.events, 4);
    for (QWidget* w : log.widgets) {
        // The dots are painted by child widgets of the strip, so the parent of each widget that
        // painted must be one of the strips. A paint of a strip itself, or of anything below it,
        // would fail.
        const QWidget* strip = w->parentWidget();
        EXPECT_TRUE(strip == filter->Runner1 || strip == drum->RunnerS)
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " under "
            << (strip ? strip->objectName().toStdString() : "nothing");
    }
}

// What each window shows at the dot places: the dots the strip's surface
// holds, over what the window shows there without them; after a platform
// repaint of a strip, none of its dots until the next step.
TEST_F(BothPointers, TheWindowsShowTheStripsDotsAndNoneAfterAnErase) {
    struct Strip {
        StepPointer* strip;
        const std::array<int32_t, 32>& places;
    };
    const Strip strips[] = {{filter->Runner1, filter->Runner1->places()}, {drum->RunnerS, drum->RunnerS->places()}};
    // What the platform shows of a window (its backing store).
    auto shown = [](StepPointer* strip) {
        // This reads back what is already on the screen. QWidget::grab would render the widgets
        // afresh and could hide a dot that was drawn on the surface but never painted.
        return strip->screen()->grabWindow(strip->window()->winId()).toImage();
    };
    auto at = [](StepPointer* strip, int x) { return strip->mapTo(strip->window(), QPoint(x, 2)); };
    std::vector<QImage> plain;
    // These pictures are taken before the first clock, so they show what lies under the strips
    // with no dots on them.
    for (const Strip& s : strips) plain.push_back(shown(s.strip));
    auto check = [&](const char* when) {
        for (std::size_t i = 0; i < 2; ++i) {
            const QImage now = shown(strips[i].strip);
            for (int step = 0; step < 32; ++step) {
                const int x = strips[i].places[std::size_t(step)];
                const QColor drawn = strips[i].strip->surface().pixelColor(x, 2);
                const QPoint p = at(strips[i].strip, x);
                // Where the strip's surface is opaque the window must show that colour; elsewhere
                // it must show the same pixel as the picture taken without dots.
                const QColor want = drawn.alpha() == 255 ? drawn : plain[i].pixelColor(p);
                EXPECT_EQ(now.pixelColor(p), want) << when << ", strip " << i << ", step " << step;
            }
        }
    };
    // These 19 clocks end on the first clock of step 3, since (19 - 1) / 6 = 3. Step 3 is lit and
    // the steps before it are unlit.
    clocks(6 * 3 + 1);  // steps 0 to 3
    QApplication::processEvents();
    ASSERT_EQ(filter->Runner1->surface().pixelColor(kDots[3], 2), kLit);
    check("steps 0 to 3");
    // repaint delivers its paint event at once. Painting the whole strip clears the dots from its
    // surface too, which the assertion below checks before the windows are compared.
    for (const Strip& s : strips) s.strip->repaint();
    QApplication::processEvents();
    ASSERT_EQ(filter->Runner1->surface().pixelColor(kDots[3], 2).alpha(), 0);
    check("erased");
    clocks(6);  // step 4
    QApplication::processEvents();
    ASSERT_EQ(filter->Runner1->surface().pixelColor(kDots[4], 2), kLit);
    check("step 4 after the erase");
}

// A bar that changes repaints that bar only, and the bars stay whole when
// something over the editor moves.
TEST_F(BothPointers, TheBarEditorRepaintsOnlyABarThatChanges) {
    int barRedraws = 0;
    QObject::connect(filter->SFC, &Canvas::Paint, filter, [&] { ++barRedraws; });
    const QImage before = filter->SFC->surface();
    PaintLog log({filter});
    // The new level must differ from the present one, since an unchanged bar would cause no
    // repaint; 41 is the way out when the bar already stands at 40.
    filter->SFC->SetValue(5, filter->SFC->Value[5] == 40 ? 41 : 40);
    QApplication::processEvents();
    const int left = filter->SFC->barLeft[5];
    // The expected area is the bar's full column: its painted width, and 109 + 16 = 125 rows that
    // take in the number box below the bar.
    EXPECT_EQ(log.painted[filter], inWindow(filter->SFC, QRect(left, 0, filter->SFC->paintedWidth(5), 109 + 16)));
    // The line crosses the editor, so showing and hiding it uncovers the bars beneath. With no
    // Paint signal raised, the editor must be restoring them from the surface it keeps.
    filter->LineM->setEnds({100, 60}, {500, 120});
    filter->LineM->show();
    QApplication::processEvents();
    filter->LineM->hide();
    QApplication::processEvents();
    EXPECT_EQ(barRedraws, 0);
    const QImage after = filter->SFC->surface();
    // The surface is compared with the copy taken before the change, column by column; bar 5 is
    // left out because its level was changed on purpose.
    for (int b = 0; b < 32; ++b) {
        if (b == 5) continue;
        const int x = filter->SFC->barLeft[std::size_t(b)];
        EXPECT_EQ(after.copy(x, 0, filter->SFC->paintedWidth(b), 125), before.copy(x, 0, filter->SFC->paintedWidth(b), 125))
            << b;
    }
}

}  // namespace
