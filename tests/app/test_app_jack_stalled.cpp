// Whole runs of the program on a JACK server that stops where it is
// (SIGSTOP) while the program runs on it, with the unit emulator program as
// the unit: the server is there, but runs no period and answers nothing. A
// SIGTERM, and File > Quit, end the program all the same within a bound,
// its automatic files written. The server is the test's own
// (tests/support/OwnJackServer.h), and this a program of its own, which opens
// no client on the server the other JACK tests use; skipped where there is no
// jackd to start it with.
#include "AppRunKit.h"
#include "StoppableServer.h"
#include "ProgramCopy.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/App.h"
#include "core/PortChoice.h"
#include "editor/MainWindow.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSystem.h"

#include <QAction>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apprun::readBytes;
using programtest::ProgramCopy;
using testwait::waitFor;

// How long a quit may take on a server that runs no more: the program waits
// for such a server a few seconds at most (6 s without a period); the rest
// is for a loaded machine.
constexpr int kQuitBoundMs = 60000;

// The automatic files a quit writes, in the program's folder.
const char* const kAutomaticFiles[] = {"kcub.dat", "kcubed.ini"};

// The program's MIDI client as the MIDI system makes it, with a look at the
// moment it is released: `onRelease` is called when it is closed (or
// destroyed unclosed), before the client's own close.
class ReleaseLook : public MidiPorts::Client {
public:
    ReleaseLook(std::unique_ptr<MidiPorts::Client> inner, std::function<void()> onRelease)
        : inner_(std::move(inner)), onRelease_(std::move(onRelease)) {
        // What the client reports goes to whatever the port layer set here.
        inner_->onPacket = [this](MidiPorts::InputPort port, const std::string& bytes) {
            if (onPacket) onPacket(port, bytes);
        };
        inner_->onInputLost = [this](MidiPorts::InputPort port, MidiPorts::Loss kind) {
            if (onInputLost) onInputLost(port, kind);
        };
        inner_->holdableClocks = [this]() -> int32_t { return holdableClocks ? holdableClocks() : 0; };
        inner_->onSystemLost = [this] {
            if (onSystemLost) onSystemLost();
        };
    }
    ~ReleaseLook() override { released(); }

    bool ok() const override { return inner_->ok(); }
    MidiPorts::Missing missing() const override { return inner_->missing(); }
    std::vector<MidiPorts::EndpointRef> destinations() override { return inner_->destinations(); }
    std::vector<MidiPorts::EndpointRef> sources() override { return inner_->sources(); }
    std::optional<std::string> objectName(int32_t uniqueId) override { return inner_->objectName(uniqueId); }
    void connectDestination(const MidiPorts::EndpointRef& d) override { inner_->connectDestination(d); }
    void connectSource(MidiPorts::InputPort port, const MidiPorts::EndpointRef& s) override {
        inner_->connectSource(port, s);
    }
    void send(const std::string& bytes) override { inner_->send(bytes); }
    void sendTogether(const std::vector<std::string>& packets) override { inner_->sendTogether(packets); }
    void close() override {
        released();
        inner_->close();
    }
    int32_t takeHeldClocks() override { return inner_->takeHeldClocks(); }

private:
    void released() {
        if (std::exchange(seen_, true)) return;
        if (onRelease_) onRelease_();
    }
    std::unique_ptr<MidiPorts::Client> inner_;
    std::function<void()> onRelease_;
    bool seen_ = false;
};

class StoppedServerQuit : public stoppable::OnStoppableServer {};

// The program, a process of its own on the unit, is given SIGTERM while the
// server is stopped: it writes its automatic files before anything of MIDI
// stops (so while the server is still stopped), and ends by itself within
// the bound, with exit code 0.
TEST_F(StoppedServerQuit, ASigtermEndsTheProgramWithItsFilesWritten) {
    const fs::path home = apprun::scratch("stalled-sigterm");
    ProgramCopy copy(home, {{"KCUBE_MIDI_API", "jack"},
                            {"JACK_DEFAULT_SERVER", server.name()},
                            {"JACK_NO_START_SERVER", "1"}});
    ASSERT_TRUE(copy.started());
    ASSERT_TRUE(programOnTheUnit([&] { return !copy.running(); })) << copy.said();

    const auto written = [&] {
        for (const char* name : kAutomaticFiles)
            if (readBytes(home / "KuvoCubeSE" / name).empty()) return false;
        return true;
    };
    bool writtenWhileStopped = false, ended = false;
    {
        const ownjack::Pause paused(server);
        ASSERT_TRUE(paused.paused());
        ASSERT_TRUE(copy.signal(SIGTERM));
        writtenWhileStopped = waitFor(written, kQuitBoundMs);
        ended = waitFor([&] { return !copy.running(); }, kQuitBoundMs);
    }
    EXPECT_TRUE(writtenWhileStopped) << "the quit's MIDI stop came before the automatic files " << copy.said();
    EXPECT_TRUE(ended) << "the program waited for the stopped server " << copy.said();
    ASSERT_TRUE(copy.waitForEnd()) << copy.said();
    EXPECT_TRUE(copy.exitedWith(0)) << copy.said();
    EXPECT_TRUE(written()) << copy.said();
}

// File > Quit while the server is stopped: the run ends within the bound,
// with exit code 0, and has written its automatic files, before the quit
// releases the MIDI client (whose stop waits for the stopped server): what
// the files hold is kept whatever that stop does.
TEST_F(StoppedServerQuit, FileQuitEndsTheRunWithItsFilesWritten) {
    const fs::path prefs = apprun::freshConfigHome("stalled-file-quit") / "KuvoCubeSE";
    // Each release of a client, and whether the files were there by then
    // (shared with a client that outlives the case).
    const auto writtenAtRelease = std::make_shared<std::vector<bool>>();
    MidiPorts::clientFactory = [prefs, writtenAtRelease] {
        return std::make_unique<ReleaseLook>(MidiSystem::make(), [prefs, writtenAtRelease] {
            bool both = true;
            for (const char* name : kAutomaticFiles) both = both && !readBytes(prefs / name).empty();
            writtenAtRelease->push_back(both);
        });
    };
    std::optional<ownjack::Pause> paused;
    std::unique_ptr<ownjack::ResumeUnlessBack> watch;
    const apprun::RunReport run = apprun::runOnce(
        [&] {
            MainWindow* main = apprun::findWindow<MainWindow>();
            if (programOnTheUnit([] { return false; })) paused.emplace(server);
            if (!paused || !paused->paused()) {
                ADD_FAILURE() << "the program's client did not reach the unit, or the server did not stop";
                main->close();
                return;
            }
            watch = std::make_unique<ownjack::ResumeUnlessBack>(server, kQuitBoundMs);
            main->FileQuit()->trigger();
        },
        App::kQuitNoticeTimeoutMs, apprun::RunEnd::ByDuringRun);
    ASSERT_TRUE(watch) << "the quit was not asked for";
    EXPECT_TRUE(watch->back()) << "the quit waited for the stopped server";
    paused.reset();
    EXPECT_EQ(run.exitCode, 0);
    for (const char* name : kAutomaticFiles)
        EXPECT_GT(readBytes(prefs / name).size(), 0u) << name << " was not written";
    ASSERT_FALSE(writtenAtRelease->empty()) << "the quit never released the MIDI client";
    EXPECT_TRUE(writtenAtRelease->back()) << "the quit released the MIDI client before it wrote the automatic files";
}

}  // namespace

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
