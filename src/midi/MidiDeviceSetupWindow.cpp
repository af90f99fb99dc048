#include "midi/MIDI_IO_PC.h"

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
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

QPointer<MIDI_IO_PC> g_window;

// Every message to the unit goes out through the window's output port.
struct PcSink : Transport::Sink {
    void deliver(const std::string& m) override {
        MIDI_IO_PC* w = MIDI_IO_PC::existing();
        if (!w || !w->output_S) return;
        const auto first = static_cast<unsigned char>(m[0]);
        if (m.size() == 3 && first != 0xF0)
            w->output_S->SendMessage(first, static_cast<unsigned char>(m[1]), static_cast<unsigned char>(m[2]));
        else
            w->output_S->SendData(m);
    }
};
PcSink g_sink;

QString q(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }

std::string tagOf(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? item->text(1).toLatin1().toStdString() : std::string();
}

}  // namespace

MIDI_IO_PC* MIDI_IO_PC::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new MIDI_IO_PC(); },
                                     [](MIDI_IO_PC* w) { w->InitializeM(); });  // the opening
}

MIDI_IO_PC* MIDI_IO_PC::existing() { return g_window; }

MIDI_IO_PC::MIDI_IO_PC() {
    MidiSetupKit::frame(this, kWidth, kShortHeight);
    CreateControls();
    MidiSetupView::set(this);
    TransportTimer::install();
    Transport::setSink(&g_sink);
    if (!Midi_Module::clientFactory) Midi_Module::clientFactory = RtMidiClient::make;
}

MIDI_IO_PC::~MIDI_IO_PC() {
    MidiSetupView::unset(this);
    if (Transport::sink() == &g_sink) Transport::setSink(nullptr);
    input_K.reset();
    input_S.reset();
    output_S.reset();
    if (g_window == this) g_window = nullptr;
}

void MIDI_IO_PC::CreateControls() {
    Frame1 = new QGroupBox(QStringLiteral("-"), this);
    Frame1->setGeometry(281, 13, 291, 136);
    using namespace MidiSetupKit;
    MidiClockCheck = checkBox(this, "Enable Midi Clock sensing", 17, 50, 230, 23, 12, "Running Pointer");
    Check2 = checkBox(this, "Status", 353, 122, 57, 15, 11, nullptr);
    ChKbd = checkBox(this, "Activate", 284, 122, 66, 15, 11, nullptr);
    Welcl = button(this, "Close", 471, 161, nullptr);
    Welcl->setDefault(true);
    Welcl->setAutoDefault(true);
    Gtt = button(this, "Poll", 330, 383, "Request Kuvo Cube Device ID");
    okwc = button(this, "Enable", 171, 383, nullptr);
    cex2 = button(this, "Disable", 247, 383, nullptr);
    cbi = makeList(this, QStringLiteral("MIDI IN PORT"), 10, 207, 274, 86);
    Cbo = makeList(this, QStringLiteral("MIDI OUT PORT "), 298, 207, 274, 86);
    cbk = makeList(this, QStringLiteral("MIDI IN (Midi Controller) "), 286, 26, 274, 86);
    for (QTreeWidget* list : {cbi, Cbo, cbk}) {  // column 2: driver version, not shown
        list->setColumnCount(3);
        list->setColumnHidden(2, true);
    }
    Timer3 = new QTimer(this);
    Timer3->setInterval(100);
    StatIn = statusText(this, 17, 84, 251, 12, Qt::AlignLeft, "#000040", 10);
    StatIn->setVisible(false);
    StatOut = statusText(this, 17, 97, 257, 12, Qt::AlignLeft, "#000000", 10);
    StatOut->setVisible(false);
    StatK = statusText(this, 17, 110, 257, 12, Qt::AlignLeft, "#000000", 10);
    Stat = statusText(this, 5, 0, 560, 14, Qt::AlignHCenter, "#000080", 12);
    CheckMS = checkBox(this, "Activate CC Mapping", 17, 26, 191, 19, 12, nullptr);
    Reset = button(this, "Reset", 390, 161, "Reset Kuvo Cube Connection");
    More = button(this, "More", 309, 161, nullptr);
    cbk->raise();
    ChKbd->raise();
    Check2->raise();

    connect(MidiClockCheck, &QCheckBox::toggled, this, [this] { MidiClockCheck_Action(); });
    connect(ChKbd, &QCheckBox::toggled, this, [this] { ChKbd_Action(); });
    connect(ChKbd, &QCheckBox::clicked, this, [this] { ChKbd_MouseUp(); });  // after the action
    connect(Welcl, &QPushButton::clicked, this, [this] { Welcl_Action(); });
    connect(Gtt, &QPushButton::clicked, this, [this] { Gtt_Action(); });
    connect(okwc, &QPushButton::clicked, this, [this] { okwc_Action(); });
    connect(cex2, &QPushButton::clicked, this, [this] { cex2_Action(); });
    connect(cbi, &QTreeWidget::itemSelectionChanged, this, [this] { cbi_Change(); });
    connect(Cbo, &QTreeWidget::itemSelectionChanged, this, [this] { Cbo_Change(); });
    connect(cbk, &QTreeWidget::itemSelectionChanged, this, [this] { cbk_Change(); });
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Action(); });
    connect(CheckMS, &QCheckBox::toggled, this, [this] { CheckMS_Action(); });
    connect(Reset, &QPushButton::clicked, this, [this] { Reset_Action(); });
    connect(More, &QPushButton::clicked, this, [this] { More_Action(); });
    Timer3->start();
}

void MIDI_IO_PC::setStat(const std::string& text) { Stat->setText(q(text)); }

void MIDI_IO_PC::message(const QString& text) {
    lastMessage = text;
    auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- Devices and ports ----

void MIDI_IO_PC::MidiPCDevices() {
    for (QTreeWidget* list : {cbk, cbi, Cbo}) {
        const QSignalBlocker block(list);
        list->clear();
    }
    midiX = std::make_unique<MidiDevices::DeviceList>();
    if (!midiX->ok() && !noticeShown_) {
        noticeShown_ = true;
        notice = MidiSetupKit::tellNoMidiSystem(this, midiX->missing());
    }
    auto addRow = [](QTreeWidget* list, int i, const std::optional<MidiDevices::DeviceInfo>& info) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(i + 1));
        if (info) {
            item->setText(1, q(info->Name));
            item->setText(2, q(MidiDevices::hex(info->DriverVersion)));
        }
    };
    for (int i = 0; i < midiX->NumberOfMidiInputDevices(); ++i) {
        const auto info = midiX->InputDevice(i);
        const QSignalBlocker b1(cbk), b2(cbi);
        addRow(cbk, i, info);
        addRow(cbi, i, info);
    }
    for (int i = 0; i < midiX->NumberOfMidiOutputDevices(); ++i) {
        const QSignalBlocker b(Cbo);
        addRow(Cbo, i, midiX->OutputDevice(i));
    }
}

void MIDI_IO_PC::InitializeM() {
    A____A::Receive_TYPE = -1;
    gox = 1;
    gox = 0;
    MidiPCDevices();
    MidiSetupKit::chooseUnitPorts(cbi, Cbo, cbk, ChKbd, gox);
    MIDIINS_PC_ACTIVATE();
    MIDIOUT_PC_ACTIVATE();
    if (ChKbd->isChecked()) MIDIINK_PC_ACTIVATE();
}

void MIDI_IO_PC::hookInput(MidiDevices::InputPort& port, QLabel* line, bool controller) {
    MidiDevices::InputPort* p = &port;
    port.DeviceOpen = [p, line] { line->setText(q(p->Tag + " Open")); };
    port.DeviceClose = [p, line] { line->setText(q(p->Tag + " Close")); };
    port.DeviceError = [p, line](int32_t n, int32_t s, int32_t d1, int32_t d2) {
        using MidiDevices::hex;
        line->setText(q(p->Tag + " Error Sh" + hex(s) + " " + hex(d1) + " " + hex(d2) + " " + hex(n)));
    };
    port.DeviceLongError = [p, line](int32_t n, const std::string& bytes) {
        if (bytes.size() > 12)
            line->setText(q(p->Tag + " SYSEX SIZE: " + std::to_string(bytes.size())));
        else
            line->setText(q(p->Tag + " Error Lg" + MidiDevices::hex(n) + " " + MidiDevices::hex(bytes)));
    };
    if (controller) {
        port.DeviceData = [](int32_t, int32_t s, int32_t d1, int32_t d2) {
            std::string m{static_cast<char>(s), static_cast<char>(d1), static_cast<char>(d2)};
            Midi_Module::controllerPacket(m);
        };
        port.DeviceLongData = [line](int32_t n, const std::string& bytes) {
            line->setText(q(MidiDevices::hex(n) + " " + MidiDevices::hex(bytes)));
        };
    } else {
        // A short message goes on as its own bytes: a real-time message alone,
        // any other as status and two data bytes (which the assembly drops).
        port.DeviceData = [](int32_t, int32_t s, int32_t d1, int32_t d2) {
            std::string m(1, static_cast<char>(s));
            if (s < 0xF8) {
                m.push_back(static_cast<char>(d1));
                m.push_back(static_cast<char>(d2));
            }
            Module2::SysexFilter(m);
        };
        port.DeviceLongData = [](int32_t, const std::string& bytes) { Module2::SysexFilter(bytes); };
    }
}

void MIDI_IO_PC::MIDIINS_PC_ACTIVATE() {
    MIDIINS_PC_DEACTIVATE();
    if (A____A::MDinVal < 0 || !midiX) return;
    input_S = std::make_unique<MidiDevices::InputPort>(midiX->system(), Midi_Module::InputPort::Unit);
    input_S->Tag = tagOf(cbi, A____A::MDinVal);
    hookInput(*input_S, StatIn, false);
    input_S->Open(A____A::MDinVal, 65536);
    if (input_S->Lasterror != 0) {
        message(QString::number(input_S->Lasterror));
        return;
    }
    input_S->Start();
    if (input_S->Lasterror != 0) message(QStringLiteral("Midi In Port Error ") + QString::number(input_S->Lasterror));
}

void MIDI_IO_PC::MIDIINK_PC_ACTIVATE() {
    if (A____A::MDkbdVal < 0 || A____A::MDkbdVal == A____A::MDinVal || !midiX) return;
    MIDIINK_PC_DEACTIVATE();
    input_K = std::make_unique<MidiDevices::InputPort>(midiX->system(), Midi_Module::InputPort::Controller);
    input_K->Tag = tagOf(cbk, A____A::MDkbdVal);
    hookInput(*input_K, StatK, true);
    input_K->Open(A____A::MDkbdVal, 65536);
    if (input_K->Lasterror != 0) {
        message(QString::number(input_K->Lasterror));
        return;
    }
    input_K->Start();
    if (input_K->Lasterror != 0) message(QStringLiteral("Midi In Port Error ") + QString::number(input_K->Lasterror));
}

void MIDI_IO_PC::MIDIOUT_PC_ACTIVATE() {
    MIDIOUT_PC_DEACTIVATE();
    if (A____A::MDoutVal < 0 || !midiX) return;
    output_S = std::make_unique<MidiDevices::OutputPort>(midiX->system());
    output_S->Tag = tagOf(Cbo, A____A::MDoutVal);
    MidiDevices::OutputPort* p = output_S.get();
    QLabel* line = StatOut;
    output_S->DeviceOpen = [p, line] { line->setText(q(p->Tag + " Open")); };
    output_S->DeviceClose = [p, line] { line->setText(q(p->Tag + " Close")); };
    output_S->DeviceDataSent = [p, line] { line->setText(q(p->Tag + " Data sent")); };
    output_S->Open(A____A::MDoutVal);
    if (output_S->Lasterror != 0) message(QStringLiteral("Midi Out Port Error ") + QString::number(output_S->Lasterror));
}

void MIDI_IO_PC::MIDIINS_PC_DEACTIVATE() {
    if (input_S) input_S->Close();
}
void MIDI_IO_PC::MIDIINK_PC_DEACTIVATE() {
    if (input_K) input_K->Close();
}
void MIDI_IO_PC::MIDIOUT_PC_DEACTIVATE() {
    if (output_S) output_S->Close();
}

void MIDI_IO_PC::ACTIVATE_Click(bool on) {
    A____A::MDinVal = MidiSetupKit::selectedRow(cbi);
    A____A::MDoutVal = MidiSetupKit::selectedRow(Cbo);
    A____A::MDkbdVal = MidiSetupKit::selectedRow(cbk);
    if (on) {
        MIDIOUT_PC_ACTIVATE();
        MIDIINS_PC_ACTIVATE();
        if (ChKbd->isChecked()) MIDIINK_PC_ACTIVATE();
        Module2::Poll();
    } else {
        MIDIOUT_PC_DEACTIVATE();
        MIDIINS_PC_DEACTIVATE();
        MIDIINK_PC_DEACTIVATE();  // "Disable" closes every port
    }
}

// ---- Handlers ----

void MIDI_IO_PC::MidiClockCheck_Action() { Module2::BarPosON = MidiClockCheck->isChecked(); }

void MIDI_IO_PC::ChKbd_Action() {
    if (gox == 1) return;
    if (MidiSetupKit::selectedRow(cbi) == MidiSetupKit::selectedRow(cbk)) {
        ChKbd->setChecked(false);
        return;
    }
    if (ChKbd->isChecked()) MIDIINK_PC_ACTIVATE();
    else MIDIINK_PC_DEACTIVATE();
}

void MIDI_IO_PC::ChKbd_MouseUp() {
    if (ChKbd->isChecked()) ACTIVATE_Click(true);
}

void MIDI_IO_PC::Welcl_Action() { hide(); }
void MIDI_IO_PC::Gtt_Action() { Module2::Poll(); }
void MIDI_IO_PC::okwc_Action() { ACTIVATE_Click(true); }
void MIDI_IO_PC::cex2_Action() { ACTIVATE_Click(false); }

void MIDI_IO_PC::cbi_Change() {
    if (A____A::GONOT) return;
    A____A::MDinVal = MidiSetupKit::selectedRow(cbi);
    MIDIINS_PC_ACTIVATE();
    Module2::Poll();
}

void MIDI_IO_PC::Cbo_Change() {
    if (A____A::GONOT) return;
    A____A::MDoutVal = MidiSetupKit::selectedRow(Cbo);
    MIDIOUT_PC_ACTIVATE();
    Module2::Poll();
}

void MIDI_IO_PC::cbk_Change() {
    if (A____A::GONOT || !ChKbd->isChecked()) return;
    ACTIVATE_Click(true);
}

void MIDI_IO_PC::Timer3_Action() {
    if (midiX) midiX->Idle();
}

void MIDI_IO_PC::CheckMS_Action() {
    if (gox == 1) return;
    ControllerMapping::get()->setCCMapActive(CheckMS->isChecked());
}

void MIDI_IO_PC::Reset_Action() {
    MIDIINK_PC_DEACTIVATE();
    MIDIINS_PC_DEACTIVATE();
    MIDIOUT_PC_DEACTIVATE();
    InitializeM();
    Module2::Poll();
}

void MIDI_IO_PC::More_Action() { setFixedSize(kWidth, height() == kShortHeight ? kTallHeight : kShortHeight); }

void MIDI_IO_PC::Event_Activate() { MidiSetupKit::activated(CheckMS, MidiClockCheck, gox); }

void MIDI_IO_PC::Event_Close() {
    MIDIINK_PC_DEACTIVATE();
    MIDIINS_PC_DEACTIVATE();
    MIDIOUT_PC_DEACTIVATE();
}

void MIDI_IO_PC::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void MIDI_IO_PC::closeEvent(QCloseEvent* e) {
    if (!App::isQuitting()) {
        hide();
        e->ignore();
        return;
    }
    Event_Close();
    e->accept();
}

void MIDI_IO_PC::reject() { hide(); }
