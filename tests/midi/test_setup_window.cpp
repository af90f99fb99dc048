// The "Midi Setup" window on the in-process loopback, with the unit emulator
// answering behind a port named like the unit.
#include "Unit.h"
#include "core/PortChoice.h"
#include "midi/MidiSetupWindow.h"

#include "MidiTestKit.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/PreferencesWindow.h"
#include "core/WindowAccess.h"
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupKit.h"
#include "midi/Transport.h"
#include "protocol/ReceiveWindow.h"
#include "protocol/RequestTimers.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// How long a notice may take to close once it is to: only a hang passes it.
constexpr int kDeadlineMs = 120000;

using miditest::bytes;
using miditest::MapLog;

struct StatusLog : StatusView {
    std::vector<std::string> texts;
    void setStatus(const std::string& t) override { texts.push_back(t); }
};

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        delete MidiSetupWindow::existing();
        miditest::startOnLoopback();
        mapReg.emplace(map);
    }
    void TearDown() override {
        delete MidiSetupWindow::existing();
        resetAll();
    }
    // "Other Synth" first, then the unit, then a controller "Pedal" (source only).
    void addPorts() {
        MidiLoopback::addDevice("Other Synth", nullptr);
        unitPort = MidiLoopback::addDevice("Kuvo Cube", [this](const std::string& m) { unit.receive(m); });
        unit.setOutput([this](const std::string& chunk) { unitPort.send(chunk); });
        pedal = MidiLoopback::addSource({"Pedal", "Foot", "", "Pedal"});
    }
    unitsim::Unit unit{3};
    MidiLoopback::Device unitPort;
    MidiPorts::EndpointRef pedal;
    MapLog map;
    StatusLog status;
    std::optional<ScopedView<ControllerMapping>> mapReg;  // after resetAll(), which wires the map
    ScopedView<StatusView> statusReg{status};
};

TEST_F(SetupWindowTest, PicksTheUnitByNameAndShowsConnectedWhenItAnswers) {
    addPorts();
    PortChoice::chooseUnitInput(0);  // saved rows are not consulted
    PortChoice::chooseUnitOutput(0);
    PortChoice::chooseControllerInput(2);  // the saved controller row is
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->cbk), 2);
    EXPECT_FALSE(w->ChKbd->isChecked());
    EXPECT_EQ(MidiPorts::currentControllerSource(), nullptr);  // connected only once "Activate" is ticked
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(PortChoice::unitInputRow(), 1);
    EXPECT_EQ(PortChoice::unitOutputRow(), 1);
    EXPECT_TRUE(PortChoice::unitPortsFound());
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->cbi), 1);
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->Cbo), 1);
    EXPECT_EQ(w->cbi->topLevelItem(1)->text(1), "Loopback:Kuvo Cube");
    EXPECT_EQ(w->cbk->topLevelItemCount(), 3);
    EXPECT_TRUE(unit.received().empty());  // no identity request at opening
    EXPECT_EQ(w->Stat->text(), "-");

    w->Event_Activate();
    EXPECT_EQ(w->Stat->text(), "Not Connected");
    ASSERT_EQ(unit.received().size(), 1u);
    EXPECT_EQ(unit.received()[0], bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));

    unit.flush();  // the reply comes back through the unit's input port
    EXPECT_EQ(w->Stat->text(), "KuvoCube Connected");
}

TEST_F(SetupWindowTest, ReplySplitOverChunksIsJoined) {
    addPorts();
    unit.faults.splitChunks = 4;
    MidiSetupWindow* w = MidiSetupWindow::get();
    w->Gtt_Action();
    unit.flush();
    EXPECT_EQ(w->Stat->text(), "KuvoCube Connected");
}

// A new connection may lose the identity request, or its reply, on the way:
// after a Reset the program asks again, a second apart, until the unit's
// reply comes, and asks no more then; a unit that never answers is asked
// five times in all.
TEST_F(SetupWindowTest, ResetAsksAgainUntilTheUnitAnswersAndThenSaysConnected) {
    std::vector<std::function<void()>> timers;  // the protocol's, each due a second after it was set
    RequestTimers::setRunner([&](int ms, std::function<void()> fn) {
        EXPECT_EQ(ms, 1000);
        timers.push_back(std::move(fn));
    });
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    struct Case {
        const char* what;
        int lost;  // identity replies lost, from the first
        size_t asked;
        const char* stat;
    };
    const Case cases[] = {
        {"the first reply lost", 1, 2, "KuvoCube Connected"},
        {"four replies lost", 4, 5, "KuvoCube Connected"},
        {"no reply comes", 5, 5, "Not Connected"},
        {"the first reply comes", 0, 1, "KuvoCube Connected"},
    };
    const std::string identityRequest = bytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    for (const Case& c : cases) {
        unit = unitsim::Unit{3};
        unit.setOutput([this](const std::string& chunk) { unitPort.send(chunk); });
        unit.faults.onlyCommands = {0x7E};
        unit.faults.dropFrom = c.lost > 0 ? 1 : 0;
        unit.faults.dropCount = c.lost;
        timers.clear();
        w->Reset1->click();
        EXPECT_EQ(w->Stat->text().toStdString(), "Not Connected") << c.what;
        // Ten seconds: the answers come, then the timers of that second run.
        for (int second = 0; second < 10; ++second) {
            unit.flush();
            for (auto due = std::exchange(timers, {}); auto& fn : due) fn();
        }
        unit.flush();
        EXPECT_EQ(std::count(unit.received().begin(), unit.received().end(), identityRequest), c.asked) << c.what;
        EXPECT_EQ(w->Stat->text().toStdString(), c.stat) << c.what;
    }
}

TEST_F(SetupWindowTest, ControlChangeFromTheControllerPortReachesTheControllerMap) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiSetupWindow::selectRow(w->cbk, 2);  // Pedal
    EXPECT_EQ(PortChoice::controllerInputRow(), 2);
    w->ChKbd->setChecked(true);
    EXPECT_TRUE(w->ChKbd->isChecked());
    MidiLoopback::sendFrom(pedal, bytes({0xBF, 7, 100}));
    MidiLoopback::sendFrom(pedal, bytes({0x90, 60, 100}));
    MidiLoopback::sendFrom(pedal, bytes({0xB2, 1, 5, 0xB2, 2, 6}));
    EXPECT_EQ(map.got, (std::vector<std::tuple<int, int, int>>{{15, 7, 100}, {2, 1, 5}}));

    w->ChKbd->setChecked(false);  // "Activate" off disconnects the controller port
    MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 1}));
    EXPECT_EQ(map.got.size(), 2u);

    w->ChKbd->setChecked(true);  // and on again connects it again
    MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 2}));
    EXPECT_EQ(map.got.size(), 3u);
}

TEST_F(SetupWindowTest, ActivateWithTheUnitRowOrNoRowUnticksAtOnce) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiSetupWindow::selectRow(w->cbk, 1);  // the unit's input row
    w->ChKbd->setChecked(true);
    EXPECT_FALSE(w->ChKbd->isChecked());
    EXPECT_EQ(MidiPorts::currentControllerSource(), nullptr);
}

// Unticking "Activate" closes the controller input whatever the controller
// list shows by then: a row moved onto the unit's row or a selection
// cleared leaves the pedal connected until the box goes off.
TEST_F(SetupWindowTest, UntickingActivateClosesTheControllerInputWhateverTheListShows) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    struct Case {
        const char* listShows;
        int row;  // -1: no row selected
    };
    const Case cases[] = {{"the unit's row", 1}, {"no row", -1}};
    for (const Case& c : cases) {
        MidiSetupWindow::selectRow(w->cbk, 2);  // Pedal
        w->ChKbd->setChecked(true);
        map.got.clear();
        MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 1}));
        ASSERT_EQ(map.got.size(), 1u) << c.listShows;

        MidiSetupWindow::selectRow(w->cbk, c.row);
        w->ChKbd->setChecked(false);
        EXPECT_FALSE(w->ChKbd->isChecked()) << c.listShows;
        MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 2}));
        EXPECT_EQ(map.got.size(), 1u) << "the pedal still reaches the map with " << c.listShows << " shown";
        EXPECT_EQ(MidiPorts::currentControllerSource(), nullptr) << c.listShows;
    }
}

TEST_F(SetupWindowTest, NoPortsAtAll) {
    PortChoice::chooseControllerInput(0);
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(w->cbi->topLevelItemCount(), 0);
    EXPECT_EQ(w->Cbo->topLevelItemCount(), 0);
    EXPECT_EQ(w->cbk->topLevelItemCount(), 0);
    EXPECT_EQ(PortChoice::unitInputRow(), -1);
    EXPECT_EQ(PortChoice::unitOutputRow(), -1);
    EXPECT_FALSE(PortChoice::unitPortsFound());
    EXPECT_FALSE(w->ChKbd->isChecked());
    EXPECT_EQ(MidiPorts::currentDestination(), nullptr);
    EXPECT_EQ(MidiPorts::currentSource(), nullptr);
    EXPECT_EQ(w->notice, nullptr);  // no message
}

TEST_F(SetupWindowTest, UnitOnlyAmongTheSourcesConnectsTheInputOnly) {
    auto src = MidiLoopback::addSource({"Kuvo Cube", "M", "", "k"});
    MidiLoopback::addDestination({"Synth", "M", "", "s"}, nullptr);
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_FALSE(PortChoice::unitPortsFound());
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->cbi), -1);
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->Cbo), -1);
    EXPECT_EQ(MidiPorts::currentSource(), src);
    EXPECT_EQ(MidiPorts::currentDestination(), nullptr);
}

TEST_F(SetupWindowTest, ChoosingPortsByHandReconnectsButLeavesTheFlag) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiSetupWindow::selectRow(w->Cbo, 0);
    EXPECT_EQ(PortChoice::unitOutputRow(), 0);
    EXPECT_EQ(MidiPorts::currentDestination(), MidiPorts::realDestinations()[0]);
    w->Cbo->clearSelection();  // a removed selection is ignored
    EXPECT_EQ(PortChoice::unitOutputRow(), 0);
    EXPECT_TRUE(PortChoice::unitPortsFound());

    // Reset scans again: the name choice replaces the hand choice, the
    // controller row and its tick carry over.
    MidiSetupWindow::selectRow(w->cbk, 2);
    w->ChKbd->setChecked(true);
    w->Reset1_Action();
    EXPECT_EQ(PortChoice::unitOutputRow(), 1);
    EXPECT_EQ(PortChoice::controllerInputRow(), 2);
    EXPECT_TRUE(w->ChKbd->isChecked());
    EXPECT_EQ(MidiSetupWindow::selectedRow(w->cbk), 2);
    MidiLoopback::sendFrom(pedal, bytes({0xB0, 1, 1}));
    EXPECT_EQ(map.got.size(), 1u);
    EXPECT_EQ(w->Stat->text(), "Not Connected");  // Reset polls
}

TEST_F(SetupWindowTest, SavedControllerRowMissingFromTheListUnticksActivate) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiSetupWindow::selectRow(w->cbk, 2);
    w->ChKbd->setChecked(true);
    MidiLoopback::remove(pedal);
    w->Reset1_Action();
    EXPECT_FALSE(w->ChKbd->isChecked());
}

TEST_F(SetupWindowTest, SwitchesForClockSensingAndMapping) {
    MidiSetupWindow* w = MidiSetupWindow::get();
    MidiInput::setClockSensing(true);
    map.on = true;
    w->Event_Activate();  // shows the switches without acting on the mapping
    EXPECT_TRUE(w->MidiClockCheck->isChecked());
    EXPECT_TRUE(w->CheckMS->isChecked());
    EXPECT_TRUE(map.switched.empty());
    w->MidiClockCheck->setChecked(false);
    EXPECT_FALSE(MidiInput::clockSensing());
    w->CheckMS->setChecked(false);
    EXPECT_EQ(map.switched, std::vector<bool>{false});
}

TEST_F(SetupWindowTest, MoreCloseAndCloseRequest) {
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(w->height(), 192);
    w->More1_Action();
    EXPECT_EQ(w->height(), 302);
    w->More1_Action();
    EXPECT_EQ(w->height(), 192);
    w->show();
    w->Welcl_Action();
    EXPECT_FALSE(w->isVisible());
    w->show();
    QTest::keyClick(w, Qt::Key_Return);  // "Close" is the default button
    EXPECT_FALSE(w->isVisible());
    w->show();
    w->close();  // not quitting: hides, keeps the window
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(MidiSetupWindow::existing(), w);
}

// A write waits behind its pause in the send queue; quitting in that pause
// still hands it to the unit before the port closes, after the pause.
TEST_F(SetupWindowTest, ClosingAtQuitSendsWhatIsStillQueuedFirst) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(PortChoice::unitPortsFound());
    Transport::ManualClock clock;
    Transport::setScheduler(&clock);
    const std::string select = bytes({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00, 0x09, 0x01, 0x07, 0xF7});
    const std::string volume = bytes({0xF0, 0x00, 0x01, 0x05, 0x01, 0x00, 0x02, 0x00, 0x01, 0x02, 0x00, 0x0C,
                                      0x03, 0x06, 0xF7});
    unit.clearLog();
    Transport::send(select);
    Transport::gap(400);
    Transport::send(volume);
    ASSERT_EQ(unit.received(), std::vector<std::string>{select});

    App::setQuitting(true);
    w->close();
    App::setQuitting(false);
    EXPECT_EQ(unit.received(), (std::vector<std::string>{select, volume}));
    EXPECT_EQ(Transport::pending(), 0u);
    EXPECT_GE(clock.nowMs(), 400) << "the pause was kept";
    Transport::send(volume);
    EXPECT_EQ(unit.received().size(), 2u) << "the port closed afterwards";
}

TEST_F(SetupWindowTest, NoMidiSystemSaysSoOnceAndGoesOn) {
    MidiLoopback::setAvailable(false);
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_NE(w->notice, nullptr);
    EXPECT_EQ(w->notice->text(), "Couldn't create a MIDI Client...");
    EXPECT_EQ(w->notice->informativeText(), MidiSetupKit::noMidiSystemHelp({}));
    EXPECT_FALSE(PortChoice::unitPortsFound());
    EXPECT_EQ(status.texts, std::vector<std::string>{"Kuvo Cube NOT connected"});
    QMessageBox* first = w->notice;
    w->Reset1_Action();  // still nothing there: no second notice, no failure
    EXPECT_EQ(w->notice, first);
    EXPECT_EQ(status.texts.size(), 2u);  // the poll's hex echo only
    EXPECT_EQ(w->Stat->text(), "Not Connected");
}

// The notice blocks nothing and hides no button of the window it is about:
// once the window is shown (Midi > Midi Setup) the notice stands beside it,
// not over it, and the window takes clicks; Reset pressed once a MIDI system
// is there connects the unit and takes the notice away.
TEST_F(SetupWindowTest, TheNoticeLeavesResetFreeToPressAndGoesOnceResetFindsAMidiSystem) {
    MidiLoopback::setAvailable(false);
    MidiSetupWindow* w = MidiSetupWindow::get();
    const QPointer<QMessageBox> notice = w->notice;
    ASSERT_NE(notice, nullptr);
    WindowAccess::bringToFront(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the notice blocks the window";
    EXPECT_FALSE(notice->frameGeometry().intersects(w->frameGeometry()))
        << "notice at " << notice->frameGeometry().x() << "," << notice->frameGeometry().y() << " over the window at "
        << w->frameGeometry().x() << "," << w->frameGeometry().y();
    // A window manager may put the notice over the middle of the window (as
    // some do with a box that belongs to a window); once the window is moved
    // the notice stands beside it again.
    notice->move(w->frameGeometry().center() - notice->rect().center());
    w->move(w->pos() + QPoint(40, 30));
    EXPECT_FALSE(notice->frameGeometry().intersects(w->frameGeometry()));

    addPorts();
    MidiLoopback::setAvailable(true);
    QTest::mouseClick(w->Reset1, Qt::LeftButton);
    EXPECT_TRUE(PortChoice::unitPortsFound());
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull() || !notice->isVisible(); }, kDeadlineMs))
        << "the notice stays once a MIDI system is there";
}

// Messages lost on an input, where the client says so (as the JACK client
// does where its input queue had no room): on the unit's input the message
// being collected goes whole, on the controller's it stays; the user is told
// once for the client, in a notice naming the input, which says nothing of
// the unit not being connected; the client of a Reset tells again.
TEST_F(SetupWindowTest, LostMessagesAreToldOnceForEachClient) {
    addPorts();
    MidiSetupWindow* w = MidiSetupWindow::get();
    ASSERT_TRUE(MidiPorts::client() && MidiPorts::client()->onInputLost);
    MidiInput::receiveChunk(bytes({0xF0, 0x01}));
    MidiPorts::client()->onInputLost(MidiPorts::InputPort::Controller, MidiPorts::Loss::Dropped);
    EXPECT_EQ(MidiInput::partialMessage(), bytes({0xF0, 0x01}));
    const QPointer<QMessageBox> first = w->notice;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Messages from the MIDI controller were lost: the program was too busy to take them in.");
    EXPECT_EQ(first->informativeText(),
              "A message that came only in part was dropped whole, so no half message was used; what came meanwhile "
              "is missing.");
    EXPECT_EQ(std::count(status.texts.begin(), status.texts.end(), "Kuvo Cube NOT connected"), 0);

    MidiPorts::client()->onInputLost(MidiPorts::InputPort::Unit, MidiPorts::Loss::Dropped);
    MidiPorts::client()->onInputLost(MidiPorts::InputPort::Unit, MidiPorts::Loss::Dropped);
    EXPECT_EQ(MidiInput::partialMessage(), "");
    EXPECT_EQ(w->notice, first);
    EXPECT_EQ(w->findChildren<QMessageBox*>().size(), 1);

    w->Reset1_Action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() || !first->isVisible(); }, kDeadlineMs));
    MidiPorts::client()->onInputLost(MidiPorts::InputPort::Unit, MidiPorts::Loss::Dropped);
    ASSERT_NE(w->notice, nullptr);
    EXPECT_NE(w->notice, first);
    EXPECT_EQ(w->notice->text(), "Messages from the Kuvo Cube were lost: the program was too busy to take them in.");
}

// A notice of the MIDI system while a window the user must answer is up (a
// transfer window, Preferences), shown before or after it opened: it stands
// beside that window, on screen, hiding nothing of it, and its OK closes it
// while that window stays open. The click goes through the notice's window,
// as a user's does, where a modal window would block it.
struct ModalCase {
    const char* what;
    std::function<QDialog*()> open;
    bool noticeFirst;  // the notice is up before the window opens
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.what; }

class NoticeBesideModal : public SetupWindowTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(NoticeBesideModal, StandsBesideTheModalWindowAndClosesWhileItIsOpen) {
    const ModalCase& c = GetParam();
    MidiSetupWindow* w = MidiSetupWindow::get();  // hidden, as while the user works in the main window
    QPointer<QDialog> modal;
    const auto closeModal = qScopeGuard([&] {
        if (modal) modal->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the next case makes its own
    });
    // The window comes where a notice of the hidden Midi Setup window comes
    // when nothing moves it: both centred on the same place, as a window
    // manager centres both over the main window.
    const auto open = [&] {
        modal = c.open();
        if (modal) modal->move(w->frameGeometry().center() - modal->rect().center());
    };
    if (!c.noticeFirst) open();
    MidiSetupView::get()->showMidiSystemLost();
    const QPointer<QMessageBox> notice = w->notice;
    ASSERT_NE(notice, nullptr);
    if (c.noticeFirst) open();
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    ASSERT_EQ(QApplication::activeModalWidget(), modal.data()) << c.what;

    EXPECT_TRUE(notice->isVisible()) << c.what;
    EXPECT_TRUE(notice->isEnabled()) << c.what;
    const QRect at = notice->frameGeometry(), beside = modal->frameGeometry();
    EXPECT_FALSE(at.intersects(beside)) << c.what << ": the notice at " << at.x() << "," << at.y() << " "
                                        << at.width() << "x" << at.height() << " over the window at " << beside.x()
                                        << "," << beside.y() << " " << beside.width() << "x" << beside.height();
    EXPECT_TRUE(modal->screen()->availableGeometry().contains(at)) << c.what << ": the notice is not all on screen";
    // For review: the window and the notice beside it.
    const QString shots = qEnvironmentVariable("KCUBE_TEST_TMP");
    const QRect both = at.united(beside).adjusted(-10, -10, 10, 10);
    if (!shots.isEmpty() && QDir().mkpath(shots))
        QGuiApplication::primaryScreen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).save(
            QDir(shots).filePath(QStringLiteral("notice-beside-%1%2.png")
                                     .arg(modal->windowTitle().split(' ').last(), c.noticeFirst ? "-later" : "")));

    QAbstractButton* ok = notice->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(notice->windowHandle(), Qt::LeftButton, {}, ok->mapTo(notice, ok->rect().center()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice.isNull() || !notice->isVisible(); }, kDeadlineMs))
        << c.what << ": the notice's OK did nothing while the window was open";
    EXPECT_TRUE(modal && modal->isVisible()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modal, NoticeBesideModal,
    ::testing::Values(
        ModalCase{"the Receive window, then the notice",
                  [] {
                      BankTransfer::choose(TransferKind::UserPresets);
                      return static_cast<QDialog*>(ReceiveWindow::get());
                  },
                  false},
        ModalCase{"Preferences, then the notice",
                  [] {
                      PreferencesWindow* prefs = PreferencesWindow::get();
                      prefs->show();
                      return static_cast<QDialog*>(prefs);
                  },
                  false},
        ModalCase{"the notice, then Preferences",
                  [] {
                      PreferencesWindow* prefs = PreferencesWindow::get();
                      prefs->show();
                      return static_cast<QDialog*>(prefs);
                  },
                  true}));

TEST_F(SetupWindowTest, LayoutAndTexts) {
    MidiSetupWindow* w = MidiSetupWindow::get();
    EXPECT_EQ(w->windowTitle(), "Midi Setup");
    EXPECT_EQ(w->size(), QSize(589, 192));
    struct Control {
        QWidget* widget;
        QString text;
        QRect rect;
    };
    const std::vector<Control> controls = {
        {w->Stat, "-", {9, 0, 448, 14}},
        {w->MidiClockCheck, "Enable Midi Clock sensing", {20, 37, 173, 23}},
        {w->CheckMS, "Activate CC Mapping", {20, 63, 191, 19}},
        {w->StatIn, "-", {7, 94, 251, 12}},
        {w->StatOut, "-", {7, 107, 257, 12}},
        {w->StatK, "-", {7, 120, 257, 12}},
        {w->Frame1, "-", {276, 7, 301, 135}},
        {w->cbk, "MIDI IN (Midi Controller) ", {281, 26, 277, 86}},
        {w->ChKbd, "Activate", {292, 117, 78, 15}},
        {w->More1, "More", {310, 161, 69, 22}},
        {w->Reset1, "Reset", {388, 161, 69, 22}},
        {w->Welcl, "Close", {469, 161, 69, 22}},
        {w->cbi, "MIDI IN PORT", {14, 202, 277, 86}},
        {w->Cbo, "MIDI OUT PORT ", {305, 202, 277, 86}},
        {w->Gtt, "Poll", {365, 392, 69, 22}},
    };
    for (const Control& c : controls) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(c.widget)) text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(c.widget)) text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(c.widget)) text = g->title();
        else if (auto* t = qobject_cast<QTreeWidget*>(c.widget)) text = t->headerItem()->text(1);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(c.widget->geometry(), c.rect) << c.text.toStdString();
    }
    EXPECT_TRUE(w->Welcl->isDefault());
    EXPECT_EQ(w->MidiClockCheck->toolTip(), "Running Pointer");
    EXPECT_EQ(w->ChKbd->toolTip(), "Activate Midi Controller port");
    EXPECT_EQ(w->Reset1->toolTip(), "Reset Kuvo Cube Connection");
    EXPECT_EQ(w->Gtt->toolTip(), "Request Kuvo Cube Device ID");
    EXPECT_FALSE(w->MidiClockCheck->isChecked());
    EXPECT_FALSE(w->CheckMS->isChecked());
    EXPECT_FALSE(w->ChKbd->isChecked());
}

struct FindCase {
    std::vector<const char*> labels;
    int row;
};

TEST(SetupLists, UnitIsTheFirstLabelHoldingKuvoCubeInAnyCase) {
    const std::vector<FindCase> cases = {
        {{"A:B", "Loopback:Kuvo Cube"}, 1},
        {{"KUVO CUBE:x", "y:kuvo cube"}, 0},
        {{"M:Port:my kUvO cUbE box"}, 0},
        {{"M:KuvoCube", "M:Kuvo  Cube"}, -1},
        {{}, -1},
    };
    for (const FindCase& c : cases) {
        QTreeWidget list;
        std::vector<std::string> labels(1);
        for (const char* l : c.labels) labels.emplace_back(l);
        MidiSetupKit::fill(&list, labels, static_cast<int>(c.labels.size()));
        EXPECT_EQ(MidiSetupKit::findUnit(&list), c.row);
        if (!c.labels.empty()) {
            EXPECT_EQ(list.topLevelItem(0)->text(0), "1");
        }
    }
}

// A client that could not open, with the systems it found missing.
struct UnopenedClient : MidiPorts::Client {
    explicit UnopenedClient(MidiPorts::Missing m) : why(m) {}
    MidiPorts::Missing why;
    bool ok() const override { return false; }
    MidiPorts::Missing missing() const override { return why; }
    std::vector<MidiPorts::EndpointRef> destinations() override { return {}; }
    std::vector<MidiPorts::EndpointRef> sources() override { return {}; }
    void connectDestination(const MidiPorts::EndpointRef&) override {}
    void connectSource(MidiPorts::InputPort, const MidiPorts::EndpointRef&) override {}
    void send(const std::string&) override {}
    void close() override {}
};

// Below the notice: why, from what the port layer found missing, and what to do.
TEST_F(SetupWindowTest, TheNoticeSaysWhatWasMissingAndWhatToDo) {
    struct Case {
        MidiPorts::Missing missing;
        const char* why;
        const char* todo;
        const char* absent;  // advice that would not help here
    };
    const Case cases[] = {
        {{true, true}, "This machine has no ALSA sequencer, and no JACK server is running.",
         "start a JACK server or PipeWire, then press Reset in Midi > Midi Setup", "KCUBE_MIDI_API=jack"},
        {{false, true}, "set to use JACK (KCUBE_MIDI_API or the setting midi/api), and no JACK server is running.",
         "start a JACK server or PipeWire, then press Reset in Midi > Midi Setup", "ALSA"},
        {{true, false}, "set to use ALSA (KCUBE_MIDI_API or the setting midi/api), and this machine has no ALSA sequencer.",
         "start a JACK server or PipeWire and run the program with KCUBE_MIDI_API=jack", "Reset"},
        {{false, false}, "No MIDI system could be opened.", "then press Reset", "ALSA"},
        {{false, true, true},
         "set to use JACK (KCUBE_MIDI_API or the setting midi/api), and the JACK server did not answer: it is there, "
         "but stopped or hung, or the machine is too busy for it.",
         "once the JACK server runs again (start it again if it has hung), press Reset in Midi > Midi Setup",
         "start a JACK server"},
        {{true, true, true}, "This machine has no ALSA sequencer, and the JACK server did not answer:",
         "once the JACK server runs again (start it again if it has hung), press Reset in Midi > Midi Setup",
         "KCUBE_MIDI_API=jack"},
        {{false, true, false, false, true},
         "set to use JACK (KCUBE_MIDI_API or the setting midi/api), and the JACK server is running, but refused the "
         "program's client.",
         "press Reset in Midi > Midi Setup; if the JACK server refuses again, start it again", "start a JACK server"},
    };
    for (const Case& c : cases) {
        delete MidiSetupWindow::existing();
        MidiPorts::clientFactory = [m = c.missing] { return std::make_unique<UnopenedClient>(m); };
        MidiSetupWindow* w = MidiSetupWindow::get();
        ASSERT_NE(w->notice, nullptr) << c.why;
        EXPECT_EQ(w->notice->text(), "Couldn't create a MIDI Client...");
        const QString more = w->notice->informativeText();
        EXPECT_TRUE(more.contains(QLatin1String(c.why))) << more.toStdString();
        EXPECT_TRUE(more.contains(QLatin1String(c.todo))) << more.toStdString();
        EXPECT_TRUE(more.endsWith(QLatin1String("To look around without a unit, run the program with "
                                                "KCUBE_MIDI_API=loopback.")))
            << more.toStdString();
        EXPECT_FALSE(more.contains(QLatin1String(c.absent))) << more.toStdString();
        // The reason sits below the notice, the advice below the reason.
        EXPECT_LT(more.indexOf(QLatin1String(c.why)), more.indexOf(QLatin1String(c.todo)));
    }
}

}  // namespace
