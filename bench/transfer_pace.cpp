// kcube-transfer-pace: one bank transfer of the whole program over JACK,
// timed, for bench/transfers_din_pace.sh to set beside the least client
// (kcube-least-transfer) making the same requests.
//
// The program starts as a user starts it (its main window shown, the unit
// found by name on the JACK server the environment names); then Midi >
// "Receive User Data" and Start, or, for a transmit, the user bank set to the
// emulator's factory bank (from SEED, as the least client writes it), Midi >
// "Transmit User Data" and Start. It prints the seconds from Start to the
// transfer window's close (the last answer taken) and exits 0; 1 when the
// transfer stopped or did not end within 10 minutes.
//
// usage: kcube-transfer-pace receive|transmit [SEED]
#include "Unit.h"
#include "app/AppQt.h"
#include "core/App.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/TransmitWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDeadlineMs = 600000;

MainWindow* shownMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "receive" && mode != "transmit") {
        std::fprintf(stderr, "usage: kcube-transfer-pace receive|transmit [SEED]\n");
        return 2;
    }
    const bool transmit = mode == "transmit";
    const unitsim::Unit unit(argc > 2 ? static_cast<uint32_t>(std::stoul(argv[2])) : 1);
    qputenv("KCUBE_MIDI_API", "jack");
    qputenv("JACK_NO_START_SERVER", "1");
    App::Application app(argc, argv);

    int rc = 1;
    QElapsedTimer clock;
    // The transfer window, once Start was pressed; its end is looked for
    // every 5 ms (what the measure may miss by).
    QTimer look;
    look.setInterval(5);
    look.setTimerType(Qt::PreciseTimer);
    TransferWindow* window = nullptr;
    QObject::connect(&look, &QTimer::timeout, [&] {
        const bool open = transmit ? TransmitWindow::existing() != nullptr : ReceiveWindow::existing() != nullptr;
        if (open && !window->StartCom->isEnabled()) {
            if (clock.elapsed() < kDeadlineMs) return;
            std::fprintf(stderr, "kcube-transfer-pace: the transfer did not end\n");
        } else if (open) {
            std::fprintf(stderr, "kcube-transfer-pace: the transfer stopped\n");
        } else {
            std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e9);
            rc = 0;
        }
        look.stop();
        if (MainWindow* main = shownMainWindow()) main->close();
    });
    // Started once the main window shows and the unit has answered its
    // first identity request (a second: the start-up's exchange with it).
    QTimer start;
    start.setInterval(100);
    int waited = 0;
    QObject::connect(&start, &QTimer::timeout, [&] {
        MainWindow* main = shownMainWindow();
        if (!main || ++waited < 10) return;
        start.stop();
        if (transmit) {
            for (int i = 0; i < 100; ++i)
                UnitData::updatePreset(Bank::User, i, unitsim::pack(unit.preset(unitsim::Factory, i)),
                                       unit.presetName(unitsim::Factory, i));
            main->TransmitUserPresetData()->trigger();
            window = TransmitWindow::existing();
        } else {
            main->MidiReceiveUserData()->trigger();
            window = ReceiveWindow::existing();
        }
        if (!window) {
            std::fprintf(stderr, "kcube-transfer-pace: no transfer window\n");
            main->close();
            return;
        }
        clock.start();
        window->StartCom->click();
        look.start();
    });
    start.start();
    App::runProgram();
    std::fflush(stdout);
    return rc;
}
