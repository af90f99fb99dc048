// kcube-transfer-rounds ROUNDS [FAULT...]: runs the whole program over the
// JACK server the environment names (an asynchronous one, without --sync, is
// the hard case) against the unit emulator program, with each FAULT as one
// of its --fault options ("repeat", "repeat-gap=0.03", ...), ROUNDS times:
// per round, Midi >
// "Receive User Data" with every slot checked against the unit's memory, then
// Midi > "Transmit User Data" of a bank that differs from the unit's in every
// slot, with the unit's memory, written when the emulator stops, checked
// slot by slot. It prints a line per round (slots wrong; items asked for,
// written or read back more than once, as the emulator logged them: a
// preset the read-back finds not held as written is written again, and then
// every preset is read back again) and the totals, and exits 0 only when
// every slot of every round was right. A transfer that stops (an answer lost
// twice) is started again with Start, as a user would, up to
// kStartsAtMost times in all; a transfer started again asks for or writes
// the whole bank again, which the counts of items asked again then include.
// The files of a round that went wrong (the emulator's log among them) are
// kept, in a folder it names.
#include "ChildProcess.h"
#include "ResetAll.h"
#include "Unit.h"
#include "WaitFor.h"
#include "app/AppQt.h"
#include "core/App.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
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

constexpr int kDeadlineMs = 600000;
constexpr int kStartsAtMost = 3;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How many user slots the emulator was asked for more than once, as it
// logged the requests: before the first write, by stored-preset requests
// (05 01 n: the receive); from it on, by selects (09 01 n: the writes) and
// by stored-preset requests (the transmit's read-back).
struct AskedAgain {
    int received = 0, written = 0, readBack = 0;
};
AskedAgain askedAgain(const fs::path& log) {
    std::vector<int> received(100, 0), written(100, 0), readBack(100, 0);
    std::istringstream in(readBytes(log));
    const std::string head = " < F0 00 01 05 01 00 02 00 ";
    bool writing = false;
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(head);
        if (at == std::string::npos) continue;
        const std::string command = line.substr(at + head.size(), 6);
        if (command != "09 01 " && command != "05 01 ") continue;
        const bool select = command == "09 01 ";
        writing = writing || select;
        const int n = std::stoi(line.substr(at + head.size() + 6, 2), nullptr, 16);
        if (n < 0 || n >= 100) continue;
        ++(select ? written : writing ? readBack : received)[std::size_t(n)];
    }
    AskedAgain again;
    for (std::size_t n = 0; n < 100; ++n) {
        again.received += received[n] > 1;
        again.written += written[n] > 1;
        again.readBack += readBack[n] > 1;
    }
    return again;
}

// User preset n of the emulator's memory file, unpacked.
std::string statePreset(const fs::path& state, int n) {
    std::istringstream in(readBytes(state));
    char key[8];
    std::snprintf(key, sizeof key, "U %02d ", n);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) {
            std::string bytes;
            for (std::size_t i = 5; i + 1 < line.size(); i += 2) bytes.push_back(char(std::stoi(line.substr(i, 2), nullptr, 16)));
            return bytes;
        }
    return {};
}

struct Round {
    int receiveWrong = 100, transmitWrong = 100;
    AskedAgain again;
    int receiveRestarts = 0, transmitRestarts = 0;  // Start pressed again after a stop
    bool stopped = false;  // a transfer still stopped before its end after the last Start
};

// Presses the window's Start until the transfer ends, kStartsAtMost times at
// the most; each stop's text goes to stderr. Returns how many times Start
// was pressed again; stopped tells whether the window was still open at the
// end (and then closes it).
template <typename Window>
int startUntilDone(Window* w, int round, bool& stopped) {
    int restarts = 0;
    for (int start = 0; start < kStartsAtMost; ++start) {
        if (start > 0) ++restarts;
        w->StartCom->click();
        testwait::waitFor([&] { return !Window::existing() || w->StartCom->isEnabled(); }, kDeadlineMs);
        if (!Window::existing()) return restarts;
        std::fprintf(stderr, "round %d: %s\n", round + 1, w->Stat->text().toStdString().c_str());
    }
    stopped = true;
    w->close();
    return restarts;
}

Round runRound(int round, const fs::path& dir, const QStringList& faults) {
    Round r;
    const uint32_t seed = uint32_t(round + 1);
    const unitsim::Unit unit(seed);
    resetAll();
    fs::remove_all(dir);
    fs::create_directories(dir);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir / "config").string()));

    QProcess sim;
    sim.setProgram(QStringLiteral(KCUBE_UNITSIM));
    // A name of its own each round: a port that comes back under the name of
    // one that left is another peer to the program's client.
    QStringList arguments{"--name", QStringLiteral("Kuvo Cube rounds %1-%2").arg(QCoreApplication::applicationPid()).arg(round + 1),
                          "--seed", QString::number(seed), "--log", QString::fromStdString((dir / "sim.log").string()),
                          "--state-out", QString::fromStdString((dir / "state.txt").string())};
    for (const QString& fault : faults) arguments << "--fault" << fault;
    sim.setArguments(arguments);
    childtest::endsWithThisProgram(sim);
    sim.start();
    if (!sim.waitForStarted(kDeadlineMs) ||
        !testwait::waitFor([&] { return sim.readAllStandardOutput().contains("ready"); }, kDeadlineMs)) {
        std::fprintf(stderr, "round %d: the emulator did not start\n", round + 1);
        return r;
    }

    std::vector<std::string> sentBank;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        MainWindow* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<MainWindow*>(w)) main = m;
        if (!main || !main->isVisible()) return;
        poll.stop();
        QTimer::singleShot(0, [&, main] {
            main->MidiReceiveUserData()->trigger();
            ReceiveWindow* rw = ReceiveWindow::existing();
            if (!rw) {
                main->close();
                return;
            }
            r.receiveRestarts = startUntilDone(rw, round, r.stopped);
            r.receiveWrong = 0;
            for (int i = 0; i < 100; ++i) {
                if (UnitData::presetBanks()[Bank::User][std::size_t(i)]->Data == unitsim::pack(unit.preset(unitsim::User, i))) continue;
                ++r.receiveWrong;
                std::fprintf(stderr, "round %d: U-%02d received is not the unit's\n", round + 1, i);
            }

            // A bank that differs from the unit's user bank in every slot: its factory bank.
            for (int i = 0; i < 100; ++i) {
                sentBank.push_back(unit.preset(unitsim::Factory, i));
                UnitData::updatePreset(Bank::User, i, unitsim::pack(sentBank.back()), unit.presetName(unitsim::Factory, i));
            }
            main->TransmitUserPresetData()->trigger();
            TransmitWindow* tw = TransmitWindow::existing();
            if (!tw) {
                main->close();
                return;
            }
            r.transmitRestarts = startUntilDone(tw, round, r.stopped);
            main->close();
        });
    });
    poll.start();
    App::runProgram();
    sim.terminate();
    sim.waitForFinished(kDeadlineMs);

    r.transmitWrong = 0;
    for (int i = 0; i < 100; ++i) {
        if (sentBank.size() == 100 && statePreset(dir / "state.txt", i) == sentBank[std::size_t(i)]) continue;
        ++r.transmitWrong;
        std::fprintf(stderr, "round %d: the unit's U-%02d is not the preset written there\n", round + 1, i);
    }
    r.again = askedAgain(dir / "sim.log");

    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows.append(w);
    for (const QPointer<QWidget>& w : windows) delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: kcube-transfer-rounds ROUNDS [FAULT...]\n");
        return 2;
    }
    QStringList faults;
    for (int i = 2; i < argc; ++i) faults << QString::fromLocal8Bit(argv[i]);
    qputenv("KCUBE_MIDI_API", "jack");
    qputenv("JACK_NO_START_SERVER", "1");
    App::Application app(argc, argv);
    const char* base = std::getenv("KCUBE_TEST_TMP");
    const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "kcube-transfer-rounds";

    int wrong = 0, receivesAgain = 0, transmitsAgain = 0, restarted = 0, stopped = 0;
    for (int i = 0; i < rounds; ++i) {
        const Round r = runRound(i, dir, faults);
        std::printf("round %d: receive %d slots wrong, %d asked for again, started again %d times; transmit %d slots "
                    "wrong, %d written again, %d read back again, started again %d times%s\n",
                    i + 1, r.receiveWrong, r.again.received, r.receiveRestarts, r.transmitWrong, r.again.written,
                    r.again.readBack, r.transmitRestarts, r.stopped ? "; a transfer still stopped" : "");
        std::fflush(stdout);
        if (r.receiveWrong + r.transmitWrong > 0 || r.stopped) {
            // The emulator's log and the program's files of a round that
            // went wrong stay for a look; the next round starts afresh.
            const fs::path kept = dir.string() + "-round-" + std::to_string(i + 1);
            std::error_code ec;
            fs::remove_all(kept, ec);
            fs::rename(dir, kept, ec);
            if (!ec) std::printf("round %d: its files are kept in %s\n", i + 1, kept.c_str());
        }
        wrong += r.receiveWrong + r.transmitWrong;
        receivesAgain += r.again.received > 0;
        transmitsAgain += r.again.written > 0 || r.again.readBack > 0;
        restarted += (r.receiveRestarts > 0) + (r.transmitRestarts > 0);
        stopped += r.stopped;
    }
    std::printf("%d rounds: %d slots wrong; receives that asked again: %d; transmits that wrote or read back again: %d; "
                "transfers started again: %d; transfers still stopped: %d\n",
                rounds, wrong, receivesAgain, transmitsAgain, restarted, stopped);
    delete MainWindow::get();
    return wrong == 0 && stopped == 0 ? 0 : 1;
}
