// Whole runs of the program over a JACK server against the unit emulator
// program on a link that delivers the unit's replies twice, the copy late or
// after newer replies, or holds them back: every preset of a received bank
// lands in its own slot, as the data file the program writes at quit shows,
// byte for byte, and a transmit leaves the unit holding each preset as
// written, as its memory written at its stop shows. Skipped when no JACK
// server is reachable.
//
// The waits are for what the program shows; how long anything takes is not
// checked, as a loaded machine may take any time.
#include "AppRunKit.h"
#include "ChildProcess.h"
#include "ClientAskingAgain.h"
#include "JackServer.h"
#include "ResetAll.h"
#include "Unit.h"
#include "NamedSlots.h"
#include "WaitFor.h"
#include "app/AppQt.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/SectionFiles.h"
#include "editor/MainWindow.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSystem.h"
#include "core/UnitData.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namedslots::slotsNamedIn;

constexpr uint32_t kSeed = 13;

using apprun::findWindow;
using apprun::readBytes;
using apprun::runOnceWithMainWindow;
using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good:
// generous, for a sanitized build on a loaded machine, and for a transmit
// over a link that brings copies a second late and loses selects, which
// reads back the whole bank twice, a slot at a time, at 1.5 s a slot. Only a
// failing test waits that long.
constexpr int kDeadlineMs = 900000;

// The emulator program on ports of its own, with these --fault options.
class Emulator {
public:
    Emulator(const fs::path& dir, const QStringList& faults) {
        // A name of its own for each emulator: a port that comes back under
        // the name of one that left is another peer to the program's client.
        const QString name =
            QStringLiteral("Kuvo Cube transfers %1-%2").arg(QCoreApplication::applicationPid()).arg(++runs_);
        proc_.setProgram(QStringLiteral(KCUBE_UNITSIM));
        log_ = dir / "unitsim.log";
        proc_.setArguments(QStringList{"--name", name, "--seed", QString::number(kSeed), "--timeout", "1800", "--log",
                                       QString::fromStdString(log_.string()), "--state-out",
                                       QString::fromStdString(state_.string())} +
                           faults);
        childtest::endsWithThisProgram(proc_);
    }
    ~Emulator() { stop(); }
    // Stops it (it writes its memory first); true when it ended well.
    bool stop() {
        if (proc_.state() == QProcess::NotRunning) return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
        proc_.terminate();
        if (!proc_.waitForFinished(kDeadlineMs)) {
            proc_.kill();
            proc_.waitForFinished(5000);
            return false;
        }
        return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0;
    }
    // User preset n of the memory written at the stop, unpacked.
    std::string storedUserPreset(int n) const {
        const std::string key = (n < 10 ? "U 0" : "U ") + std::to_string(n) + " ";
        std::istringstream in(readBytes(state_));
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0) {
                std::string bytes;
                for (std::size_t i = key.size(); i + 1 < line.size(); i += 2)
                    bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
                return bytes;
            }
        return {};
    }
    bool start() {
        proc_.start();
        if (!proc_.waitForStarted(kDeadlineMs)) return false;
        return waitFor([&] { return proc_.readAllStandardOutput().contains("ready") || proc_.state() != QProcess::Running; },
                       kDeadlineMs) &&
               proc_.state() == QProcess::Running;
    }
    std::string errors() { return proc_.readAllStandardError().toStdString(); }
    // The messages it received, in hex ("F0 00 01 ..."), in order.
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        std::istringstream in(readBytes(log_));
        for (std::string line; std::getline(in, line);)
            if (const auto at = line.find(" < "); at != std::string::npos) out.push_back(line.substr(at + 3));
        return out;
    }
    // Lets the replies held until released (--fault hold=release:N) go.
    bool release() {
        proc_.write("release\n");
        return proc_.waitForBytesWritten(kDeadlineMs);
    }

private:
    static inline int runs_ = 0;
    QProcess proc_;
    fs::path log_;
    fs::path state_ = fs::path(std::getenv("KCUBE_TEST_TMP") ? std::getenv("KCUBE_TEST_TMP") : "/tmp") /
                      ("unitsim-state-" + std::to_string(QCoreApplication::applicationPid()) + ".txt");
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
        ASSERT_TRUE(jacktest::madeAskingAgain()->ok()) << "no MIDI client on the JACK server";
        resetAll();
        MidiPorts::clientFactory = jacktest::madeAskingAgain;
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

    // The slots of the program's user bank whose preset differs from
    // `presets` (unpacked), as "U-07".
    static std::vector<std::string> userSlotsUnlike(const std::function<std::string(int)>& presets) {
        std::vector<std::string> wrong;
        for (int i = 0; i < 100; ++i)
            if (unitsim::unpack(UnitData::presetBanks()[Bank::User][std::size_t(i)]->Data, 64) != presets(i))
                wrong.push_back("U-" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        return wrong;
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

// How often the emulator was asked for each user preset once a receive began,
// and for the global settings, which only the end fences of a receive ask for.
struct ReceiveAsks {
    std::vector<int> perSlot = std::vector<int>(100, 0);
    int fences = 0;
};
ReceiveAsks receiveAsks(const std::vector<std::string>& received) {
    const std::string request = unitsim::hex(unitsim::msg::requestStoredPreset(unitsim::User, 0)).substr(0, 30);
    const std::string globals = unitsim::hex(unitsim::msg::requestGlobals());
    ReceiveAsks asks;
    bool receiving = false;
    for (const std::string& m : received) {
        if (m.rfind(request, 0) == 0) {
            receiving = true;
            ++asks.perSlot[std::size_t(std::stoi(m.substr(30, 2), nullptr, 16))];
        }
        asks.fences += receiving && m == globals;
    }
    return asks;
}

// A receive that read no slot again: each slot asked for once, or twice
// where a round trip was made again because the server did lose an answer,
// and the global settings, which only end fences ask for, at most twice.
void expectNoSlotReadAgain(const ReceiveAsks& asks) {
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(asks.perSlot[std::size_t(i)] == 1 || asks.perSlot[std::size_t(i)] == 2)
            << "U-" << i << " asked for " << asks.perSlot[std::size_t(i)] << " times";
    EXPECT_LE(std::accumulate(asks.perSlot.begin(), asks.perSlot.end(), 0), 102) << "slots read again";
    EXPECT_GE(asks.fences, 1);
    EXPECT_LE(asks.fences, 2) << "slots read again, each with a fence of its own";
}

// On a link that loses and repeats nothing, a receive reads no slot twice,
// whatever the server marks as a possible loss (PipeWire's JACK marks one
// on most periods that run late or in the same period as the last, jackd's
// dummy driver now and then): the pass's end fence finds it regular, and no
// slot is read again to confirm it.
TEST_F(TransfersOnJack, OnACleanLinkAReceiveReadsNoSlotAgain) {
    startEmulator({});
    const int rc = runOnceWithMainWindow([&](MainWindow* main) { receiveBank(main, true); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wrongSlotsInTheDataFile(unitsim::User), std::vector<std::string>{});
    expectNoSlotReadAgain(receiveAsks(emulator->received()));
}

// The unit's answer to the main window's request for the global settings at
// its opening comes late (held until the test lets it go, and every reply
// after it behind it), and a receive begins meanwhile: the answer comes
// during the receive's first round trip. It is an answer the program is
// owed, not a copy of anything: the receive reads no slot again, and every
// slot is right.
TEST_F(TransfersOnJack, AnAnswerOwedToARequestMadeBeforeTheReceiveMakesNoSlotDoubtful) {
    startEmulator({"--fault", "only=0F", "--fault", "hold=release:1"});
    const auto asked = [&](const std::string& request) {
        const std::vector<std::string> received = emulator->received();
        return std::count(received.begin(), received.end(), unitsim::hex(request));
    };
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        ASSERT_TRUE(waitFor([&] { return asked(unitsim::msg::requestGlobals()) == 1; }, kDeadlineMs))
            << "the main window asked for the global settings";
        main->MidiReceiveUserData()->trigger();
        ReceiveWindow* w = ReceiveWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        ASSERT_TRUE(waitFor([&] { return asked(unitsim::msg::identityRequest()) >= 1; }, kDeadlineMs))
            << "the receive's first round trip began";
        ASSERT_TRUE(emulator->release());
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kDeadlineMs)) << "the receive ended";
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(wrongSlotsInTheDataFile(unitsim::User), std::vector<std::string>{});
    expectNoSlotReadAgain(receiveAsks(emulator->received()));
}

// The slots a transfer that stopped where the unit did not answer never
// reached: that one and those after it.
std::set<int> notReached(const std::string& said) {
    static const std::regex at(R"(did not answer at U-(\d\d))");
    std::set<int> unreached;
    if (std::smatch m; std::regex_search(said, m, at))
        for (int n = std::stoi(m[1]); n < 100; ++n) unreached.insert(n);
    return unreached;
}

// The link delivers every reply of the unit twice, the copy 5 ms to 3 s
// later: in order (every later reply waits behind it), or after newer
// replies. A late identity reply and a late answer can be taken for the
// next item's, and every answer after them one item late, so what a pass
// brought is confirmed slot by slot, on a link quiet for longer than the
// copies come late: with copies up to 1 s late, the user bank comes over
// with every preset in its own slot, and a transmit of a bank unlike the
// unit's in every slot leaves the unit holding each preset as written,
// neither of them stopping. Copies later than the longest quiet a transfer
// waits for may stop it: it then names the slots that may be wrong, and
// every slot it does not name is right. Each case is a program and an
// emulator of its own.
struct LateCopies {
    const char* gap;  // seconds from a reply to its copy
    bool overtaken;   // the copy comes after newer replies
    bool mayStop;     // later than the longest quiet: a transfer may stop, naming slots
};
class TransfersOnJackWithLateCopies : public TransfersOnJack, public ::testing::WithParamInterface<LateCopies> {};

TEST_P(TransfersOnJackWithLateCopies, RepliesComingTwiceLateOrAfterNewerOnesLeaveEverySlotRightBothWays) {
    const LateCopies& c = GetParam();
    QStringList faults{"--fault", "repeat", "--fault", QStringLiteral("repeat-gap=%1").arg(c.gap)};
    if (c.overtaken) faults << "--fault" << "repeat-overtaken";
    startEmulator(faults);
    std::vector<std::string> receivedWrong;
    std::string stopped;
    std::set<int> receiveNamed, transmitNamed;
    std::vector<std::string> written(100);
    const apprun::NoticeCatcher notices;
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        main->MidiReceiveUserData()->trigger();
        QPointer<ReceiveWindow> r = ReceiveWindow::existing();
        ASSERT_NE(r, nullptr);
        r->StartCom->click();
        // A window that closed may wait a while to be deleted: open is what
        // the window's accessor says.
        const auto receiving = [] { return ReceiveWindow::existing() != nullptr; };
        ASSERT_TRUE(waitFor([&] { return !receiving() || r->StartCom->isEnabled(); }, kDeadlineMs)) << "the receive ended";
        if (receiving()) {
            stopped = "receive: " + r->Stat->text().toStdString();
            receiveNamed = slotsNamedIn(stopped);
            receiveNamed.merge(notReached(stopped));
        }
        receivedWrong = userSlotsUnlike([&](int i) { return unit.preset(unitsim::User, i); });
        if (receiving()) r->close();
        // A bank unlike the unit's in every slot.
        for (int i = 0; i < 100; ++i) {
            std::string block = unit.preset(unitsim::User, i);
            block[3] = static_cast<char>((static_cast<unsigned char>(block[3]) + 1) % 100);
            written[std::size_t(i)] = block;
            UnitData::updatePreset(Bank::User, i, unitsim::pack(block), unit.presetName(unitsim::User, i));
        }
        main->TransmitUserPresetData()->trigger();
        QPointer<TransmitWindow> t = TransmitWindow::existing();
        ASSERT_NE(t, nullptr);
        t->StartCom->click();
        const auto transmitting = [] { return TransmitWindow::existing() != nullptr; };
        ASSERT_TRUE(waitFor([&] { return !transmitting() || t->StartCom->isEnabled(); }, kDeadlineMs))
            << "the transmit ended";
        if (transmitting()) {
            const std::string said = t->Stat->text().toStdString();
            stopped += " transmit: " + said;
            transmitNamed = slotsNamedIn(said);
            transmitNamed.merge(notReached(said));
            t->close();
        }
    });
    EXPECT_EQ(rc, 0);
    // A server that paused the program (a very busy machine) may make a
    // transfer stop as copies later than any quiet would, or as a unit that
    // does not answer: it stops saying so, as for copies later than that.
    const bool paused = std::any_of(notices.texts.begin(), notices.texts.end(), [](const std::string& t) {
        return t.rfind("The JACK server has paused the program", 0) == 0;
    });
    if (!c.mayStop && !paused) {
        EXPECT_EQ(stopped, "") << "a transfer stopped";
    }
    // Every slot that is wrong was named by a transfer that stopped, or not
    // reached by it.
    std::erase_if(receivedWrong, [&](const std::string& u) { return receiveNamed.count(std::stoi(u.substr(2))) > 0; });
    EXPECT_EQ(receivedWrong, std::vector<std::string>{}) << "received wrong, unnamed; " << stopped;
    ASSERT_TRUE(emulator->stop());
    std::vector<std::string> notHeld;
    for (int i = 0; i < 100; ++i)
        if (emulator->storedUserPreset(i) != written[std::size_t(i)] && !transmitNamed.count(i))
            notHeld.push_back(std::to_string(i));
    EXPECT_EQ(notHeld, std::vector<std::string>{}) << "the unit's slots unlike what was written, unnamed; " << stopped;
}

INSTANTIATE_TEST_SUITE_P(Gaps, TransfersOnJackWithLateCopies,
                         ::testing::Values(LateCopies{"0.005", false, false}, LateCopies{"0.02", true, false},
                                           LateCopies{"0.05", true, false}, LateCopies{"0.2", true, false},
                                           LateCopies{"0.5", true, false}, LateCopies{"1", true, false},
                                           LateCopies{"3", true, true}),
                         [](const ::testing::TestParamInfo<LateCopies>& info) {
                             return std::string(info.param.overtaken ? "Overtaken" : "InOrder") +
                                    std::to_string(std::lround(std::stod(info.param.gap) * 1000)) + "ms";
                         });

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
        // Where a message came that no round trip waited for (on a busy
        // machine, say, late answers to the main window's own requests at
        // its start), the receive names the slots it filled, as may be wrong.
        const std::string stopped =
            "The Kuvo Cube did not answer at U-17. The transfer was stopped; Start begins it again.";
        const std::string said = w->Stat->text().toStdString();
        EXPECT_TRUE(said == stopped || said == stopped + " U-00 to U-16 may not hold the Kuvo Cube's presets.")
            << said;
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
