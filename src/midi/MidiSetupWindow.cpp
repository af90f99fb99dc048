#include "midi/MIDI_IO_OSX.h"

#include "core/A____A.h"
#include "core/App.h"
#include "core/WindowAccess.h"
#include "midi/MidiSetupKit.h"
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
QPointer<MIDI_IO_OSX> g_window;
}  // namespace

// ---- The window ----

MIDI_IO_OSX* MIDI_IO_OSX::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new MIDI_IO_OSX(); },
                                     [](MIDI_IO_OSX* w) { w->InitializeM(); });  // the opening
}

MIDI_IO_OSX* MIDI_IO_OSX::existing() { return g_window; }

MIDI_IO_OSX::MIDI_IO_OSX() {
    MidiSetupKit::frame(this, kWidth, kShortHeight);
    CreateControls();
    MidiSetupView::set(this);
    TransportTimer::install();
    Transport::setSink(Midi_Module::portSink());
    if (!Midi_Module::clientFactory) Midi_Module::clientFactory = RtMidiClient::make;
}

MIDI_IO_OSX::~MIDI_IO_OSX() {
    MidiSetupView::unset(this);
    if (g_window == this) g_window = nullptr;
}

void MIDI_IO_OSX::CreateControls() {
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

void MIDI_IO_OSX::setStat(const std::string& text) { Stat->setText(QString::fromLatin1(text.c_str())); }

int MIDI_IO_OSX::selectedRow(QTreeWidget* list) { return MidiSetupKit::selectedRow(list); }

void MIDI_IO_OSX::selectRow(QTreeWidget* list, int row) { MidiSetupKit::selectRow(list, row); }

void MIDI_IO_OSX::MidiOSXDevices() {
    if (!Midi_Module::newClient() && !noticeShown_) {
        // Without a MIDI system the program goes on: everything that needs no
        // unit keeps working.
        noticeShown_ = true;
        notice = MidiSetupKit::tellNoMidiSystem(
            this, Midi_Module::client ? Midi_Module::client->missing() : Midi_Module::Missing{});
    }
    Midi_Module::MSBSetupDestinations();
    Midi_Module::MSBSetupSources();
    // Emptying the lists is no choice of the user's: the handlers do not see it.
    for (QTreeWidget* list : {cbk, cbi, Cbo}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    MidiSetupKit::fill(cbk, Midi_Module::MidiPort_IN, Midi_Module::MidiPort_IN_Count);
    MidiSetupKit::fill(cbi, Midi_Module::MidiPort_IN, Midi_Module::MidiPort_IN_Count);
    MidiSetupKit::fill(Cbo, Midi_Module::MidiPort_Out, Midi_Module::MidiPort_OUT_Count);
}

void MIDI_IO_OSX::InitializeM() {
    A____A::Receive_TYPE = -1;
    MidiOSXDevices();
    MidiSetupKit::chooseUnitPorts(cbi, Cbo, cbk, ChKbd, gox);
    Midi_Module::MSBMakeConDes();
    Midi_Module::MSBMakeConSour();
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
}

void MIDI_IO_OSX::MidiClockCheck_Action() { Module2::BarPosON = MidiClockCheck->isChecked(); }

void MIDI_IO_OSX::ChKbd_Action() {
    if (gox == 1) return;
    const int in = selectedRow(cbi);
    const int kbd = selectedRow(cbk);
    if (in == kbd) {
        ChKbd->setChecked(false);
        return;
    }
    if (kbd < 0) return;
    A____A::MDkbdVal = kbd;
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
    else Midi_Module::disconnectKbd();
}

void MIDI_IO_OSX::Welcl_Action() { hide(); }

void MIDI_IO_OSX::Gtt_Action() { Module2::Poll(); }

void MIDI_IO_OSX::cbi_Change() {
    const int row = selectedRow(cbi);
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
    A____A::MDkbdVal = selectedRow(cbk);
    if (ChKbd->isChecked()) Midi_Module::MSBMakeConSourKbd();
}

void MIDI_IO_OSX::CheckMS_Action() {
    if (gox == 1) return;
    ControllerMapping::get()->setCCMapActive(CheckMS->isChecked());
}

void MIDI_IO_OSX::Reset1_Action() {
    Midi_Module::MSBKillMidi();
    InitializeM();
    Module2::Poll();
}

void MIDI_IO_OSX::More1_Action() { setFixedSize(kWidth, height() == kShortHeight ? kTallHeight : kShortHeight); }

void MIDI_IO_OSX::Event_Activate() { MidiSetupKit::activated(CheckMS, MidiClockCheck, gox); }

void MIDI_IO_OSX::Event_Close() {
    // What is still queued (a write held behind its pause) leaves before the port closes.
    Transport::finish();
    Midi_Module::MSBKillMidi();
}

void MIDI_IO_OSX::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void MIDI_IO_OSX::closeEvent(QCloseEvent* e) {
    if (!App::isQuitting()) {  // only hides; lists, ticks and height stay
        hide();
        e->ignore();
        return;
    }
    Event_Close();
    e->accept();
}

void MIDI_IO_OSX::reject() { hide(); }
