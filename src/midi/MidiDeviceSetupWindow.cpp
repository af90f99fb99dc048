/*
 * Runs the setup window for numbered MIDI devices and carries traffic between the ports it opens
 * and the rest of the program. A scan lists the devices, has rows chosen, and opens ports on the
 * rows kept in PortChoice; list changes and buttons store new rows there and reopen. Incoming unit
 * bytes go from the port callbacks to MidiInput, controller bytes to MidiPorts, and outgoing
 * messages arrive through a Transport sink that looks the window up. Rows must be stored before a
 * port is opened, and both unit ports opened before the unit is polled.
 */
#include "midi/MidiDeviceSetupWindow.h"

#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/PortChoice.h"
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
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A QPointer, so it turns null by itself if the window is destroyed, and existing() then returns
// nullptr rather than a dangling pointer.
QPointer<MidiDeviceSetupWindow> g_window;

// Every message to the unit goes out through the window's output port.
struct DeviceOutputSink : Transport::Sink {
    // Without a window or an output port object the message is dropped. After "Disable" the object
    // still exists, but its SendData returns at once because the port is closed.
    void deliver(const std::string& m) override {
        MidiDeviceSetupWindow* w = MidiDeviceSetupWindow::existing();
        if (!w || !w->unitOutputPort) return;
        // For an empty string m[0] is the terminating zero, so this read is valid; the size test
        // then leads to SendData, which ignores empty input.
        const auto first = static_cast<unsigned char>(m[0]);
        // SendMessage always sends three bytes, so only three-byte messages may take it. C0 05
        // goes through SendData and stays two bytes long; a SysEx, which begins with F0, goes
        // there at any length.
        if (m.size() == 3 && first != 0xF0)
            w->unitOutputPort->SendMessage(first, static_cast<unsigned char>(m[1]), static_cast<unsigned char>(m[2]));
        else
            w->unitOutputPort->SendData(m);
    }
};
DeviceOutputSink g_sink;

// The length is passed on, so a zero byte inside the string does not end the text early.
QString latin1Text(const std::string& s) { return QString::fromLatin1(s.c_str(), static_cast<int>(s.size())); }

// Column 1 holds the device name, which becomes the prefix of the port's status texts. A row that
// does not exist, such as -1, gives an empty string.
std::string tagOf(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    return item ? item->text(1).toLatin1().toStdString() : std::string();
}

}  // namespace

MidiDeviceSetupWindow* MidiDeviceSetupWindow::get() {
    // The scan is passed as a separate opening step instead of running in the constructor, so the
    // controls, the sink and the client factory are in place before a port is opened.
    return WindowAccess::getOrCreate(g_window, [] { return new MidiDeviceSetupWindow(); },
                                     [](MidiDeviceSetupWindow* w) { w->scanPorts(); });  // the opening
}

MidiDeviceSetupWindow* MidiDeviceSetupWindow::existing() { return g_window; }

MidiDeviceSetupWindow::MidiDeviceSetupWindow() {
    MidiSetupKit::frame(this, kWidth, kShortHeight);
    createControls();
    MidiSetupView::set(this);
    TransportTimer::install();
    Transport::setSink(&g_sink);
    // The device list calls this factory when it is built, so it has to be set before the first
    // scan. One that was set earlier is kept.
    if (!MidiPorts::clientFactory) MidiPorts::clientFactory = MidiSystem::make;
}

MidiDeviceSetupWindow::~MidiDeviceSetupWindow() {
    MidiSetupView::unset(this);
    // The sink is removed only if it is still this one; a sink set by someone else since then
    // stays in place.
    if (Transport::sink() == &g_sink) Transport::setSink(nullptr);
    // Destroying a port disconnects it without calling DeviceClose, so no status label is written
    // to here. The labels are child widgets and outlive these resets.
    controllerInputPort.reset();
    unitInputPort.reset();
    unitOutputPort.reset();
    if (g_window == this) g_window = nullptr;
}

void MidiDeviceSetupWindow::createControls() {
    // The frame is a sibling of the controls drawn inside it, not their parent, so all coordinates
    // are relative to the window and stacking order decides what is on top.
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

    // Connected after the controls are built, so their initial setup runs no handler. For a check
    // box, toggled also fires when code changes it, while clicked fires only for the user; ChKbd
    // uses both.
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

void MidiDeviceSetupWindow::showConnectionStatus(const std::string& text) { Stat->setText(latin1Text(text)); }

// open() returns at once, so a failing port does not hold up the opening of the next one. The box
// deletes itself when closed, and lastMessage keeps the text.
void MidiDeviceSetupWindow::message(const QString& text) {
    lastMessage = text;
    auto* box = new QMessageBox(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// ---- Devices and ports ----

void MidiDeviceSetupWindow::listDevices() {
    for (QTreeWidget* list : {cbk, cbi, Cbo}) {
        // Clearing a list can change its selection; with signals blocked, the change handlers do
        // not store a row or reopen a port in the middle of a scan.
        const QSignalBlocker block(list);
        list->clear();
    }
    deviceList = std::make_unique<MidiDevices::DeviceList>();
    if (deviceList->ok()) {
        if (notice) notice->close();  // what it said holds no more
    } else if (!noticeShown_) {
        noticeShown_ = true;
        notice = MidiSetupKit::tellNoMidiSystem(this, deviceList->missing());
    }
    // Column 0 counts from 1 for the reader, while the row index equals the device number from 0.
    // A device without information still gets a row, because skipping it would shift every later
    // row onto the wrong device: row 2 must stay device 2.
    auto addRow = [](QTreeWidget* list, int i, const std::optional<MidiDevices::DeviceInfo>& info) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, QString::number(i + 1));
        if (info) {
            item->setText(1, latin1Text(info->Name));
            item->setText(2, latin1Text(MidiDevices::hex(info->DriverVersion)));
        }
    };
    for (int i = 0; i < deviceList->NumberOfMidiInputDevices(); ++i) {
        const auto info = deviceList->InputDevice(i);
        const QSignalBlocker b1(cbk), b2(cbi);
        addRow(cbk, i, info);
        addRow(cbi, i, info);
    }
    for (int i = 0; i < deviceList->NumberOfMidiOutputDevices(); ++i) {
        const QSignalBlocker b(Cbo);
        addRow(Cbo, i, deviceList->OutputDevice(i));
    }
}

void MidiDeviceSetupWindow::scanPorts() {
    BankTransfer::notePortScan();
    listDevices();
    // Needs the filled lists, and must come before the open calls, which take their rows from
    // PortChoice and not from the lists.
    MidiSetupKit::chooseUnitPorts(cbi, Cbo, cbk, ChKbd);
    openUnitInput();
    openUnitOutput();
    if (ChKbd->isChecked()) openControllerInput();
}

// Must run before Open, which already calls DeviceOpen. The lambdas keep a raw pointer to the
// port; they are stored in that same port, so they do not outlive it.
void MidiDeviceSetupWindow::hookInput(MidiDevices::InputPort& port, QLabel* line, bool controller) {
    MidiDevices::InputPort* p = &port;
    port.DeviceOpen = [p, line] { line->setText(latin1Text(p->Tag + " Open")); };
    port.DeviceClose = [p, line] { line->setText(latin1Text(p->Tag + " Close")); };
    port.DeviceError = [p, line](int32_t n, int32_t s, int32_t d1, int32_t d2) {
        using MidiDevices::hex;
        line->setText(latin1Text(p->Tag + " Error Sh" + hex(s) + " " + hex(d1) + " " + hex(d2) + " " + hex(n)));
    };
    port.DeviceLongError = [p, line](int32_t n, const std::string& bytes) {
        // Long content is reported by size only: 13 bytes give "SYSEX SIZE: 13", while 12 or fewer
        // are written out in hex.
        if (bytes.size() > 12)
            line->setText(latin1Text(p->Tag + " SYSEX SIZE: " + std::to_string(bytes.size())));
        else
            line->setText(latin1Text(p->Tag + " Error Lg" + MidiDevices::hex(n) + " " + MidiDevices::hex(bytes)));
    };
    if (controller) {
        // Always builds three bytes; data bytes the message does not have arrive as 0, so C0 05 is
        // passed on as C0 05 00.
        port.DeviceData = [](int32_t, int32_t s, int32_t d1, int32_t d2) {
            std::string m{static_cast<char>(s), static_cast<char>(d1), static_cast<char>(d2)};
            MidiPorts::controllerPacket(m);
        };
        // Long messages from the controller are only shown on the status line, not passed on.
        port.DeviceLongData = [line](int32_t n, const std::string& bytes) {
            line->setText(latin1Text(MidiDevices::hex(n) + " " + MidiDevices::hex(bytes)));
        };
    } else {
        // A short message goes on as its own bytes: a real-time message alone,
        // any other as status and two data bytes (which the assembly drops).
        port.DeviceData = [](int32_t, int32_t s, int32_t d1, int32_t d2) {
            // F8 goes on as one byte. 90 3C 64 goes on as three, and C0 05 as C0 05 00, where the
            // last byte is the filler.
            std::string m(1, static_cast<char>(s));
            if (s < 0xF8) {
                m.push_back(static_cast<char>(d1));
                m.push_back(static_cast<char>(d2));
            }
            MidiInput::receiveChunk(m);
        };
        port.DeviceLongData = [](int32_t, const std::string& bytes) { MidiInput::receiveChunk(bytes); };
    }
}

void MidiDeviceSetupWindow::openUnitInput() {
    // Closing comes before the row test, so choosing no row leaves the unit input closed. The old
    // port object, already closed, is destroyed when the new one is assigned.
    closeUnitInput();
    if (PortChoice::unitInputRow() < 0 || !deviceList) return;
    unitInputPort = std::make_unique<MidiDevices::InputPort>(deviceList->system(), MidiPorts::InputPort::Unit);
    unitInputPort->Tag = tagOf(cbi, PortChoice::unitInputRow());
    hookInput(*unitInputPort, StatIn, false);
    unitInputPort->Open(PortChoice::unitInputRow(), 65536);
    // A port that failed to open is not started; the object stays, with its error number in
    // lastError.
    if (unitInputPort->lastError != 0) {
        message(QString::number(unitInputPort->lastError));
        return;
    }
    unitInputPort->Start();
    if (unitInputPort->lastError != 0) message(QStringLiteral("Midi In Port Error ") + QString::number(unitInputPort->lastError));
}

void MidiDeviceSetupWindow::openControllerInput() {
    // Both input lists show the same devices in the same order, so equal rows mean the same
    // device, which is not opened twice. The test precedes the close, so a refused call leaves an
    // already open controller port as it was.
    if (PortChoice::controllerInputRow() < 0 || PortChoice::controllerInputRow() == PortChoice::unitInputRow() || !deviceList) return;
    closeControllerInput();
    controllerInputPort = std::make_unique<MidiDevices::InputPort>(deviceList->system(), MidiPorts::InputPort::Controller);
    controllerInputPort->Tag = tagOf(cbk, PortChoice::controllerInputRow());
    hookInput(*controllerInputPort, StatK, true);
    controllerInputPort->Open(PortChoice::controllerInputRow(), 65536);
    if (controllerInputPort->lastError != 0) {
        message(QString::number(controllerInputPort->lastError));
        return;
    }
    controllerInputPort->Start();
    if (controllerInputPort->lastError != 0) message(QStringLiteral("Midi In Port Error ") + QString::number(controllerInputPort->lastError));
}

// Same order as for the inputs: close, create, hook, open. An output has no Start; it can send as
// soon as Open succeeds.
void MidiDeviceSetupWindow::openUnitOutput() {
    closeUnitOutput();
    if (PortChoice::unitOutputRow() < 0 || !deviceList) return;
    unitOutputPort = std::make_unique<MidiDevices::OutputPort>(deviceList->system());
    unitOutputPort->Tag = tagOf(Cbo, PortChoice::unitOutputRow());
    MidiDevices::OutputPort* p = unitOutputPort.get();
    QLabel* line = StatOut;
    unitOutputPort->DeviceOpen = [p, line] { line->setText(latin1Text(p->Tag + " Open")); };
    unitOutputPort->DeviceClose = [p, line] { line->setText(latin1Text(p->Tag + " Close")); };
    unitOutputPort->DeviceDataSent = [p, line] { line->setText(latin1Text(p->Tag + " Data sent")); };
    unitOutputPort->Open(PortChoice::unitOutputRow());
    if (unitOutputPort->lastError != 0) message(QStringLiteral("Midi Out Port Error ") + QString::number(unitOutputPort->lastError));
}

void MidiDeviceSetupWindow::closeUnitInput() {
    if (unitInputPort) unitInputPort->Close();
}
void MidiDeviceSetupWindow::closeControllerInput() {
    if (controllerInputPort) controllerInputPort->Close();
}
void MidiDeviceSetupWindow::closeUnitOutput() {
    if (unitOutputPort) unitOutputPort->Close();
}

void MidiDeviceSetupWindow::setPortsEnabled(bool on) {
    // The selected rows are stored for "Disable" too, so later opens use what the lists showed at
    // that moment.
    PortChoice::chooseUnitInput(MidiSetupKit::selectedRow(cbi));
    PortChoice::chooseUnitOutput(MidiSetupKit::selectedRow(Cbo));
    PortChoice::chooseControllerInput(MidiSetupKit::selectedRow(cbk));
    if (on) {
        // The output carries the identity request and the input its answer, so both are opened
        // before the poll.
        openUnitOutput();
        openUnitInput();
        if (ChKbd->isChecked()) openControllerInput();
        MidiInput::pollUnit();
    } else {
        closeUnitOutput();
        closeUnitInput();
        closeControllerInput();  // "Disable" closes every port
    }
}

// ---- Handlers ----

void MidiDeviceSetupWindow::MidiClockCheck_Action() { MidiInput::setClockSensing(MidiClockCheck->isChecked()); }

void MidiDeviceSetupWindow::ChKbd_Action() {
    // Off closes the controller input whatever the list shows now: the row it
    // was opened on may have been left since.
    if (!ChKbd->isChecked()) {
        closeControllerInput();
        return;
    }
    // Equal rows also cover the case of no selection in either list (-1 and -1). Unchecking the
    // box fires toggled again, and that nested call closes the controller port before this one
    // returns.
    if (MidiSetupKit::selectedRow(cbi) == MidiSetupKit::selectedRow(cbk)) {
        ChKbd->setChecked(false);
        return;
    }
    openControllerInput();
}

void MidiDeviceSetupWindow::ChKbd_MouseUp() {
    // Runs only after a user's click. If ChKbd_Action refused and cleared the box, nothing happens
    // here; otherwise the current rows are stored and all ports reopened.
    if (ChKbd->isChecked()) setPortsEnabled(true);
}

void MidiDeviceSetupWindow::Welcl_Action() { hide(); }
void MidiDeviceSetupWindow::Gtt_Action() { MidiInput::pollUnit(); }
void MidiDeviceSetupWindow::okwc_Action() { setPortsEnabled(true); }
void MidiDeviceSetupWindow::cex2_Action() { setPortsEnabled(false); }

void MidiDeviceSetupWindow::cbi_Change() {
    // While EchoGuard is set, a selection change is neither stored nor acted on, which keeps
    // changes made under the guard from reopening ports.
    if (EchoGuard::isSet()) return;
    PortChoice::chooseUnitInput(MidiSetupKit::selectedRow(cbi));
    openUnitInput();
    MidiInput::pollUnit();
}

void MidiDeviceSetupWindow::Cbo_Change() {
    if (EchoGuard::isSet()) return;
    PortChoice::chooseUnitOutput(MidiSetupKit::selectedRow(Cbo));
    openUnitOutput();
    MidiInput::pollUnit();
}

void MidiDeviceSetupWindow::cbk_Change() {
    // With the box off, the new row is not stored yet; setPortsEnabled reads it from the list when
    // the box is clicked on.
    if (EchoGuard::isSet() || !ChKbd->isChecked()) return;
    setPortsEnabled(true);
}

void MidiDeviceSetupWindow::Timer3_Action() {
    if (deviceList) deviceList->Idle();
}

void MidiDeviceSetupWindow::CheckMS_Action() {
    ControllerMapping::get()->setMappingOn(CheckMS->isChecked());
}

void MidiDeviceSetupWindow::Reset_Action() {
    // The ports are closed while they still belong to the old device list, since scanPorts
    // replaces that list.
    closeControllerInput();
    closeUnitInput();
    closeUnitOutput();
    scanPorts();
    MidiInput::pollUnit();
}

// The device lists start at y 207 and end at 293, so a height of 192 hides them and 302 shows them
// whole.
void MidiDeviceSetupWindow::More_Action() { setFixedSize(kWidth, height() == kShortHeight ? kTallHeight : kShortHeight); }

void MidiDeviceSetupWindow::Event_Activate() { MidiSetupKit::activated(CheckMS, MidiClockCheck); }

void MidiDeviceSetupWindow::Event_Close() {
    closeControllerInput();
    closeUnitInput();
    closeUnitOutput();
}

void MidiDeviceSetupWindow::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // ActivationChange arrives when the window gains focus and when it loses it; only the gain
    // counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Event_Activate();
}

void MidiDeviceSetupWindow::closeEvent(QCloseEvent* e) {
    // Outside quitting, the window is only hidden: its ports stay open and MIDI keeps flowing. The
    // ports are closed here only when the program quits.
    if (!App::isQuitting()) {
        hide();
        e->ignore();
        return;
    }
    Event_Close();
    e->accept();
}

// Escape arrives here without a close event, so it too hides the window and leaves the ports open.
void MidiDeviceSetupWindow::reject() { hide(); }
