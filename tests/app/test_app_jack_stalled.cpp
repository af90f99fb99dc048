// Whole runs of the program on a JACK server that stops where it is
// (SIGSTOP) while the program runs on it, with the unit emulator program as
// the unit: the server is there, but runs no period and answers nothing. A
// SIGTERM, and File > Quit, end the program all the same within a bound,
// its automatic files written. The server is the test's own
// (tests/support/OwnJackServer.h), and this a program of its own, which opens
// no client on the server the other JACK tests use; skipped where there is no
// jackd to start it with.
#include "AppRunKit.h"
#include "../midi/JackServerKind.h"
#include "OwnJackServer.h"
#include "ProgramCopy.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/App.h"
#include "core/PortChoice.h"
#include "editor/MainWindow.h"

#include <QAction>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using apprun::readBytes;
using programtest::ProgramCopy;
using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good
// (the program's start on a loaded machine among them).
constexpr int kDeadlineMs = 180000;
// How long a quit may take on a server that runs no more: the program waits
// for such a server a few seconds at most (6 s without a period); the rest
// is for a loaded machine.
constexpr int kQuitBoundMs = 60000;

// The automatic files a quit writes, in the program's folder.
const char* const kAutomaticFiles[] = {"kcub.dat", "kcubed.ini"};

// A client of the test's own on the server, to see the program's
// connections; closed before the server stops, as its close would wait for
// the server.
class ServerLook {
public:
    ServerLook()
        : look_(jack_client_open(("kcube-stalled-look " + ownjack::pid()).toLatin1().constData(), JackNoStartServer,
                                 nullptr)) {}
    ~ServerLook() {
        if (look_) jack_client_close(look_);
    }
    ServerLook(const ServerLook&) = delete;
    ServerLook& operator=(const ServerLook&) = delete;

    // Whether the port is connected to `peer`.
    bool connected(const char* port, const std::string& peer) const {
        const jack_port_t* p = look_ ? jack_port_by_name(look_, port) : nullptr;
        if (!p) return false;
        bool found = false;
        if (const char** names = jack_port_get_all_connections(look_, p)) {
            for (const char** n = names; *n; ++n) found = found || peer == *n;
            jack_free(names);
        }
        return found;
    }

private:
    jack_client_t* look_;
};

class StoppedServerQuit : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NE(App::instance(), nullptr);
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        qputenv("JACK_DEFAULT_SERVER", server.name().toLatin1());
        ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
        ASSERT_TRUE(unit.start());
        resetAll();
    }
    void TearDown() override { resetAll(); }

    // Waits until the program's output is connected to the unit's input.
    bool programOnTheUnit(const std::function<bool()>& gaveUp) const {
        const ServerLook look;
        const std::string unitIn =
            QStringLiteral("Kuvo Cube stalled %1:Kuvo Cube stalled %1").arg(ownjack::pid()).toStdString();
        return waitFor([&] { return look.connected("KuvoCubeSE:outport", unitIn) || gaveUp(); }, kDeadlineMs) &&
               !gaveUp();
    }

    ownjack::Server server{QStringLiteral("stalled")};
    ownjack::Unit unit{server, QStringLiteral("stalled")};
};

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
// with exit code 0, and has written its automatic files.
TEST_F(StoppedServerQuit, FileQuitEndsTheRunWithItsFilesWritten) {
    const fs::path prefs = apprun::freshConfigHome("stalled-file-quit") / "KuvoCubeSE";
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
}

}  // namespace

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
