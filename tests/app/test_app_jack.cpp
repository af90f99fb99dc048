// Whole runs of the program over a JACK server, with the unit emulator program
// as the unit: start-up finds it and shows its preset, an edit reaches it,
// and its user bank comes over into the program and the data file; a bank
// transfer whose answer the emulator loses asks again or stops saying where,
// and so does a Reset during a receive. Skipped when no JACK server is
// reachable.
//
// A dummy JACK server can drop MIDI in cycles a busy machine misses, so an
// exchange that brought no answer is asked for again; what arrives is checked
// exactly. The waits are for what the emulator logs or the program receives;
// how long anything takes is not checked, as a loaded machine may take any
// time.
#include "AppRunKit.h"
#include "ChildProcess.h"
#include "ClientAskingAgain.h"
#include "ControlsTest.h"
#include "JackServer.h"
#include "JackView.h"
#include "ResetAll.h"
#include "Unit.h"
#include "WaitFor.h"
#include "app/AppQt.h"
#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/StaticText.h"
#include "controls/ValueLabels.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/CurrentValues.h"
#include "core/PortChoice.h"
#include "core/SectionFiles.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupWindow.h"
#include "midi/MidiSystem.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSeed = 11;

using apprun::findWindow;
using apprun::readBytes;
using apprun::runOnceWithMainWindow;
using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good:
// generous, as a sanitized build on a loaded machine may take many seconds
// for what a quiet one does at once (the program's start-up among them). Only
// a failing test waits that long. A transmit of the whole user bank with a
// lost acknowledgement takes about a minute on a quiet machine; two other
// runs on its two cores made it take more than three.
constexpr int kDeadlineMs = 600000;

// Waits for done; each time `ms` pass without it, asks again, until
// kDeadlineMs passed.
bool waitAsking(const std::function<bool()>& done, const std::function<void()>& ask, int ms) {
    const QDeadlineTimer deadline(kDeadlineMs);
    while (!waitFor(done, ms)) {
        if (deadline.hasExpired()) return false;
        ask();
    }
    return true;
}

fs::path scratch(const std::string& name) {
    const char* base = std::getenv("KCUBE_TEST_TMP");
    fs::path dir = fs::path(base ? base : "/tmp/kcube-test-app-jack") / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One message the emulator received: seconds since it started, and the bytes
// in hex.
struct Logged {
    double at;
    std::string hex;
};

// The emulator program on its own ports, with its log and its memory written
// when it stops. A server shows a client that has ended a while longer, and
// one just opened a while later (PipeWire's JACK under load for seconds,
// most of all for one whose ports were connected): a start and a stop end
// only once the server, as a patchbay sees it, shows both of its ports, or
// none, so that the program, which takes the ports it finds when it starts,
// never finds the ports of one that has ended instead of the one running.
class Emulator {
public:
    // faults: --fault options for the emulator program.
    Emulator(const jackview::ServerView& view, const fs::path& dir, QStringList faults = {})
        : view_(view), log_(dir / "unitsim.log"), state_(dir / "state.txt"),
          name_(QStringLiteral("Kuvo Cube app-e2e %1-%2").arg(QCoreApplication::applicationPid()).arg(++runs_)),
          faults_(std::move(faults)) {}
    ~Emulator() { stop(); }

    bool start() {
        proc_.setProgram(QStringLiteral(KCUBE_UNITSIM));
        proc_.setArguments(QStringList{"--name", name_, "--seed", QString::number(kSeed), "--timeout", "1800", "--log",
                            QString::fromStdString(log_.string()), "--state-out",
                            QString::fromStdString(state_.string())} +
                           faults_);
        childtest::endsWithThisProgram(proc_);
        proc_.start();
        // Its readiness line, however long a loaded machine takes to print it.
        if (!proc_.waitForStarted(kDeadlineMs)) return false;
        return waitFor([&] { return proc_.readAllStandardOutput().contains("ready") || proc_.state() != QProcess::Running; },
                       kDeadlineMs) &&
               proc_.state() == QProcess::Running && view_.comesTrue([&] { return portsShown().size() == 2; });
    }
    // Stops it (it writes its memory first); true when it ended well.
    bool stop() {
        if (proc_.state() == QProcess::NotRunning)
            return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0 && gone();
        proc_.terminate();
        if (!proc_.waitForFinished(kDeadlineMs)) {
            proc_.kill();
            proc_.waitForFinished(5000);
            return false;
        }
        return proc_.exitStatus() == QProcess::NormalExit && proc_.exitCode() == 0 && gone();
    }
    std::string errors() { return proc_.readAllStandardError().toStdString(); }

    // How many times this message was received so far.
    int count(const std::string& hex) const {
        int n = 0;
        for (const Logged& l : received()) n += l.hex == hex;
        return n;
    }
    // Every message received so far, in order; given until, those logged
    // before the first line that holds it.
    std::vector<Logged> received(const std::string& until = {}) const {
        std::vector<Logged> out;
        std::istringstream in(readBytes(log_));
        for (std::string line; std::getline(in, line) && (until.empty() || line.find(until) == std::string::npos);) {
            const auto mark = line.find(" < ");
            if (mark == std::string::npos) continue;
            out.push_back({std::stod(line.substr(0, mark)), line.substr(mark + 3)});
        }
        return out;
    }
    // For each line of the log that holds mark, the last message received
    // before it that starts with prefix (empty where none came before it).
    std::vector<std::string> receivedBefore(const std::string& mark, const std::string& prefix) const {
        std::vector<std::string> out;
        std::string last;
        std::istringstream in(readBytes(log_));
        for (std::string line; std::getline(in, line);) {
            if (line.find(mark) != std::string::npos) out.push_back(last);
            const auto at = line.find(" < ");
            if (at != std::string::npos && line.compare(at + 3, prefix.size(), prefix) == 0) last = line.substr(at + 3);
        }
        return out;
    }
    // The first message received with this hex, or nullptr.
    static const Logged* first(const std::vector<Logged>& log, const std::string& hex) {
        for (const Logged& l : log)
            if (l.hex == hex) return &l;
        return nullptr;
    }
    // A line of the memory written at the stop ("EP", "U 07", ...): its hex
    // digits as bytes.
    std::string stateItem(const std::string& key) const {
        std::istringstream in(readBytes(state_));
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key + " ", 0) == 0) {
                const std::string digits = line.substr(key.size() + 1);
                std::string bytes;
                for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
                    bytes.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
                return bytes;
            }
        return {};
    }

private:
    // Its ports as the server shows them: its input's client has its name,
    // and its output's the same name made unique by the server.
    std::vector<std::string> portsShown() const {
        const std::string name = name_.toStdString();
        std::vector<std::string> mine;
        for (const std::string& port : view_.portsStartingWith(name))
            if (port.rfind(name + ":", 0) == 0 || port.rfind(name + "-", 0) == 0) mine.push_back(port);
        return mine;
    }
    bool gone() const { return view_.comesTrue([&] { return portsShown().empty(); }); }

    const jackview::ServerView& view_;
    QProcess proc_;
    fs::path log_, state_;
    QString name_;
    QStringList faults_;
    static inline int runs_ = 0;
};

const std::string kIdentityRequest = "F0 7E 7F 06 01 F7";
const std::string kGlobalsRequest = "F0 00 01 05 01 00 02 00 0E F7";
const std::string kEditRequest = "F0 00 01 05 01 00 02 00 0A F7";

class WholeProgramOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(App::instance(), nullptr);
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        // main has found the server; a client that cannot reach it now is a fault.
        ASSERT_TRUE(jacktest::madeAskingAgain()->ok()) << "no MIDI client on the JACK server";
        resetAll();
        MidiPorts::clientFactory = jacktest::madeAskingAgain;
        dir = scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));
        view = std::make_unique<jackview::ServerView>();
        ASSERT_TRUE(view->ok()) << "the test's look at the server did not start";
        emulator = std::make_unique<Emulator>(*view, dir);
        ASSERT_TRUE(emulator->start()) << emulator->errors();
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

    // The windows as the unit's answers leave them: the globals and the edit
    // buffer on the main window's controls, and, once the user opens "Midi
    // Setup", the identity reply there.
    void expectTheUnitShown(MainWindow* main) {
        EXPECT_TRUE(PortChoice::unitPortsFound());
        EXPECT_TRUE(main->StatKC->isHidden());

        const std::string edit = unit.editPreset();
        const std::string name = unitsim::decodeName(edit.substr(32, 6));
        auto editShown = [&] {
            if (main->CurPName->text().toStdString() != name) return false;
            for (const auto& [i, c] : main->ParC.members())
                if (c->Value != static_cast<unsigned char>(edit[std::size_t(i)])) return false;
            return true;
        };
        EXPECT_TRUE(waitAsking(editShown, [] { UnitCodes::requestDump(10, 0, 0); }, 3000));
        for (const auto& [i, c] : main->ParC.members())
            EXPECT_EQ(c->Value, static_cast<unsigned char>(edit[std::size_t(i)])) << "ParC " << i;
        EXPECT_EQ(main->CurPName->text().toStdString(), name);

        const std::string globals = unit.globals();
        auto globalsShown = [&] {
            for (const auto& [g, m] : main->ParM.members())
                if (m->Value != static_cast<unsigned char>(globals[std::size_t(g)])) return false;
            return true;
        };
        EXPECT_TRUE(waitAsking(globalsShown, [] { UnitCodes::requestDump(14, 0, 0); }, 3000));
        for (const auto& [g, m] : main->ParM.members())
            EXPECT_EQ(m->Value, static_cast<unsigned char>(globals[std::size_t(g)])) << "ParM " << g;
        // The footswitch boxes name the unit's functions.
        for (int g : {3, 4}) {
            const int code = static_cast<unsigned char>(globals[std::size_t(g)]);
            EXPECT_FALSE(ValueLabels::globalValueTexts()[std::size_t(g)][std::size_t(code)].empty()) << "footswitch " << g;
            EXPECT_EQ(main->ParM[g]->ValueLabel.toStdString(), ValueLabels::globalValueTexts()[std::size_t(g)][std::size_t(code)]);
        }

        // Shown, the set-up window asks who is there and tells the answer.
        MidiSetupWindow* setup = MidiSetupWindow::existing();
        ASSERT_NE(setup, nullptr);
        setup->show();
        setup->activateWindow();
        EXPECT_TRUE(waitAsking([&] { return setup->Stat->text() == "KuvoCube Connected"; },
                               [&] { setup->Event_Activate(); }, 2000))
            << setup->Stat->text().toStdString();
        setup->hide();
    }

    // The emulator of the test started again, with these faults (its log
    // and memory file begin afresh).
    void restartEmulator(const QStringList& faults) {
        emulator.reset();
        fs::remove(dir / "unitsim.log");
        fs::remove(dir / "state.txt");
        emulator = std::make_unique<Emulator>(*view, dir, faults);
        ASSERT_TRUE(emulator->start()) << emulator->errors();
    }

    // The program's user bank as hex lines of unpacked presets, and the
    // unit's: the emulator's memory written at its stop (stopped), or its
    // start (unitStart).
    static std::vector<std::string> programUserBank() {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i)
            out.push_back(unitsim::hex(unitsim::unpack(UnitData::presetBanks()[Bank::User][std::size_t(i)]->Data, 64)));
        return out;
    }
    std::vector<std::string> stoppedUnitUserBank() const {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i)
            out.push_back(unitsim::hex(emulator->stateItem((i < 10 ? "U 0" : "U ") + std::to_string(i))));
        return out;
    }
    std::vector<std::string> unitStartUserBank() const {
        std::vector<std::string> out;
        for (int i = 0; i < 100; ++i) out.push_back(unitsim::hex(unit.preset(unitsim::User, i)));
        return out;
    }

    unitsim::Unit unit{kSeed};  // the emulator's state at its start
    fs::path dir;
    std::unique_ptr<jackview::ServerView> view;
    std::unique_ptr<Emulator> emulator;
};

TEST_F(WholeProgramOnJack, StartsOnTheUnitAsksForItsSettingsAndPresetAndShowsThem) {
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        // The set-up window is opened once the emulator has logged the request
        // for the edit buffer (the time allowed is only a bound on a failure).
        EXPECT_TRUE(waitFor([&] { return Emulator::first(emulator->received(), kEditRequest) != nullptr; }, kDeadlineMs));
        expectTheUnitShown(main);
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(emulator->stop());

    // The main window asks for the settings when it opens and, when its timer
    // fires, for the edit buffer; the identity request waits for the set-up
    // window to be shown. (The timer's second is the main window's own test:
    // the emulator logs a message when it gets to reading it, which on a
    // loaded machine can be any time later.)
    const std::vector<Logged> log = emulator->received();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].hex, kGlobalsRequest);
    const Logged* edit = Emulator::first(log, kEditRequest);
    const Logged* identity = Emulator::first(log, kIdentityRequest);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(identity, nullptr);
    EXPECT_GT(identity - log.data(), edit - log.data());
    // Nothing but requests went to the unit: its memory is as it began.
    EXPECT_EQ(emulator->stateItem("EP"), unit.editPreset());
}

TEST_F(WholeProgramOnJack, AnEditReachesTheUnitAndItsUserBankComesOverIntoTheDataFile) {
    int edited = -1;
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        expectTheUnitShown(main);

        // One wheel step on the knob of preset parameter 12.
        Parameter* knob = main->ParC[12];
        ASSERT_NE(knob, nullptr);
        const int before = knob->Value;
        controlstest::wheel(knob, before < knob->Max ? 120 : -120);
        edited = knob->Value;
        EXPECT_NE(edited, before);
        EXPECT_EQ(CurrentValues::presetValues()[12], edited);

        // Midi > Receive User Data, Start.
        main->MidiReceiveUserData()->trigger();
        ReceiveWindow* receiveWindow = ReceiveWindow::existing();
        ASSERT_NE(receiveWindow, nullptr);
        EXPECT_EQ(BankTransfer::kind(), TransferKind::UserPresets);
        EXPECT_TRUE(receiveWindow->isVisible());
        receiveWindow->StartCom->click();
        // The window closes itself once the 100th preset is stored. A request
        // or an answer lost on the way is asked for again by the receive itself.
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, 5 * kDeadlineMs)) << "the receive ended";
        std::vector<std::string> bank, unitBank;
        for (int i = 0; i < 100; ++i) {
            bank.push_back(unitsim::hex(UnitData::presetBanks()[Bank::User][std::size_t(i)]->Data));
            unitBank.push_back(unitsim::hex(unitsim::pack(unit.preset(unitsim::User, i))));
        }
        EXPECT_EQ(bank, unitBank);
        std::vector<std::string> expected, stored, listed;
        for (int i = 0; i < 100; ++i) {
            expected.push_back(unit.presetName(unitsim::User, i));
            stored.push_back(UnitData::presetBanks()[Bank::User][std::size_t(i)]->Name);
            listed.push_back(main->PrGrid->Cell(i, 1).toStdString());
        }
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(listed, expected);
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(emulator->stop());

    // The edit is in the unit's edit buffer, and nothing else changed there.
    std::string edit = unit.editPreset();
    edit[12] = static_cast<char>(edited);
    EXPECT_EQ(unitsim::hex(emulator->stateItem("EP")), unitsim::hex(edit));

    // The data file written at quit holds the unit's user presets and names.
    const std::string file = readBytes(dir / "config" / "KuvoCubeSE" / "kcub.dat");
    const std::string presets = SectionFiles::sectionBody(file, "UPB");
    const std::string names = SectionFiles::sectionBody(file, "UPNB");
    ASSERT_EQ(presets.size(), 7400u);
    ASSERT_EQ(names.size(), 5000u);
    std::vector<std::string> filedPresets, filedNames, unitPresets, unitNames;
    for (int i = 0; i < 100; ++i) {
        filedPresets.push_back(unitsim::hex(presets.substr(std::size_t(i) * 74, 74)));
        filedNames.push_back(names.substr(std::size_t(i) * 50, 50));
        unitPresets.push_back(unitsim::hex(unitsim::pack(unit.preset(unitsim::User, i))));
        unitNames.push_back(unit.presetName(unitsim::User, i) + std::string(44, ' '));
    }
    EXPECT_EQ(filedPresets, unitPresets);
    EXPECT_EQ(filedNames, unitNames);
}

// The ports the program listed and the rows it chose for the unit, for the
// message of a transfer that heard nothing of the unit.
std::string portsListed() {
    std::string out = "unit output row " + std::to_string(PortChoice::unitOutputRow()) + " of [";
    for (int i = 1; i <= MidiPorts::destinationCount(); ++i)
        out += (i > 1 ? "; " : "") + MidiPorts::destinationLabels()[std::size_t(i)];
    out += "], unit input row " + std::to_string(PortChoice::unitInputRow()) + " of [";
    for (int i = 1; i <= MidiPorts::sourceCount(); ++i)
        out += (i > 1 ? "; " : "") + MidiPorts::sourceLabels()[std::size_t(i)];
    return out + "]";
}

// What the server shows connected to the ports the program chose, as a
// patchbay sees it.
std::string connectionsShown(const jackview::ServerView& view) {
    std::string out;
    for (const std::string& port : {MidiPorts::destinationLabels()[std::size_t(PortChoice::unitOutputRow() + 1)],
                                    MidiPorts::sourceLabels()[std::size_t(PortChoice::unitInputRow() + 1)]}) {
        out += "; " + port + " connected to [";
        if (const auto list = view.connectionsOf(port.c_str())) {
            for (std::size_t i = 0; i < list->size(); ++i) out += (i ? ", " : "") + (*list)[i];
        } else {
            out += "no such port shown";
        }
        out += "]";
    }
    return out;
}

// A request for a user preset as the emulator logs it, up to the preset's
// number.
const std::string kUserPresetRequest = "F0 00 01 05 01 00 02 00 05 01 ";

// The unit's answer to the request for a preset is lost (U-17's, or U-16's
// where the main window had not yet asked for the edit buffer, whose answer
// the link counts too), and so is the answer to that request sent again: the
// unit answers the round trips, so the receive asks for that preset a third
// time and the whole user bank comes over.
TEST_F(WholeProgramOnJack, AReceiveWhoseAnswerIsLostTwiceAsksAgainAndBringsTheWholeBank) {
    restartEmulator({"--fault", "only=02", "--fault", "drop=18:2"});
    std::vector<std::string> received;
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        main->MidiReceiveUserData()->trigger();
        ReceiveWindow* w = ReceiveWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kDeadlineMs))
            << "the receive ended: " << (ReceiveWindow::existing() ? w->Stat->text().toStdString() : "");
        received = programUserBank();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(emulator->stop());
    EXPECT_EQ(received, unitStartUserBank());
    // Asked again where the link lost: each request whose answer was lost
    // (the two usually for one preset) once more than its answers lost. The
    // emulator answers each request at once, so a lost answer's request is
    // the last one it received before the loss.
    const std::vector<std::string> lostFor = emulator->receivedBefore(" lost-out ", kUserPresetRequest);
    ASSERT_EQ(lostFor.size(), 2u) << "the link lost two answers";
    for (const std::string& request : lostFor)
        EXPECT_GT(emulator->count(request), static_cast<int>(std::count(lostFor.begin(), lostFor.end(), request)))
            << request;
}

// A select of a user preset as the emulator logs it, up to the preset's
// number.
const std::string kUserPresetSelect = "F0 00 01 05 01 00 02 00 09 01 ";

// The acknowledgement of a write is lost (the seventh: U-06's, or an earlier
// preset's where the program wrote one again because its client may have
// lost a period, as on a busy machine's PipeWire): that write goes once more,
// and the transmit goes on to write the whole user bank.
TEST_F(WholeProgramOnJack, ATransmitWhoseAcknowledgementIsLostWritesThatPresetAgainAndTheWholeBank) {
    restartEmulator({"--fault", "only=11", "--fault", "drop=7"});
    std::vector<std::string> sent;
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        main->TransmitUserPresetData()->trigger();
        TransmitWindow* w = TransmitWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        EXPECT_TRUE(waitFor([] { return TransmitWindow::existing() == nullptr; }, kDeadlineMs)) << "the transmit ended";
        sent = programUserBank();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(emulator->stop());
    EXPECT_EQ(stoppedUnitUserBank(), sent);
    // The emulator acknowledges each write at once, so the write whose
    // acknowledgement was lost is the last select it received before the
    // loss; that select comes again after it.
    const std::vector<std::string> lostFor = emulator->receivedBefore(" lost-out ", kUserPresetSelect);
    ASSERT_EQ(lostFor.size(), 1u) << "the link lost one acknowledgement";
    const auto selects = [&](const std::vector<Logged>& log) {
        return std::count_if(log.begin(), log.end(), [&](const Logged& l) { return l.hex == lostFor[0]; });
    };
    EXPECT_GT(selects(emulator->received()), selects(emulator->received(" lost-out "))) << lostFor[0];
}

// A link that loses messages each way: of the program's selects, dumps and
// identity requests, the 15th and 16th (the dump of U-04 and the select of
// its write made again), and two acknowledgements in a row of the unit's:
// the transmit goes on to its end without stopping, and the unit ends with
// every preset in its own slot.
//
// The link counts what the program sends. A program whose MIDI client ran
// late for the server's periods (a busy machine's PipeWire) rightly asks
// again for what may have been lost, so the 15th and 16th can be other
// messages, an identity request among them: the bank must still come out
// right, and the transmit is made again, at most three times in all, until
// the link lost both a select and a dump.
TEST_F(WholeProgramOnJack, ATransmitOverALinkThatLosesMessagesEachWayEndsWithEverySlotRight) {
    constexpr int kAttempts = 3;
    const std::string header = " F0 00 01 05 01 00 02 00 ";
    const std::vector<std::string> losses = {"lost-in" + header + "09", "lost-in" + header + "02",
                                             "lost-out" + header + "11"};
    for (int attempt = 1;; ++attempt) {
        // Each attempt as a fresh program's first run: no settings left from
        // the last, which chose the emulator run before.
        fs::remove_all(dir / "config");
        restartEmulator({"--fault", "lose-only=09,02,7E", "--fault", "lose=15:2", "--fault", "only=11", "--fault",
                         "drop=30:2"});
        std::vector<std::string> sent;
        std::string stopped, ports;
        const int rc = runOnceWithMainWindow([&](MainWindow* main) {
            // A bank unlike the unit's in every slot.
            for (int i = 0; i < 100; ++i) {
                std::string block = unit.preset(unitsim::User, i);
                block[3] = static_cast<char>((static_cast<unsigned char>(block[3]) + 1) % 100);
                UnitData::updatePreset(Bank::User, i, unitsim::pack(block), unit.presetName(unitsim::User, i));
            }
            main->TransmitUserPresetData()->trigger();
            QPointer<TransmitWindow> w = TransmitWindow::existing();
            ASSERT_NE(w, nullptr);
            w->StartCom->click();
            // A window that closed may wait a while to be deleted: open is
            // what the window's accessor says.
            const auto transmitting = [] { return TransmitWindow::existing() != nullptr; };
            EXPECT_TRUE(waitFor([&] { return !transmitting() || w->StartCom->isEnabled(); }, kDeadlineMs))
                << "the transmit ended";
            if (transmitting()) {
                stopped = w->Stat->text().toStdString();
                ports = portsListed() + connectionsShown(*view);
                w->close();
            }
            sent = programUserBank();
        });
        EXPECT_EQ(rc, 0) << "attempt " << attempt;
        ASSERT_TRUE(emulator->stop());
        const std::string log = readBytes(dir / "unitsim.log");
        // What the unit heard and said is the first thing to look at when
        // it seemed not to answer.
        EXPECT_EQ(stopped, "") << "the transmit stopped (attempt " << attempt << "); " << ports
                               << "\nthe emulator's log, its end:\n"
                               << log.substr(log.size() - std::min<std::size_t>(log.size(), 8000));
        EXPECT_EQ(stoppedUnitUserBank(), sent) << "attempt " << attempt;
        if (HasFailure()) return;
        std::vector<std::string> missed;
        for (const std::string& lost : losses)
            if (log.find(lost) == std::string::npos) missed.push_back(lost);
        if (missed.empty()) break;
        // Whether the program asked the unit again before the link's first
        // loss: a select (of a round trip made again) that came twice, or an
        // identity request asked again on its own. Only then may the losses
        // have missed their aim.
        bool askedAgain = false;
        std::vector<std::string> selects;
        int identityRequests = 0;
        for (const Logged& l : emulator->received(" lost-in ")) {
            if (l.hex == kIdentityRequest) ++identityRequests;
            if (l.hex.rfind(header.substr(1) + "09", 0) != 0) continue;
            askedAgain = askedAgain || std::find(selects.begin(), selects.end(), l.hex) != selects.end();
            selects.push_back(l.hex);
        }
        askedAgain = askedAgain || identityRequests > static_cast<int>(selects.size());
        ASSERT_TRUE(askedAgain && log.find(" lost-in ") != std::string::npos)
            << "nothing lost of " << missed.front() << " (attempt " << attempt << ")";
        if (attempt == kAttempts) {
            GTEST_SKIP() << "in each of " << kAttempts << " attempts the program asked again for something before "
                         << "the link's losses, which then missed " << missed.front()
                         << ": the machine is too busy for this case";
        }
    }
}

// "Midi Setup" > Reset while the user bank comes over: the receive stops
// where it was and the window says so; Start then brings the whole bank
// over the new connection.
TEST_F(WholeProgramOnJack, AResetDuringAReceiveStopsItSayingSoAndStartBringsTheWholeBank) {
    std::vector<std::string> received;
    const int rc = runOnceWithMainWindow([&](MainWindow* main) {
        main->MidiReceiveUserData()->trigger();
        ReceiveWindow* w = ReceiveWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        ASSERT_TRUE(waitFor([] { return BankTransfer::nextSlot() >= 5; }, kDeadlineMs)) << "five presets came";
        MidiSetupWindow* setup = MidiSetupWindow::existing();
        ASSERT_NE(setup, nullptr);
        setup->Reset1->click();
        const QString at = QStringLiteral("U-%1").arg(BankTransfer::nextSlot(), 2, 10, QChar('0'));
        // A link that brought a late or repeated answer has the slots filled
        // named besides, as not confirmed.
        const std::string said = w->Stat->text().toStdString();
        const std::string stop = "The MIDI ports were reset (Midi Setup) at " + at.toStdString() +
                                 ". The transfer was stopped; Start begins it again.";
        EXPECT_EQ(said.substr(0, stop.size()), stop);
        EXPECT_TRUE(w->StartCom->isEnabled());
        EXPECT_FALSE(BankTransfer::running());
        w->StartCom->click();
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kDeadlineMs)) << "the receive ended";
        received = programUserBank();
    });
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(emulator->stop());
    EXPECT_EQ(received, unitStartUserBank());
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
