// The drum transport: the start and stop toggle with its run state, forced by
// the Start and Pause buttons and followed by a start or stop received from
// the unit; the Start button's faces; the drum beat window's running pointer,
// with the window made hidden when it does not exist.
#include "ClockCount.h"
#include "CommandsTest.h"

#include "controls/PictureCanvas.h"
#include "controls/Pictures.h"
#include "controls/StepPointer.h"
#include "editor/DrumTransport.h"

#include <functional>

namespace {

using commandtest::CommandTest;
using commandtest::hex;

// The pointer and the Start button's face as the toggle leaves them.
struct Display : DrumStepPointerView, DrumTransportView {
    std::vector<bool> pointer;
    std::vector<std::pair<int, std::string>> faces;
    void setVisible(bool visible) override { pointer.push_back(visible); }
    void setTransportButtonPicture(int index, const std::string& picture) override { faces.emplace_back(index, picture); }
};

class TransportTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        DrumStepPointerView::setMaker([this]() -> DrumStepPointerView* {
            ++windowsMade;
            return &display;
        });
    }
    void TearDown() override {
        DrumStepPointerView::setMaker(nullptr);
        CommandTest::TearDown();
    }
    static void key() { DrumTransport::startOrStop(32, 0, 0); }
    static void start() {
        DrumTransport::setRunning(false);
        key();
    }
    static void pause() {
        DrumTransport::setRunning(true);
        key();
    }
    static void received(char status) { MidiInput::receiveChunk(std::string(1, status)); }

    Display display;
    ScopedView<DrumTransportView> transport{display};
    int windowsMade = 0;
};

// Each step: what is sent, the run state and the clock count after it.
TEST_F(TransportTest, ToggleSequences) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> sent;
        int32_t running;
        int32_t songPosition;  // -1: as the clock left it (77)
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const std::function<void()> startButton = [] { start(); };
    const std::function<void()> pauseButton = [] { pause(); };
    const std::function<void()> toggleKey = [] { key(); };
    const Case cases[] = {
        {"Start twice starts again",
         {{"Start", startButton, {"FA 00 00"}, 1, 0}, {"Start", startButton, {"FA 00 00"}, 1, 0}}},
        {"Pause while stopped stops again", {{"Pause", pauseButton, {"FC 00 00"}, 0, -1}}},
        {"the key alternates",
         {{"key", toggleKey, {"FA 00 00"}, 1, 0},
          {"key", toggleKey, {"FC 00 00"}, 0, -1},
          {"key", toggleKey, {"FA 00 00"}, 1, 0}}},
        {"the key after a start from the unit stops",
         {{"received FA", [] { received('\xFA'); }, {}, 1, 0}, {"key", toggleKey, {"FC 00 00"}, 0, -1}}},
        {"the key after a stop from the unit starts",
         {{"key", toggleKey, {"FA 00 00"}, 1, 0},
          {"received FC", [] { received('\xFC'); }, {}, 0, -1},
          {"key", toggleKey, {"FA 00 00"}, 1, 0}}},
        {"other arguments do nothing",
         {{"32 1 0", [] { DrumTransport::startOrStop(32, 1, 0); }, {}, 0, -1},
          {"32 0 1", [] { DrumTransport::startOrStop(32, 0, 1); }, {}, 0, -1},
          {"13 0 0", [] { DrumTransport::startOrStop(13, 0, 0); }, {}, 0, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrumTransport::reset();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.what);
            wire.sent.clear();
            bringClockCountTo(77);  // clocks counted since
            s.act();
            EXPECT_EQ(wire.hexes(), s.sent);
            EXPECT_EQ(DrumTransport::isRunning(), s.running);
            EXPECT_EQ(MidiInput::clockCount(), s.songPosition < 0 ? 77 : s.songPosition);
        }
    }
}

// Starting shows the pointer and the running face, stopping hides it and shows
// the stopped face; the drum beat window is reached each time (made when it
// does not exist).
TEST_F(TransportTest, PointerAndStartFaceFollowTheToggle) {
    key();
    key();
    EXPECT_EQ(display.pointer, (std::vector<bool>{true, false}));
    EXPECT_EQ(display.faces,
              (std::vector<std::pair<int, std::string>>{{0, "kc_butround_playon"}, {0, "kc_butround_play"}}));
    EXPECT_EQ(windowsMade, 2);
}

// With the program's own wiring: the first start makes the drum beat window
// without showing it, its pointer shown; a stop hides the pointer and leaves
// the window hidden.
TEST_F(CommandTest, FirstStartMakesTheDrumWindowHiddenWithItsPointerShown) {
    connectWindows();
    ASSERT_EQ(DrumBeatWindow::existing(), nullptr);
    DrumTransport::startOrStop(32, 0, 0);
    DrumBeatWindow* d = DrumBeatWindow::existing();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(d->RunnerS->isHidden());
    DrumTransport::startOrStop(32, 0, 0);
    EXPECT_EQ(DrumBeatWindow::existing(), d);
    EXPECT_TRUE(d->RunnerS->isHidden());
    EXPECT_FALSE(d->isVisible());
}

// While the program quits no drum beat window is made; the unit still gets
// its start.
TEST_F(CommandTest, NoDrumWindowIsMadeWhileTheProgramQuits) {
    connectWindows();
    App::setQuitting(true);
    DrumTransport::startOrStop(32, 0, 0);
    App::setQuitting(false);
    EXPECT_EQ(DrumBeatWindow::existing(), nullptr);
    EXPECT_EQ(wire.hexes(), std::vector<std::string>{"FA 00 00"});
    EXPECT_EQ(DrumTransport::isRunning(), 1);
}

// The buttons on the real window: Start and Pause force the direction and set
// the faces; Continue only gets its own face back and sends nothing.
TEST_F(TransportTest, ButtonsOnTheWindow) {
    MainWindow* w = open();
    PictureCanvas* startB = w->SeqBut[0];
    PictureCanvas* pauseB = w->SeqBut[1];
    PictureCanvas* contB = w->SeqBut[2];
    wire.sent.clear();

    click(startB);
    click(startB);
    EXPECT_EQ(wire.hexes(), (std::vector<std::string>{"FA 00 00", "FA 00 00"}));
    EXPECT_EQ(startB->Backdrop(), Pictures::kc_butround_playon());
    EXPECT_EQ(DrumTransport::isRunning(), 1);

    wire.sent.clear();
    click(pauseB);
    click(pauseB);
    EXPECT_EQ(wire.hexes(), (std::vector<std::string>{"FC 00 00", "FC 00 00"}));
    EXPECT_EQ(startB->Backdrop(), Pictures::kc_butround_play());
    EXPECT_EQ(pauseB->Backdrop(), Pictures::kc_butround_pause());
    EXPECT_EQ(DrumTransport::isRunning(), 0);

    for (int32_t running : {0, 1}) {
        DrumTransport::setRunning(running);
        wire.sent.clear();
        click(contB);
        EXPECT_TRUE(wire.sent.empty());
        EXPECT_EQ(DrumTransport::isRunning(), running);
        EXPECT_EQ(contB->Backdrop(), Pictures::kc_butround_cont());
    }
}

// Pressed, a button shows its own face one pixel right and down; released, the
// pressed look is gone.
TEST_F(TransportTest, PressedLookIsTheFaceMovedByOnePixel) {
    MainWindow* w = open();
    for (const auto& [i, b] : w->SeqBut.members()) {
        SCOPED_TRACE(i);
        const QImage face = b->Backdrop()->convertToFormat(QImage::Format_ARGB32);
        ASSERT_TRUE(controlstest::press(b, 5, 5));
        const QImage pressed = b->Graphics().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y + 1 < pressed.height() && y < face.height(); ++y)
            for (int x = 0; x + 1 < pressed.width() && x < face.width(); ++x) {
                const QColor f = face.pixelColor(x, y);
                if (f.alpha() != 255) continue;
                ++opaque;
                EXPECT_EQ(pressed.pixelColor(x + 1, y + 1), f) << x << "," << y;
            }
        EXPECT_GT(opaque, 100);
        EXPECT_EQ(pressed.pixelColor(0, 0).alpha(), 0);
        controlstest::release(b, 5, 5);
        const QImage after = b->Graphics();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) ASSERT_EQ(after.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
}

}  // namespace
