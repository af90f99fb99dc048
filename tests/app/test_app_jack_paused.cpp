// A whole run of the program on a JACK server that stops where it is
// (SIGSTOP) while a bank transfer is under way, with the unit emulator
// program as the unit: the transfer stops and says so, and begins again once
// the server runs again. A program of its own (see StoppableServer.h).
#include "AppRunKit.h"
#include "StoppableServer.h"
#include "Unit.h"
#include "core/BankTransfer.h"
#include "core/UnitData.h"
#include "editor/MainWindow.h"
#include "midi/MidiSetupWindow.h"
#include "protocol/ReceiveWindow.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stoppable::kStoppableDeadlineMs;
using testwait::waitFor;

class PausedServer : public stoppable::OnStoppableServer {};

// The server stops where it is while the user bank comes over: the receive
// stops, its window says where and that Start begins it again, and the
// program says the server paused it. Once the server runs again, the
// program says so by itself (no Reset), and Start then brings the whole
// bank: nothing the pause held back arrives late in it.
TEST_F(PausedServer, AReceiveThePauseStoppedSaysSoAndStartBringsTheWholeBankOnceTheServerRunsAgain) {
    // A configuration of the case's own: not the user's, which another run of
    // the program (another test run's among them) may hold.
    apprun::freshConfigHome("paused-receive");
    std::vector<std::string> received;
    QString stopped, toldPaused, toldBack;
    const apprun::RunReport run = apprun::runOnce([&] {
        MainWindow* main = apprun::findWindow<MainWindow>();
        MidiSetupWindow* setup = MidiSetupWindow::existing();
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(programOnTheUnit([] { return false; })) << "the program's client did not reach the unit";
        main->MidiReceiveUserData()->trigger();
        ReceiveWindow* w = ReceiveWindow::existing();
        ASSERT_NE(w, nullptr);
        w->StartCom->click();
        ASSERT_TRUE(waitFor([] { return BankTransfer::nextSlot() >= 5; }, kStoppableDeadlineMs)) << "five presets came";
        {
            const ownjack::Pause paused(server);
            ASSERT_TRUE(paused.paused());
            ASSERT_TRUE(waitFor([&] { return w->StartCom->isEnabled() && !BankTransfer::running(); },
                                kStoppableDeadlineMs))
                << "the receive did not stop";
            stopped = w->Stat->text();
            ASSERT_TRUE(waitFor([&] { return setup->notice != nullptr; }, kStoppableDeadlineMs))
                << "nothing said of the server stopped";
            toldPaused = setup->notice->text();
        }
        ASSERT_TRUE(waitFor([&] { return setup->notice && setup->notice->text().contains("answers again"); },
                            kStoppableDeadlineMs))
            << "nothing said of the server running again";
        toldBack = setup->notice->informativeText();
        w->StartCom->click();
        EXPECT_TRUE(waitFor([] { return ReceiveWindow::existing() == nullptr; }, kStoppableDeadlineMs))
            << "the receive ended";
        for (int i = 0; i < 100; ++i)
            received.push_back(
                unitsim::hex(unitsim::unpack(UnitData::presetBanks()[Bank::User][std::size_t(i)]->Data, 64)));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(stopped.startsWith("The Kuvo Cube did not answer at U-")) << stopped.toStdString();
    EXPECT_TRUE(stopped.endsWith(" The transfer was stopped; Start begins it again.")) << stopped.toStdString();
    EXPECT_EQ(toldPaused.toStdString(),
              "The JACK server has paused the program: the Kuvo Cube is not connected during the pause.");
    EXPECT_EQ(toldBack.toStdString(), "A transfer that the pause stopped begins again with its Start button.");
    // The emulator's user bank, made from its default seed.
    const unitsim::Unit seeded(1);
    std::vector<std::string> unitBank;
    for (int i = 0; i < 100; ++i) unitBank.push_back(unitsim::hex(seeded.preset(unitsim::User, i)));
    EXPECT_EQ(received, unitBank);
}

}  // namespace

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    delete MainWindow::get();
    return rc;
}
