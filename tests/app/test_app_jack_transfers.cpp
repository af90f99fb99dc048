// Whole runs of the program over a JACK server against the unit emulator
// program on a link that delivers the unit's replies twice, or holds them
// back: every preset of a received bank lands in its own slot, as the data
// file the program writes at quit shows, byte for byte. Skipped when no JACK
// server is reachable.
//
// The waits are for what the program shows; how long anything takes is not
// checked, as a loaded machine may take any time.
#include "AppRunKit.h"
#include "ChildProcess.h"
#include "JackServer.h"
#include "ResetAll.h"
#include "Unit.h"
#include "WaitFor.h"
#include "app/AppQt.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/SectionFiles.h"
#include "editor/MainWindow.h"
#include "midi/MidiSystem.h"
#include "protocol/ReceiveWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeed = 13;

using apprun::findWindow;
using apprun::readBytes;
using apprun::runOnceWithMainWindow;
using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good:
// generous, for a sanitized build on a loaded machine. Only a failing test
// waits that long.
constexpr int kDeadlineMs = 300000;

// The emulator program on ports of its own, with these --fault options.
class Emulator {
public:
    Emulator(const fs::path& dir, const QStringList& faults) {
        const QString name = QStringLiteral("Kuvo Cube transfers %1").arg(QCoreApplication::applicationPid());
        proc_.setProgram(QStringLiteral(KCUBE_UNITSIM));
        proc_.setArguments(QStringList{"--name", name, "--seed", QString::number(kSeed), "--timeout", "1800", "--log",
                                       QString::fromStdString((dir / "unitsim.log").string())} +
                           faults);
        childtest::endsWithThisProgram(proc_);
    }
    ~Emulator() {
        if (proc_.state() == QProcess::NotRunning) return;
        proc_.terminate();
        if (!proc_.waitForFinished(kDeadlineMs)) proc_.kill();
    }
    bool start() {
        proc_.start();
        if (!proc_.waitForStarted(kDeadlineMs)) return false;
        return waitFor([&] { return proc_.readAllStandardOutput().contains("ready") || proc_.state() != QProcess::Running; },
                       kDeadlineMs) &&
               proc_.state() == QProcess::Running;
    }
    std::string errors() { return proc_.readAllStandardError().toStdString(); }
    // Lets the replies held until released (--fault hold=release:N) go.
    bool release() {
        proc_.write("release\n");
        return proc_.waitForBytesWritten(kDeadlineMs);
    }

private:
    QProcess proc_;
};

// Midi > "Receive User Data" or "Receive Factory Data", Start, and the wait
// until the window has closed itself with the bank received.
void receiveBank(MainWindow* main, bool user) {
    (user ? main->MidiReceiveUserData() : main->MidiReceiveFactoryData())->trigger();
    ReceiveWindow* w = ReceiveWindow::existing();
    ASSERT_NE(w, nullptr);
    w->StartCom->click();
    EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kDeadlineMs)) << "the receive ended";
}

class TransfersOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(App::instance(), nullptr);
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        ASSERT_TRUE(MidiSystem::make()->ok()) << "no MIDI client on the JACK server";
        resetAll();
        const char* base = std::getenv("KCUBE_TEST_TMP");
        dir = fs::path(base ? base : "/tmp/kcube-test-app-jack-transfers") /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));
    }
    // Each run starts as a fresh program: no window of an earlier run is
    // left for an accessor to return.
    void TearDown() override {
        emulator.reset();
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) windows.append(w);
        for (const QPointer<QWidget>& w : windows) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetAll();
    }

    void startEmulator(const QStringList& faults) {
        emulator = std::make_unique<Emulator>(dir, faults);
        ASSERT_TRUE(emulator->start()) << emulator->errors();
    }

    // The slots of a bank whose preset or name in the data file written at
    // quit differs from the unit's, byte for byte, and what they hold.
    std::vector<std::string> wrongSlotsInTheDataFile(int unitBank) const {
        const std::string file = readBytes(dir / "config" / "KuvoCubeSE" / "kcub.dat");
        const bool user = unitBank == unitsim::User;
        const std::string presets = SectionFiles::sectionBody(file, user ? "UPB" : "FPB");
        const std::string names = SectionFiles::sectionBody(file, user ? "UPNB" : "FPNB");
        if (presets.size() != 7400 || names.size() != 5000) return {"the data file lacks the bank"};
        std::vector<std::string> wrong;
        for (int i = 0; i < 100; ++i) {
            const std::string preset = presets.substr(std::size_t(i) * 74, 74);
            const std::string name = names.substr(std::size_t(i) * 50, 50);
            if (preset != unitsim::pack(unit.preset(unitBank, i)) || name != unit.presetName(unitBank, i) + std::string(44, ' '))
                wrong.push_back((user ? "U-" : "F-") + std::string(i < 10 ? "0" : "") + std::to_string(i) + " holds " +
                                name.substr(0, name.find_last_not_of(' ') + 1));
        }
        return wrong;
    }

    unitsim::Unit unit{kSeed};  // the emulator's memory: it is only read
    fs::path dir;
    std::unique_ptr<Emulator> emulator;
};

// The link delivers every reply of the unit twice, the copy a little later
// (as an asynchronous JACK server does when the unit's client is late for
// its cycle): both banks come over, each preset in its own slot.
TEST_F(TransfersOnJack, EveryReplyComingTwiceBothBanksComeOverEachPresetInItsOwnSlot) {
    startEmulator({"--fault", "repeat", "--fault", "repeat-gap=0.03"});
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        receiveBank(main, true);
        receiveBank(main, false);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wrongSlotsInTheDataFile(unitsim::User), std::vector<std::string>{});
    EXPECT_EQ(wrongSlotsInTheDataFile(unitsim::Factory), std::vector<std::string>{});
}

// The unit's answer to the request for U-17 is held, and every reply after
// it waits behind it, until the test lets them go: the receive gives up at
// U-17 and says so, Start is pressed, and only then do the held answers come
// (U-17's among them, and the identity replies of the round trips that
// waited for it): the whole bank comes over, each preset in its own slot.
// How long the receive waits before it gives up is the program's to choose
// (a round trip may be made again early where the link may have lost
// something), so the answers are let go by what the window shows, not after
// a time.
TEST_F(TransfersOnJack, AnAnswerToAReceiveThatStoppedFillsNoSlotOfTheOneStartedAgain) {
    startEmulator({"--fault", "only=02", "--fault", "hold=release:18"});
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        main->MidiReceiveUserData()->trigger();
        QPointer<ReceiveWindow> w = ReceiveWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        ASSERT_TRUE(waitFor([&] { return !w || w->StartCom->isEnabled(); }, kDeadlineMs)) << "the receive ended";
        ASSERT_TRUE(w) << "the receive did not stop at U-17";
        EXPECT_EQ(w->Stat->text().toStdString(),
                  "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again.");
        w->StartCom->click();
        ASSERT_TRUE(emulator->release());
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kDeadlineMs)) << "the receive ended";
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wrongSlotsInTheDataFile(unitsim::User), std::vector<std::string>{});
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!jacktest::watchServer()) return jacktest::noServer();
    App::Application app(argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
