/*
 * Runs the dialog in which MIDI ports are chosen, and turns each choice into a connection of the
 * port layer. A scan opens a client, refills the lists, has rows picked and connects them; later
 * the selection handlers do the same for a row the user picks. They note the row in PortChoice
 * before calling a connect function, which is given no row itself. Hiding the window leaves the
 * client open.
 */
#include "midi/MidiSetupWindow.h"

#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/PortChoice.h"
#include "core/Views.h"
#include "core/WindowAccess.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "midi/MidiPorts.h"
#include "midi/MidiSetupKit.h"
#include "midi/MidiSystem.h"
#include "midi/Transport.h"
#include "midi/TransportTimer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QPointer<MidiSetupWindow> g_window;
}  // namespace

// ---- The window ----

MidiSetupWindow* MidiSetupWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new MidiSetupWindow(); },
                                     [](MidiSetupWindow* w) { w->scanPorts(); });  // the opening
}

MidiSetupWindow* MidiSetupWindow::existing() { return g_window; }

MidiSetupWindow::MidiSetupWindow() {
    MidiSetupKit::frame(this, kWidth, kShortHeight);
    createControls();
    MidiSetupView::set(this);
    TransportTimer::install();
    // Transport drops what it is sent while it has no sink, so the sink is in place before the
    // first scan or poll.
    Transport::setSink(MidiPorts::portSink());
    if (!MidiPorts::clientFactory) MidiPorts::clientFactory = MidiSystem::make;
}

MidiSetupWindow::~MidiSetupWindow() {
    MidiSetupView::unset(this);
    // The QPointer clears itself only in the base class destructors, after this body; until then
    // existing() would hand out a window already half destroyed.
    if (g_window == this) g_window = nullptr;
}

void MidiSetupWindow::createControls() {
    Frame1 = new QGroupBox(QStringLiteral("-"), this);
    Frame1->setGeometry(276, 7, 301, 135);
    using namespace MidiSetupKit;
    MidiClockCheck = checkBox(this, "Enable Midi Clock sensing", 20, 37, 173, 23, 11, "Running Pointer");
    ChKbd = checkBox(this, "Activate", 292, 117, 78, 15, 11, "Activate Midi Controller port");
    Welcl = button(this, "Close", 469, 161, nullptr);
    Welcl->setDefault(true);
    Welcl->setAutoDefault(true);
    Gtt = button(this, "Poll", 365, 392, "Request Kuvo Cube Device ID");
    cbi = makeList(this, QStringLiteral("MIDI IN PORT"), 14, 202, 277, 86);
    Cbo = makeList(this, QStringLiteral("MIDI OUT PORT "), 305, 202, 277, 86);
    cbk = makeList(this, QStringLiteral("MIDI IN (Midi Controller) "), 281, 26, 277, 86);
    Stat = statusText(this, 9, 0, 448, 14, Qt::AlignHCenter, "#000080", 12);
    CheckMS = checkBox(this, "Activate CC Mapping", 20, 63, 191, 19, 12, nullptr);
    StatIn = statusText(this, 7, 94, 251, 12, Qt::AlignLeft, "#000040", 10);
    StatOut = statusText(this, 7, 107, 257, 12, Qt::AlignLeft, "#000000", 10);
    StatK = statusText(this, 7, 120, 257, 12, Qt::AlignLeft, "#000000", 10);
    Reset1 = button(this, "Reset", 388, 161, "Reset Kuvo Cube Connection");
    More1 = button(this, "More", 310, 161, nullptr);
    // The list and its box are made on the window, not inside Frame1, but lie within its area (x
    // 276 to 577, y 7 to 142). Raised, they stay above the frame and get the mouse clicks.
    cbk->raise();
    ChKbd->raise();

    connect(MidiClockCheck, &QCheckBox::toggled, this, [this] { MidiClockCheck_Action(); });
    connect(ChKbd, &QCheckBox::toggled, this, [this] { ChKbd_Action(); });
    connect(Welcl, &QPushButton::clicked, this, [this] { Welcl_Action(); });
    connect(Gtt, &QPushButton::clicked, this, [this] { Gtt_Action(); });
    connect(cbi, &QTreeWidget::itemSelectionChanged, this, [this] { cbi_Change(); });
    connect(Cbo, &QTreeWidget::itemSelectionChanged, this, [this] { Cbo_Change(); });
    connect(cbk, &QTreeWidget::itemSelectionChanged, this, [this] { cbk_Change(); });
    connect(CheckMS, &QCheckBox::toggled, this, [this] { CheckMS_Action(); });
    connect(Reset1, &QPushButton::clicked, this, [this] { Reset1_Action(); });
    connect(More1, &QPushButton::clicked, this, [this] { More1_Action(); });
}

void MidiSetupWindow::showConnectionStatus(const std::string& text) { Stat->setText(QString::fromLatin1(text.c_str())); }

int MidiSetupWindow::selectedRow(QTreeWidget* list) { return MidiSetupKit::selectedRow(list); }

void MidiSetupWindow::selectRow(QTreeWidget* list, int row) { MidiSetupKit::selectRow(list, row); }

// The refill also runs when no client could be opened, so rows of an earlier listing do not stay.
// The notice of a missing MIDI system comes once in the window's life, as noticeShown_ is not
// cleared again.
void MidiSetupWindow::listPorts() {
    if (MidiPorts::newClient()) {
        MidiPorts::client()->onSystemPaused = [this](bool paused) { showServerPaused(paused); };
        if (notice) notice->close();  // what it said holds no more
    } else if (!noticeShown_) {
        // Without a MIDI system the program goes on: everything that needs no
        // unit keeps working.
        noticeShown_ = true;
        notice = MidiSetupKit::tellNoMidiSystem(
            this, MidiPorts::client() ? MidiPorts::client()->missing() : MidiPorts::Missing{});
    }
    MidiPorts::listDestinations();
    MidiPorts::listSources();
    fillLists();
}

void MidiSetupWindow::fillLists() {
    // Emptying the lists is no choice of the user's: the handlers do not see it.
    for (QTreeWidget* list : {cbk, cbi, Cbo}) {
        // A signal let through here could reach cbk_Change(), which, unlike the other two
        // handlers, passes row -1 on to PortChoice.
        const QSignalBlocker block(list);
        list->clear();
    }
    // Both input lists are filled from the same sources, so equal row numbers mean the same port;
    // ChKbd_Action() relies on that.
    MidiSetupKit::fill(cbk, MidiPorts::sourceLabels(), MidiPorts::sourceCount());
    MidiSetupKit::fill(cbi, MidiPorts::sourceLabels(), MidiPorts::sourceCount());
    MidiSetupKit::fill(Cbo, MidiPorts::destinationLabels(), MidiPorts::destinationCount());
}

void MidiSetupWindow::showMidiSystemLost() {
    fillLists();  // the port layer has emptied its lists: the ports are gone
    PortChoice::noteUnitPortsFound(false);
    StatusView::get()->showUnitPortsFound(false);  // the main window says the unit is not connected
    showConnectionStatus("Not Connected");
    if (notice) notice->close();
    notice = MidiSetupKit::tellMidiSystemLost(this);
}

void MidiSetupWindow::showServerPaused(bool paused) {
    if (notice) notice->close();
    notice = MidiSetupKit::tellServerPaused(this, paused);
    if (paused) showConnectionStatus("Not Connected");
    else MidiInput::pollUnit();  // its answer shows the unit connected again
}

void MidiSetupWindow::showInputLost(MidiPorts::InputPort port) {
    if (notice) notice->close();
    notice = MidiSetupKit::tellInputLost(this, port);
}

// The order counts: rows exist only after listPorts(), the choice needs the rows, and the
// connections need the choice.
void MidiSetupWindow::scanPorts() {
    BankTransfer::notePortScan();
    listPorts();
    MidiSetupKit::chooseUnitPorts(cbi, Cbo, cbk, ChKbd);
    MidiPorts::connectUnitOutput();
    MidiPorts::connectUnitInput();
    if (ChKbd->isChecked()) MidiPorts::connectControllerInput();
}

void MidiSetupWindow::MidiClockCheck_Action() { MidiInput::setClockSensing(MidiClockCheck->isChecked()); }

// Ticking is refused while both input lists stand on the same row. With row 2 in both,
// setChecked(false) sends toggled again, so this handler runs once more inside itself and leaves
// through the off branch, which closes the controller input. No selection in either list (-1 and
// -1) ends the same way. With only the controller row missing the tick stays, and cbk_Change()
// connects once a row is picked.
void MidiSetupWindow::ChKbd_Action() {
    const int in = selectedRow(cbi);
    const int kbd = selectedRow(cbk);
    if (!ChKbd->isChecked()) {
        // Off closes the controller input whatever the list shows now: the
        // row it was opened on may have been left since.
        if (kbd >= 0 && kbd != in) PortChoice::chooseControllerInput(kbd);
        MidiPorts::disconnectControllerInput();
        return;
    }
    if (in == kbd) {
        ChKbd->setChecked(false);
        return;
    }
    if (kbd < 0) return;
    PortChoice::chooseControllerInput(kbd);
    MidiPorts::connectControllerInput();
}

void MidiSetupWindow::Welcl_Action() { hide(); }

void MidiSetupWindow::Gtt_Action() { MidiInput::pollUnit(); }

void MidiSetupWindow::cbi_Change() {
    const int row = selectedRow(cbi);
    if (row < 0 || EchoGuard::isSet()) return;
    PortChoice::chooseUnitInput(row);
    MidiPorts::connectUnitInput();
}

void MidiSetupWindow::Cbo_Change() {
    const int row = selectedRow(Cbo);
    if (row < 0 || EchoGuard::isSet()) return;
    PortChoice::chooseUnitOutput(row);
    MidiPorts::connectUnitOutput();
}

void MidiSetupWindow::cbk_Change() {
    if (EchoGuard::isSet()) return;
    PortChoice::chooseControllerInput(selectedRow(cbk));
    if (ChKbd->isChecked()) MidiPorts::connectControllerInput();
}

void MidiSetupWindow::CheckMS_Action() {
    ControllerMapping::get()->setMappingOn(CheckMS->isChecked());
}

// The client goes first so that the scan starts from a new one; the poll comes last because it
// needs the unit's ports connected.
void MidiSetupWindow::Reset1_Action() {
    MidiPorts::closeClient();
    scanPorts();
    MidiInput::pollUnit();
}

// The height itself is the state: 192 becomes 302, anything else goes back to 192. The unit's
// lists reach from y 202 to 288, so the short window cuts them off entirely.
void MidiSetupWindow::More1_Action() { setFixedSize(kWidth, height() == kShortHeight ? kTallHeight : kShortHeight); }

void MidiSetupWindow::Event_Activate() { MidiSetupKit::activated(CheckMS, MidiClockCheck); }

// Blocks until the queue is empty: finish() sleeps through queued gaps, and at a gap waits at most
// 1000 ms for a sink still holding earlier messages.
void MidiSetupWindow::Event_Close() {
    // What is still queued (a write held behind its pause) leaves before the port closes.
    Transport::finish();
    MidiPorts::closeClient();
}

void MidiSetupWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void MidiSetupWindow::closeEvent(QCloseEvent* e) {
    if (!App::isQuitting()) {  // only hides; lists, ticks and height stay
        hide();
        e->ignore();
        return;
    }
    Event_Close();
    e->accept();
}

// QDialog calls this on Escape; without the base version no result is set and no finished signal
// is sent.
void MidiSetupWindow::reject() { hide(); }
