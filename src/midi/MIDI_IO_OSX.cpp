/*
 * Builds the MIDI set-up dialog, fills its port lists and turns the user's choices into
 * connections. Opening or resetting it runs one path: get a client, list the ports, pick the rows
 * naming the unit, then connect. Chosen rows are kept in A____A and the connecting itself is left
 * to Midi_Module, which reads no widget from here. Two flags keep changes made by code from acting
 * like the user's: GONOT mutes the list handlers, gox the tick handlers that test it. Closing the
 * window normally just hides it, with the MIDI client left running until the application quits.
 */
#include "midi/MIDI_IO_OSX.h"

#include "core/A____A.h"
#include "core/AppMain.h"
#include "editor/MainView.h"
#include "midi/ControllerInput.h"
#include "midi/Midi_Module.h"
#include "midi/Module2.h"
#include "midi/RtMidiClient.h"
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
// The one window, set by get() and cleared by the destructor; null before the first opening.
MIDI_IO_OSX* g_window = nullptr;
}  // namespace

// ---- What both set-up windows share ----

namespace MidiSetupParts {

// Sizes are laid out in pixels, and so are the type sizes: a 12 point text
// is 12 pixels high whatever the screen's resolution.
QFont pixelFont(int size) {
    QFont f;
    f.setPixelSize(size);
    return f;
}

QLabel* statusText(QWidget* parent, int x, int y, int w, int h, Qt::Alignment align, const char* colour, int size) {
    auto* l = new QLabel(QStringLiteral("-"), parent);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setFont(pixelFont(size));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    return l;
}

QCheckBox* checkBox(QWidget* parent, const char* text, int x, int y, int w, int h, int size, const char* tip) {
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setGeometry(x, y, w, h);
    c->setFont(pixelFont(size));
    if (tip) c->setToolTip(QString::fromLatin1(tip));
    return c;
}

QPushButton* button(QWidget* parent, const char* text, int x, int y, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setGeometry(x, y, 69, 22);
    // In a QDialog a push button is auto-default unless told otherwise, so Enter could press
    // whichever has the focus. CreateControls turns this back on for Close alone.
    b->setAutoDefault(false);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

QTreeWidget* makeList(QWidget* parent, const QString& heading, int x, int y, int w, int h) {
    auto* t = new QTreeWidget(parent);
    t->setGeometry(x, y, w, h);
    t->setColumnCount(2);
    t->setHeaderLabels({QStringLiteral(" "), heading});
    t->setColumnWidth(0, 20);
    t->setColumnWidth(1, 300);
    t->setRootIsDecorated(false);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setDragEnabled(false);
    // Row numbers are stored as the port choices (MDinVal, MDoutVal, MDkbdVal), so the rows must
    // stay in the order fill() adds them.
    t->setSortingEnabled(false);
    t->header()->setSectionsClickable(false);  // a heading click never reorders the rows
    t->header()->setStretchLastSection(false);
    t->setFont(pixelFont(12));
    return t;
}

// Labels count from 1 and entry 0 is never shown, so row r holds labels[r + 1]. The size test
// guards a count larger than the labels: with count 3 and three labels, entries 1 and 2 become
// rows 0 and 1 and the loop ends.
void fill(QTreeWidget* list, const std::vector<std::string>& labels, int count) {
    for (int i = 1; i <= count && static_cast<std::size_t>(i) < labels.size(); ++i) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(i));
        item->setText(1, QString::fromStdString(labels[static_cast<std::size_t>(i)]));
    }
}

// Gives the first row whose port name contains the unit's name in any letter case, or -1 when
// there is none.
int findUnit(QTreeWidget* list) {
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        if (list->topLevelItem(r)->text(1).toLower().contains(QLatin1String("kuvo cube"))) return r;
    return -1;
}

void chooseUnitPorts(QTreeWidget* cbi, QTreeWidget* Cbo, QTreeWidget* cbk, QCheckBox* ChKbd, int& gox) {
    A____A::MDinVal = findUnit(cbi);
    A____A::MDoutVal = findUnit(Cbo);
    // From here to the end selecting rows fires the lists' change handlers, which return at once
    // while GONOT is set. The caller makes the connections afterwards.
    A____A::GONOT = true;
    // The unit counts as present only with both directions found. With the input at row 2 and no
    // output, MDinVal stays 2 and MDoutVal -1, but both selections are cleared and KuvoCube_ON is
    // false.
    if (A____A::MDinVal == -1 || A____A::MDoutVal == -1) {
        A____A::KuvoCube_ON = false;
        cbi->clearSelection();
        Cbo->clearSelection();
    } else {
        MIDI_IO_OSX::selectRow(cbi, A____A::MDinVal);
        MIDI_IO_OSX::selectRow(Cbo, A____A::MDoutVal);
        A____A::KuvoCube_ON = true;
    }
    // The controller's choice is a remembered row, not a name. Row 3 is dropped when just three
    // ports are left; -1 passes the test and makes selectRow clear the list.
    if (cbk->topLevelItemCount() > 0 && A____A::MDkbdVal < cbk->topLevelItemCount()) {
        MIDI_IO_OSX::selectRow(cbk, A____A::MDkbdVal);
    } else {
        // Unticking emits toggled; gox makes ChKbd_Action ignore it.
        gox = 1;
        ChKbd->setChecked(false);
        gox = 0;
    }
    A____A::GONOT = false;
}

QMessageBox* tellNoMidiSystem(QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Midi Setup"),
                                QStringLiteral("Couldn't create a MIDI Client..."), QMessageBox::Ok, parent);
    // The box deletes itself when closed, so the returned pointer is good only while it is up.
    // open() does not wait for the user, and the set-up goes on behind the box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    MainView::get()->setStatus("Kuvo Cube NOT connected");
    return box;
}

// Brings the ticks in line with the program's state each time the window becomes active, then
// polls. Setting CheckMS under gox keeps CheckMS_Action from writing the mapping state back.
void activated(QCheckBox* CheckMS, QCheckBox* MidiClockCheck, int& gox) {
    gox = 1;
    CheckMS->setChecked(ControllerMapping::get()->CCMapActive());
    MidiClockCheck->setChecked(Module2::BarPosON);
    Module2::BarPosON = MidiClockCheck->isChecked();  // its action, whether or not the tick changed
    gox = 0;
    Module2::Poll();
}

void frame(QDialog* window, int width, int height) {
    window->setWindowTitle(QStringLiteral("Midi Setup"));
    // With CustomizeWindowHint the window gets just the title bar parts named here, so there is no
    // maximize button to go with the fixed size.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    window->setModal(false);
    window->setFixedSize(width, height);
}

}  // namespace MidiSetupParts

// ---- The window ----

MIDI_IO_OSX* MIDI_IO_OSX::get() {
    if (!g_window) {
        // No window is made during shutdown, so callers must be ready for null.
        if (App::isQuitting()) return nullptr;
        // Stored before InitializeM runs, so a call to get() from within the set-up finds this
        // window instead of making a second.
        g_window = new MIDI_IO_OSX();
        g_window->InitializeM();  // the opening
    }
    return g_window;
}

// Never creates the window, unlike get(); null when there is none.
MIDI_IO_OSX* MIDI_IO_OSX::existing() { return g_window; }

MIDI_IO_OSX::MIDI_IO_OSX() {
    MidiSetupParts::frame(this, kWidth, kShortHeight);
    CreateControls();
    // Registered once the controls exist, since setStat writes to the Stat label.
    MIDISYS::SetupView::set(this);
    TransportTimer::install();
    Transport::setSink(Midi_Module::portSink());
    // A factory installed earlier is kept. This has to be settled before get() calls InitializeM,
    // which asks for a client.
    if (!Midi_Module::clientFactory) Midi_Module::clientFactory = RtMidiClient::make;
}

MIDI_IO_OSX::~MIDI_IO_OSX() {
    // Each pointer is cleared only if it still refers to this window, so a successor's
    // registration survives.
    if (MIDISYS::SetupView::get() == this) MIDISYS::SetupView::set(nullptr);
    if (g_window == this) g_window = nullptr;
}

void MIDI_IO_OSX::CreateControls() {
    Frame1 = new QGroupBox(QStringLiteral("-"), this);
    Frame1->setGeometry(276, 7, 301, 135);
    using namespace MidiSetupParts;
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
    // The list and its tick box lie within Frame1's rectangle but are its siblings, not its
    // children, so stacking order decides what is on top.
    cbk->raise();
    ChKbd->raise();

    // toggled and itemSelectionChanged also fire when code changes a control, hence the flags
    // tested in the handlers; clicked on the buttons needs none.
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

void MIDI_IO_OSX::setStat(const std::string& text) { Stat->setText(QString::fromLatin1(text.c_str())); }

int MIDI_IO_OSX::selectedRow(QTreeWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->indexOfTopLevelItem(items.first());
}

// A row outside the list, -1 included, clears the selection.
void MIDI_IO_OSX::selectRow(QTreeWidget* list, int row) {
    if (row < 0 || row >= list->topLevelItemCount()) {
        list->clearSelection();
        return;
    }
    list->setCurrentItem(list->topLevelItem(row));
}

void MIDI_IO_OSX::MidiOSXDevices() {
    // newClient() stands first so that it runs on every call; noticeShown_ only limits the warning
    // to one per window, however often Reset fails.
    if (!Midi_Module::newClient() && !noticeShown_) {
        // Without a MIDI system the program goes on: everything that needs no
        // unit keeps working.
        noticeShown_ = true;
        notice = MidiSetupParts::tellNoMidiSystem(this);
    }
    Midi_Module::MSBSetupDestinations();
    Midi_Module::MSBSetupSources();
    // Emptying the lists is no choice of the user's: the handlers do not see it.
    for (QTreeWidget* list : {cbk, cbi, Cbo}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    // Both input lists are filled from the same ports, so equal row numbers in cbk and cbi mean
    // the same port. ChKbd_Action relies on this.
    MidiSetupParts::fill(cbk, Midi_Module::MidiPort_IN, Midi_Module::MidiPort_IN_Count);
    MidiSetupParts::fill(cbi, Midi_Module::MidiPort_IN, Midi_Module::MidiPort_IN_Count);
    MidiSetupParts::fill(Cbo, Midi_Module::MidiPort_Out, Midi_Module::MidiPort_OUT_Count);
}

// The order matters: the lists must be filled before rows can be chosen, and the choices stored
// before the connections are made. As the handlers are muted while choosing, the connections are
// made explicitly here.
void MIDI_IO_OSX::InitializeM() {
    A____A::Receive_TYPE = -1;
    MidiOSXDevices();
    MidiSetupParts::chooseUnitPorts(cbi, Cbo, cbk, ChKbd, gox);
    Midi_Module::MSBMakeConDes();
    Midi_Module::MSBMakeConSour();
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
}

void MIDI_IO_OSX::MidiClockCheck_Action() { Module2::BarPosON = MidiClockCheck->isChecked(); }

void MIDI_IO_OSX::ChKbd_Action() {
    if (gox == 1) return;
    const int in = selectedRow(cbi);
    const int kbd = selectedRow(cbk);
    // One port cannot serve as both the unit's input and the controller's. Two lists without a
    // selection also compare equal, -1 to -1. Unticking calls this handler again, which lands in
    // the same branch, changes nothing and returns.
    if (in == kbd) {
        ChKbd->setChecked(false);
        return;
    }
    // With no controller row chosen the tick may stand; cbk_Change connects once a row is picked.
    if (kbd < 0) return;
    A____A::MDkbdVal = kbd;
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
    else Midi_Module::disconnectKbd();
}

void MIDI_IO_OSX::Welcl_Action() { hide(); }

void MIDI_IO_OSX::Gtt_Action() { Module2::Poll(); }

void MIDI_IO_OSX::cbi_Change() {
    const int row = selectedRow(cbi);
    // A cleared selection leaves the last MDinVal and its connection as they are.
    if (row < 0 || A____A::GONOT) return;
    A____A::MDinVal = row;
    Midi_Module::MSBMakeConSour();
}

void MIDI_IO_OSX::Cbo_Change() {
    const int row = selectedRow(Cbo);
    if (row < 0 || A____A::GONOT) return;
    A____A::MDoutVal = row;
    Midi_Module::MSBMakeConDes();
}

void MIDI_IO_OSX::cbk_Change() {
    if (A____A::GONOT) return;
    // Unlike the unit's two lists, a cleared selection is stored here too, as -1.
    A____A::MDkbdVal = selectedRow(cbk);
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
}

void MIDI_IO_OSX::CheckMS_Action() {
    if (gox == 1) return;
    ControllerMapping::get()->setCCMapActive(CheckMS->isChecked());
}

// The old client is shut down before a new one is asked for. The unit's rows are then searched for
// afresh, so ports the user picked by hand are replaced by those found by name.
void MIDI_IO_OSX::Reset1_Action() {
    Midi_Module::MSBKillMidi();
    InitializeM();
    Module2::Poll();
}

// The window's present height is the only record of which layout is showing.
void MIDI_IO_OSX::More1_Action() { setFixedSize(kWidth, height() == kShortHeight ? kTallHeight : kShortHeight); }

void MIDI_IO_OSX::Event_Activate() { MidiSetupParts::activated(CheckMS, MidiClockCheck, gox); }

void MIDI_IO_OSX::Event_Close() { Midi_Module::MSBKillMidi(); }

void MIDI_IO_OSX::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // Qt sends ActivationChange on losing activation as well; isActiveWindow() lets just the gain
    // through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void MIDI_IO_OSX::closeEvent(QCloseEvent* e) {
    if (!App::isQuitting()) {  // only hides; lists, ticks and height stay
        hide();
        e->ignore();
        return;
    }
    // Reached only while the application quits, the one way of closing that shuts MIDI down.
    Event_Close();
    e->accept();
}

// Escape in a QDialog comes here; as with Close, the window hides and the ports stay connected.
void MIDI_IO_OSX::reject() { hide(); }
