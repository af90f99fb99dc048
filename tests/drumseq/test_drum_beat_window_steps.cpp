// The drum beat window's step editing with real mouse events (through the
// window, so each press reaches whatever control lies under it): the lanes,
// the level thumbs, the sample pop-up, Functions > Reset; and a drum beat
// received before the window exists.
#include "../protocol/Dumps.h"
#include "../protocol/ProtocolTest.h"

#include "app/Wiring.h"
#include "controls/Pictures.h"
#include "core/App.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/ComputerKeys.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Takes the place of ComputerKeys::handleKey during these tests, so keys reaching the window play
// no part in the results.
void ignoreKey(const std::string&) {}

// Drives the window with mouse events and reads back the values sent. A beat block has 44 bytes: 4
// to 7 hold each voice's sample and level, and 12 to 43 the 32 steps. A step byte is kick + 4 *
// snare + 16 * hats + 64 * percussion, each level 0 to 3.
class DrumBeatWindowStepsTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        // A window left by an earlier test would spoil the tests that expect none to exist yet.
        dropWindow();
        UnitCodes::fillNameTables();
        // keyControl belongs to the class and not to one window, so it outlives the test and
        // TearDown has to put the usual handler back.
        DrumBeatWindow::keyControl = &ignoreKey;
    }
    void TearDown() override {
        dropWindow();
        DrumBeatWindow::keyControl = &ComputerKeys::handleKey;
        ProtocolTest::TearDown();
    }

    static void dropWindow() {
        // existing() may give null, which delete accepts.
        delete DrumBeatWindow::existing();
        // Objects handed to deleteLater normally wait for the event loop. Sending these events now
        // removes them before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window shown, with the drum beat `block` displayed (nothing sent).
    DrumBeatWindow* shown(const std::string& block = std::string(44, '\0')) {
        DrumBeatWindow* w = DrumBeatWindow::get();
        w->show();
        // The mouse events go to the native window, so it has to be on screen before the first
        // press.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        DrumBeat::showDrumBeat(block);
        // Drops what showing the window sent, so each test starts counting from zero.
        sink.sent.clear();
        return w;
    }

    // Where a point of `on` lies in its window.
    static QPoint inWindow(QWidget* on, QPoint at) { return on->mapTo(on->window(), at); }
    // The handle exists once the window has been created on screen, so the mouse helpers need
    // shown() first.
    static QWindow* handle(QWidget* on) { return on->window()->windowHandle(); }

    // The press goes to the window and not straight to `on`, so a light or thumb lying above
    // receives it as it would from a user.
    static void press(QWidget* on, QPoint at) { QTest::mousePress(handle(on), Qt::LeftButton, {}, inWindow(on, at)); }
    static void move(QWidget* on, QPoint at) { QTest::mouseMove(handle(on), inWindow(on, at)); }
    static void release(QWidget* on, QPoint at) {
        QTest::mouseRelease(handle(on), Qt::LeftButton, {}, inWindow(on, at));
    }
    static void click(QWidget* on, QPoint at) {
        press(on, at);
        release(on, at);
    }

    // The drum values sent, as "i:=v".
    std::vector<std::string> sentValues() const {
        std::vector<std::string> out;
        for (const std::string& m : sink.sent) {
            // A drum value message is 15 bytes long. Another length is listed with "? " in front,
            // so an unexpected message fails the comparison instead of vanishing.
            if (m.size() != 15) {
                out.push_back("? " + Hex(m));
                continue;
            }
            // The cast keeps a byte above 127 from turning negative where char is signed.
            const auto byte = [&m](int at) { return static_cast<unsigned char>(m[static_cast<std::size_t>(at)]); };
            // Byte 11 is the value's index; bytes 12 and 13 carry the value, low half first. Value
            // 74 arrives as 10 and 4, since 10 + 16 * 4 = 74.
            out.push_back(std::to_string(byte(11)) + ":=" + std::to_string(byte(12) + 16 * byte(13)));
        }
        return out;
    }
};

// ---- Lanes ----

TEST_F(DrumBeatWindowStepsTest, APressOnALaneEditsTheStepUnderIt) {
    struct Case {
        int x, y;
        int step;  // -1: nothing
    };
    // Neighbouring x values test both sides of a border: 20 and 21 part steps 0 and 1, 164 and 165
    // part 7 and 8, and 653 is just past the last step. At y 37 the press is below the lane.
    const Case cases[] = {
        {0, 5, 0},   {10, 5, 0},   {20, 5, 0},    {21, 5, 1},   {141, 5, 7},
        {164, 5, 7}, {165, 5, 8},  {652, 5, 31},  {653, 5, -1}, {10, 37, -1},
    };
    DrumBeatWindow* w = shown();
    for (const Case& c : cases) {
        // Each case starts from an empty beat. Steps 0 and 7 are pressed more than once, and a
        // second press on the same row would clear the level instead of setting it.
        DrumBeat::showDrumBeat(std::string(44, '\0'));
        sink.sent.clear();
        click(w->CnT[0], {c.x, c.y});
        // Steps start at index 12 and the top row gives the kick level 3, so step 7 is expected as
        // "19:=3".
        const std::vector<std::string> want =
            c.step < 0 ? std::vector<std::string>{} : std::vector<std::string>{std::to_string(12 + c.step) + ":=3"};
        EXPECT_EQ(sentValues(), want) << "x " << c.x << " y " << c.y;
    }
}

TEST_F(DrumBeatWindowStepsTest, ThePressedRowSetsOrClearsTheLevelKeepingTheOtherVoices) {
    std::string beat(44, '\0');
    beat[12 + 4] = 4;  // snare at level 1 on step 4, kick off
    DrumBeatWindow* w = shown(beat);
    struct Press {
        int y;
        int value;     // step 4's value sent
        int kickTop;   // -1: the kick light hidden
    };
    // Each press starts from the level the one before left. The snare adds a constant 4, so kick
    // levels 3, 2 and 1 are sent as 7, 6 and 5, and a cleared kick as 4. The light's top is 45, 57
    // or 69, twelve pixels for each level.
    const Press presses[] = {
        {5, 7, 45},    // top row: level 3
        {5, 4, -1},    // the same row again clears
        {30, 5, 69},   // bottom row: level 1
        {0, 4, -1},    // the top edge clears
        {18, 6, 57},   // middle row: level 2
        {5, 7, 45},    // a top-row press on level 2 gives 3
        {0, 4, -1},
        {0, 4, -1},    // the top edge clears, and still sends
    };
    for (const Press& p : presses) {
        sink.sent.clear();
        click(w->CnT[0], {90, p.y});
        EXPECT_EQ(sentValues(), std::vector<std::string>{"16:=" + std::to_string(p.value)}) << "y " << p.y;
        EXPECT_EQ(w->BeatPanel->isShown(0, 4), p.kickTop >= 0) << "y " << p.y;
        if (p.kickTop >= 0) {
            EXPECT_EQ(w->BeatPanel->place(0, 4).y(), p.kickTop) << "y " << p.y;
        }
    }
    // After all the kick presses the snare light still stands in the bottom row of its lane, at 83
    // + 26 = 109.
    EXPECT_EQ(w->BeatPanel->place(1, 4).y(), 83 + 2 + 24);
    EXPECT_TRUE(w->BeatPanel->isShown(1, 4));
}

TEST_F(DrumBeatWindowStepsTest, APressOnALitLightClearsIt) {
    std::string beat(44, '\0');
    // The byte is 7. Clearing the snare leaves 3, and clearing the kick after it leaves 0, both
    // sent at index 12 + 9 = 21.
    beat[12 + 9] = 3 + 4 * 1;  // kick 3 (top row), snare 1 (bottom row)
    DrumBeatWindow* w = shown(beat);
    // The point is the middle of the light itself, given in the content's coordinates, so the
    // press lands on the light and not on bare lane.
    click(w->content(), w->BeatPanel->place(1, 9).center());
    EXPECT_EQ(sentValues(), std::vector<std::string>{"21:=3"});
    EXPECT_FALSE(w->BeatPanel->isShown(1, 9));
    sink.sent.clear();
    click(w->content(), w->BeatPanel->place(0, 9).center());
    EXPECT_EQ(sentValues(), std::vector<std::string>{"21:=0"});
    EXPECT_FALSE(w->BeatPanel->isShown(0, 9));
}

TEST_F(DrumBeatWindowStepsTest, TheLanesShowTheCrosshairCursor) {
    DrumBeatWindow* w = DrumBeatWindow::get();
    bool found = false;
    const QCursor cross = Pictures::crossCursor(&found);
    ASSERT_TRUE(found);
    for (int v = 0; v < 4; ++v) {
        // Hot spot and pixels are compared, so two cursors made separately from the same picture
        // still match.
        const QCursor lane = w->CnT[v]->cursor();
        EXPECT_EQ(lane.shape(), Qt::BitmapCursor) << v;
        EXPECT_EQ(lane.hotSpot(), cross.hotSpot()) << v;
        EXPECT_EQ(lane.pixmap().toImage(), cross.pixmap().toImage()) << v;
    }
}

// ---- Level thumbs ----

TEST_F(DrumBeatWindowStepsTest, DraggingAThumbSetsTheLevelKeepingTheSample) {
    std::string beat(44, '\0');
    // A voice's byte is 10 * sample + level, so 20 means sample 2 at level 0. The drag may change
    // the last digit alone.
    beat[5] = 20;  // snare: sample 2, level 0
    DrumBeatWindow* w = shown(beat);
    QWidget* c = w->content();
    // Level 0 puts the snare's thumb at 110, and each level lifts it by 3 pixels, so level 9
    // stands at 83.
    ASSERT_EQ(w->ParSVT[5]->y(), 110);
    press(c, {124, 113});
    EXPECT_TRUE(w->SliderOn);
    EXPECT_EQ(w->ParSVT[5]->backdrop(), Pictures::Sqthumb1());
    struct Point {
        int y;
        const char* sent;  // "" when nothing
        int top;
    };
    // The level is (117 - y) / 3, cut to a whole number and held within 0 to 9. At y 90 that is 9,
    // and at y 91 it is 26 / 3, so 8. A point that gives the level already set sends nothing.
    const Point points[] = {
        {90, "5:=29", 83},   // level 9
        {89, "", 83},        // still 9
        {91, "5:=28", 86},   // 8.67 is cut to 8
        {117, "5:=20", 110}, // level 0
        {125, "", 110},      // below stays 0
        {60, "5:=29", 83},   // above stays 9
        {140, "5:=20", 110},
    };
    for (const Point& p : points) {
        sink.sent.clear();
        move(c, {124, p.y});
        const std::vector<std::string> want =
            std::string(p.sent).empty() ? std::vector<std::string>{} : std::vector<std::string>{p.sent};
        EXPECT_EQ(sentValues(), want) << "y " << p.y;
        EXPECT_EQ(w->ParSVT[5]->y(), p.top) << "y " << p.y;
    }
    release(c, {124, 140});
    EXPECT_EQ(w->ParSVT[5]->backdrop(), Pictures::Sqthumb0());
    EXPECT_EQ(w->ParV[5]->text(), "0");
    // The digit is entry 5 and the sample name entry 15, ten further on. The name stays as it was
    // through the whole drag.
    EXPECT_EQ(w->ParV[15]->text(), "Ambient");
}

TEST_F(DrumBeatWindowStepsTest, AThumbIsHeldByAPressOnItOrItsEdges) {
    DrumBeatWindow* w = shown();
    QWidget* c = w->content();
    struct Case {
        int x, y;
        int held;  // the thumb held, 0: none
    };
    // Thumb 4 stands at 117, 70, 15 x 8; thumb 7 at 117, 190.
    const Case cases[] = {
        {117, 70, 4}, {132, 78, 4}, {116, 74, 0}, {133, 74, 0}, {124, 79, 0}, {124, 194, 7}, {60, 100, 0},
    };
    for (const Case& k : cases) {
        click(c, {k.x, k.y});
        // SliderOn is still set after the button is released, so it is the next press that has to
        // clear it when it misses the thumbs.
        EXPECT_EQ(w->SliderOn, k.held != 0) << k.x << "," << k.y;
        if (k.held) {
            EXPECT_EQ(w->SliderIndex, k.held) << k.x << "," << k.y;
        }
    }
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowStepsTest, AnUnchangedLevelSendsNothing) {
    std::string beat(44, '\0');
    beat[6] = 53;  // hats: sample 5, level 3, thumb top 150 - 9
    DrumBeatWindow* w = shown(beat);
    QWidget* c = w->content();
    press(c, {124, 144});
    ASSERT_TRUE(w->SliderOn) << "the press holds the hats' thumb";
    // For the hats level 0 lies at y 157, so y 148 gives 9 / 3 = 3 and y 147 gives 10 / 3, cut to
    // 3. Both equal the level held, so neither is sent.
    move(c, {124, 130 + 18});  // level 3 again
    move(c, {124, 130 + 17});  // 3.33, still 3
    EXPECT_TRUE(sink.sent.empty());
    // Here y is 142 and 15 / 3 gives level 5, sent as 10 * 5 + 5 = 55. It proves that the silence
    // before came from the unchanged level and not from a drag that never worked.
    move(c, {124, 130 + 12});  // level 5: the drag itself does send
    release(c, {124, 130 + 12});
    EXPECT_EQ(sentValues(), std::vector<std::string>{"6:=55"});
}

// Whatever another editor sent last, the first drag point with a level other
// than the voice's own is sent.
TEST_F(DrumBeatWindowStepsTest, TheFirstDragAwayFromTheVoicesLevelIsSentWhateverWasSentBefore) {
    std::string beat(44, '\0');
    beat[5] = 23;  // snare: sample 2, level 3, thumb top 101
    DrumBeatWindow* w = shown(beat);
    // This is the very level the drag will reach. A check against the last sent level alone would
    // swallow the message, though the voice itself is still at 3.
    w->lastSentLevel = 5;  // a drag sent 5 last
    QWidget* c = w->content();
    press(c, {124, 104});
    // (117 - 102) / 3 = 5, so the snare goes from 23 to 25 and keeps sample 2.
    move(c, {124, 102});  // level 5
    release(c, {124, 102});
    EXPECT_EQ(sentValues(), std::vector<std::string>{"5:=25"});
    EXPECT_EQ(DrumBeat::current().values[5], 25);
}

// ---- Sample pop-up ----

TEST_F(DrumBeatWindowStepsTest, TheSamplePopUpOffersNineSamplesAndSendsTheChosenOneWithTheLevel) {
    std::string beat(44, '\0');
    beat[5] = 24;  // snare: sample 2, level 4
    DrumBeatWindow* w = shown(beat);
    // Entry 15 is the snare's sample name; pressing it opens the menu for value 5, which
    // sampleMenuValue then holds.
    click(w->ParV[15], {5, 5});
    QMenu* pop = w->PopSam;
    ASSERT_TRUE(pop->isVisible());
    const QList<QAction*> rows = pop->actions();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0]->text(), "1  Rim");
    EXPECT_EQ(rows[6]->text(), "7  TR 909");
    EXPECT_EQ(rows[8]->text(), "9  Vorn 9000");
    EXPECT_EQ(w->sampleMenuValue, 5);
    // actionGeometry gives the row's place in the menu's own coordinates, so this is a true click
    // on the seventh row.
    QTest::mouseClick(pop, Qt::LeftButton, {}, pop->actionGeometry(rows[6]).center());
    // Sample 7 with the kept level 4 makes 10 * 7 + 4 = 74.
    EXPECT_EQ(sentValues(), std::vector<std::string>{"5:=74"});
    EXPECT_EQ(w->ParV[15]->text(), "TR 909");
    EXPECT_EQ(w->ParV[5]->text(), "4");
}

TEST_F(DrumBeatWindowStepsTest, ALevelDigitOpensNoPopUpAndADismissedPopUpSendsNothing) {
    DrumBeatWindow* w = shown();
    click(w->ParV[5], {5, 5});
    EXPECT_FALSE(w->PopSam->isVisible());
    // The press on the digit must also leave the menu's target value untouched.
    EXPECT_EQ(w->sampleMenuValue, 0);
    click(w->ParV[17], {5, 5});
    ASSERT_TRUE(w->PopSam->isVisible());
    // The menu keeps its nine rows for a voice with fewer samples and shows "-" where there is
    // none.
    EXPECT_EQ(w->PopSam->actions()[5]->text(), "6  -");  // percussion has five samples
    QTest::keyClick(w->PopSam, Qt::Key_Escape);
    EXPECT_FALSE(w->PopSam->isVisible());
    EXPECT_TRUE(sink.sent.empty());
}

// ---- Functions > Reset ----

TEST_F(DrumBeatWindowStepsTest, ResetClearsOneVoiceOrAllSendingEveryStep) {
    std::string beat(44, '\0');
    // The pattern gives all 32 steps different bytes with mixed levels: step 0 is 5, step 1 is 42
    // and step 7 wraps round to 8.
    for (int s = 0; s < 32; ++s) beat[static_cast<std::size_t>(12 + s)] = static_cast<char>((s * 37 + 5) & 0xFF);
    DrumBeatWindow* w = shown(beat);
    w->ResetKick()->trigger();
    std::vector<std::string> want;
    // ~3 takes away the two kick bits, so 5 becomes 4 and 42 becomes 40. Step 7 stays 8 because
    // its kick was off already, and it is still expected among the messages.
    for (int s = 0; s < 32; ++s)
        want.push_back(std::to_string(12 + s) + ":=" + std::to_string(((s * 37 + 5) & 0xFF) & ~3));
    EXPECT_EQ(sentValues(), want);
    for (int s = 0; s < 32; ++s) EXPECT_FALSE(w->BeatPanel->isShown(0, s)) << s;

    sink.sent.clear();
    w->ResetAllSteps()->trigger();
    const std::vector<std::string> all = sentValues();
    // Four voices are cleared one after another, each over 32 steps, which makes 128 messages.
    ASSERT_EQ(all.size(), 128u);
    // The index starts again with each voice: message 33 belongs to step 1 and so carries index
    // 13.
    for (int n = 0; n < 128; ++n) EXPECT_EQ(all[n].substr(0, all[n].find(':')), std::to_string(12 + n % 32)) << n;
    // The bytes reach 0 in the last pass, when the other three voices have been cleared before it.
    for (int n = 96; n < 128; ++n) EXPECT_EQ(all[n], std::to_string(12 + n - 96) + ":=0") << n;
    for (int s = 0; s < 32; ++s)
        for (int v = 0; v < 4; ++v) EXPECT_FALSE(w->BeatPanel->isShown(v, s)) << v << " " << s;
}

// ---- A drum beat received before the window exists ----

TEST_F(DrumBeatWindowStepsTest, AReceivedBeatBuildsTheWindowHiddenShowingIt) {
    // The received beat reaches the window through these connections; without them nothing would
    // build it.
    Wiring::connectWindows();  // as the start-up wires it
    std::string block = dumps::drumBlock(0x0D, 120);
    block[5] = 73;       // snare: "TR 909" at level 3
    // 3 + 4 * 1 + 16 * 2 makes 39, with nothing added for percussion.
    block[12 + 2] = 39;  // kick 3, snare 1, hats 2, percussion off
    block[12 + 3] = 0;
    ASSERT_EQ(DrumBeatWindow::existing(), nullptr);
    // The dump goes in as raw MIDI input, so the whole way from the input to the display is
    // covered.
    MidiInput::receiveChunk(dumps::drum(0x0D, block));
    DrumBeatWindow* w = DrumBeatWindow::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(sink.sent.empty());
    // The guard that keeps a shown beat from being sent back must be released afterwards, or later
    // edits would stay silent.
    EXPECT_FALSE(EchoGuard::isSet());

    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Level 3 lifts the snare's thumb from 110 by 9 pixels to 101.
    EXPECT_EQ(w->ParSVT[5]->y(), 101);
    EXPECT_EQ(w->ParV[5]->text(), "3");
    EXPECT_EQ(w->ParV[15]->text(), "TR 909");
    const DrumBeatWindowControls::BeatPanel* lights = w->BeatPanel;
    EXPECT_TRUE(lights->isShown(0, 2) && lights->isShown(1, 2) && lights->isShown(2, 2));
    EXPECT_EQ(lights->place(0, 2).y(), 45);
    EXPECT_EQ(lights->place(1, 2).y(), 83 + 2 + 24);
    EXPECT_EQ(lights->place(2, 2).y(), 123 + 2 + 12);
    EXPECT_FALSE(lights->isShown(3, 2));
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(lights->isShown(v, 3)) << v;
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
    if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath("lseq-received-beat.png"));
}

// The window is made showing the levels the program holds, before anything
// shows a drum beat in it: a voice at level 0 has no light at that step.
TEST_F(DrumBeatWindowStepsTest, TheNewWindowsLightsShowTheHeldLevels) {
    // The values go into the model while no window exists, so the window has to read them when it
    // is made. Hats count by 16, so kick 1 with hats 1 is 17.
    DrumBeat::storeValue(12 + 4, 1 + 16 * 1);   // kick 1, hats 1
    DrumBeat::storeValue(12 + 9, 3 + 4 * 2);    // kick 3, snare 2
    DrumBeat::storeValue(12 + 31, 64 * 2);      // percussion 2
    DrumBeatWindow* w = DrumBeatWindow::get();
    // Lane tops 43, 83, 123, 163; the rows of levels 3, 2 and 1 2, 14 and 26 below.
    const std::map<std::string, int> want = {
        {"Kick 4", 43 + 26}, {"Hat 4", 123 + 26}, {"Kick 9", 43 + 2}, {"Snare 9", 83 + 14}, {"Perc 31", 163 + 14}};
    // Every light that is on gets collected, out of all 128 places, so one lit by mistake fails
    // the comparison just like a missing one.
    std::map<std::string, int> lit;
    const char* voices[] = {"Kick", "Snare", "Hat", "Perc"};
    for (int s = 0; s < 32; ++s)
        for (int v = 0; v < 4; ++v)
            if (w->BeatPanel->isShown(v, s)) lit[voices[v] + (" " + std::to_string(s))] = w->BeatPanel->place(v, s).y();
    EXPECT_EQ(lit, want);
    EXPECT_TRUE(sink.sent.empty()) << "made hidden, it asks nothing";
}

TEST_F(DrumBeatWindowStepsTest, WhileTheProgramQuitsAReceivedBeatBuildsNoWindow) {
    Wiring::connectWindows();
    // The flag is for the whole program, so it is taken back below, right after the dump and
    // before the checks.
    App::setQuitting(true);
    std::string block = dumps::drumBlock(0x0D, 100);
    block[12] = 2;
    MidiInput::receiveChunk(dumps::drum(0x0D, block));
    App::setQuitting(false);
    EXPECT_EQ(DrumBeatWindow::existing(), nullptr);
    // Index 8 holds the 100 the block was made with, so the dump was taken in although no window
    // was built.
    EXPECT_EQ(DrumBeat::current().values[8], 100);
    EXPECT_EQ(DrumBeat::current().stepLevels[0][0], 2);  // the model still holds it
    EXPECT_TRUE(sink.sent.empty());
}

TEST_F(DrumBeatWindowStepsTest, ListNamesAndPasteFromTheProtocolReachTheWindow) {
    Wiring::connectWindows();
    // The call itself has to build the window, still hidden, and put the name into row 42.
    DrumBeatDisplay::get()->showListedName(42, "RK1 TR8 L1H SCH 120 bpm");
    DrumBeatWindow* w = DrumBeatWindow::existing();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(w->PrGrid->Cell(42, 1), "RK1 TR8 L1H SCH 120 bpm");
    // Switched off first, so the check shows that the call enabled the item, whatever state it
    // started in.
    w->EditPaste()->setEnabled(false);
    DrumBeatDisplay::get()->enableEditPaste();
    EXPECT_TRUE(w->EditPaste()->isEnabled());
}

}  // namespace
