/*
 * Presents MIDI endpoints as numbered devices, with port objects that report through callbacks. A
 * System owns the client and a snapshot of its endpoints, and records which port currently holds
 * each input slot and the output. Incoming packets go from the client to the port holding that
 * slot, which splits them into short messages and long data; outgoing bytes pass through the open
 * output port to the client. An input delivers nothing until it has been opened and then started.
 */
#include "midi/MidiDevices.h"

#include <cstdio>

namespace MidiDevices {

using MidiPorts::EndpointRef;

// State shared by a device list and the ports made from it. Device numbers are indexes into the
// two endpoint vectors, which are read once, so a changed set of devices needs a new System.
class System {
public:
    System() {
        if (MidiPorts::clientFactory) client = MidiPorts::clientFactory();
        // Without a working client both vectors stay empty: the device counts are 0 and Open
        // reports kNoMidiSystem.
        if (!client || !client->ok()) return;
        inputs = client->sources();
        outputs = client->destinations();
        client->onPacket = [this](MidiPorts::InputPort slot, const std::string& bytes) {
            // A packet for a slot that no port holds is dropped.
            if (InputPort* p = listener[static_cast<int>(slot)]) p->packet(bytes);
        };
    }
    ~System() {
        // Closed here, before the members that the onPacket callback reads are destroyed.
        if (client) client->close();
    }
    bool ok() const { return client && client->ok(); }

    std::unique_ptr<MidiPorts::Client> client;
    std::vector<EndpointRef> inputs;
    std::vector<EndpointRef> outputs;
    // Indexed by the input slot, with at most one port for each; a null entry means the slot is
    // free.
    InputPort* listener[2] = {nullptr, nullptr};
    OutputPort* sender = nullptr;
};

namespace {

// An index out of range or an empty endpoint gives nullopt. The driver version is always 0 here.
std::optional<DeviceInfo> info(const std::vector<EndpointRef>& list, int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size() || !list[static_cast<std::size_t>(i)]) return std::nullopt;
    return DeviceInfo{MidiPorts::label(*list[static_cast<std::size_t>(i)]), 0};
}

EndpointRef at(const std::vector<EndpointRef>& list, int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(i)];
}

// Length of the short message that begins with this status byte.
std::size_t messageLength(unsigned char status) {
    // The length includes the status byte. Channel messages are judged by their upper half: C5
    // gives C0 and so 2, 93 gives 90 and so 3. The caller handles F0 and F7 before asking.
    if (status >= 0xF8) return 1;
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    case 0xF4:
    case 0xF5:
    case 0xF6: return 1;
    default: break;
    }
    const unsigned char kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

}  // namespace

// ---- Device list ----

DeviceList::DeviceList() : system_(std::make_shared<System>()) {}

bool DeviceList::ok() const { return system_->ok(); }
MidiPorts::Missing DeviceList::missing() const {
    return system_->client ? system_->client->missing() : MidiPorts::Missing{};
}
int32_t DeviceList::NumberOfMidiInputDevices() const { return static_cast<int32_t>(system_->inputs.size()); }
int32_t DeviceList::NumberOfMidiOutputDevices() const { return static_cast<int32_t>(system_->outputs.size()); }
std::optional<DeviceInfo> DeviceList::InputDevice(int32_t i) const { return info(system_->inputs, i); }
std::optional<DeviceInfo> DeviceList::OutputDevice(int32_t i) const { return info(system_->outputs, i); }

// ---- Input ----

InputPort::InputPort(SystemRef system, MidiPorts::InputPort slot) : system_(std::move(system)), slot_(slot) {}

InputPort::~InputPort() {
    // Only the port that still holds the slot disconnects it; otherwise destroying an old port
    // would cut off its successor. DeviceClose is not called from here.
    if (system_ && system_->listener[static_cast<int>(slot_)] == this) {
        system_->listener[static_cast<int>(slot_)] = nullptr;
        if (system_->ok()) system_->client->connectSource(slot_, nullptr);
    }
}

void InputPort::Open(int32_t device, int32_t) {
    if (!system_ || !system_->ok()) {
        lastError = kNoMidiSystem;
        return;
    }
    const EndpointRef source = at(system_->inputs, device);
    if (!source) {
        lastError = kBadDevice;
        return;
    }
    InputPort*& owner = system_->listener[static_cast<int>(slot_)];
    // The previous holder must close before the new source is connected, because its Close
    // disconnects the slot. Its Close also clears the entry that owner refers to, so owner is set
    // afterwards.
    if (owner && owner != this) owner->Close();
    owner = this;
    system_->client->connectSource(slot_, source);
    open_ = true;
    // Opening again stops delivery until the next Start, even if the port was running.
    started_ = false;
    lastError = kNoError;
    if (DeviceOpen) DeviceOpen();
}

void InputPort::Start() {
    if (!open_) {
        lastError = kNotOpen;
        return;
    }
    started_ = true;
    lastError = kNoError;
}

void InputPort::Close() {
    // A second Close does nothing, so DeviceClose is called once for each opening.
    if (!open_) return;
    open_ = false;
    started_ = false;
    if (system_->listener[static_cast<int>(slot_)] == this) {
        system_->listener[static_cast<int>(slot_)] = nullptr;
        if (system_->ok()) system_->client->connectSource(slot_, nullptr);
    }
    if (DeviceClose) DeviceClose();
}

void InputPort::packet(const std::string& bytes) {
    if (!open_ || !started_ || bytes.empty()) return;
    const auto first = static_cast<unsigned char>(bytes[0]);
    // A chunk that begins with F0, F7 or a data byte is the start, end or middle of a long message
    // and is handed over whole. The event number rises only when a handler is set.
    if (first == 0xF0 || first == 0xF7 || first < 0x80) {
        if (DeviceLongData) DeviceLongData(++events_, bytes);
        return;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto status = static_cast<unsigned char>(bytes[at]);
        // A data byte here has no status byte before it, so the rest goes out as long data: after
        // 90 3C 64, the bytes 3E 64 are delivered that way.
        if (status < 0x80 || status == 0xF0 || status == 0xF7) {  // SysEx after short messages
            if (DeviceLongData) DeviceLongData(++events_, bytes.substr(at));
            return;
        }
        const std::size_t len = messageLength(status);
        int32_t data[2] = {0, 0};
        std::size_t got = 1;  // bytes of the message so far
        for (++at; got < len && at < bytes.size(); ++at) {
            const auto d = static_cast<unsigned char>(bytes[at]);
            // 90 3C F8 64 delivers F8 first and then 90 3C 64; the real-time byte does not count
            // towards the message length.
            if (d >= 0xF8) {  // real-time bytes may come between a message's bytes
                if (DeviceData) DeviceData(++events_, d, 0, 0);
                continue;
            }
            // The position stays on this byte, so the outer loop reads it as a status: 90 3C 80 3C
            // 00 drops the first two bytes and delivers 80 3C 00.
            if (d >= 0x80) break;  // a status byte where data should be
            // got counts the status byte too, so the first data byte, at got = 1, lands in
            // data[0].
            data[got++ - 1] = d;
        }
        // A message cut short is dropped; the byte that cut it starts the next.
        if (got == len && DeviceData) DeviceData(++events_, status, data[0], data[1]);
    }
}

// ---- Output ----

OutputPort::OutputPort(SystemRef system) : system_(std::move(system)) {}

OutputPort::~OutputPort() {
    if (system_ && system_->sender == this) {
        system_->sender = nullptr;
        if (system_->ok()) system_->client->connectDestination(nullptr);
    }
}

void OutputPort::Open(int32_t device) {
    if (!system_ || !system_->ok()) {
        lastError = kNoMidiSystem;
        return;
    }
    const EndpointRef destination = at(system_->outputs, device);
    if (!destination) {
        lastError = kBadDevice;
        return;
    }
    // As with the inputs, the previous sender closes first, since its Close disconnects the
    // destination.
    if (system_->sender && system_->sender != this) system_->sender->Close();
    system_->sender = this;
    system_->client->connectDestination(destination);
    open_ = true;
    lastError = kNoError;
    if (DeviceOpen) DeviceOpen();
}

void OutputPort::Close() {
    if (!open_) return;
    open_ = false;
    if (system_->sender == this) {
        system_->sender = nullptr;
        if (system_->ok()) system_->client->connectDestination(nullptr);
    }
    if (DeviceClose) DeviceClose();
}

void OutputPort::SendData(const std::string& bytes) {
    // Sending on a closed port does nothing and leaves lastError unchanged.
    if (!open_ || bytes.empty()) return;
    system_->client->send(bytes);
    if (DeviceDataSent) DeviceDataSent();
}

// Always sends three bytes, each cut to its low 8 bits; shorter messages have to use SendData.
void OutputPort::SendMessage(int32_t status, int32_t data1, int32_t data2) {
    std::string m;
    m.push_back(static_cast<char>(status & 0xFF));
    m.push_back(static_cast<char>(data1 & 0xFF));
    m.push_back(static_cast<char>(data2 & 0xFF));
    SendData(m);
}

// ---- Text ----

std::string hex(const std::string& bytes) {
    std::string out;
    // Room for two digits and the terminator. The bytes F0 05 become "F0 05".
    char buf[4];
    for (unsigned char c : bytes) {
        if (!out.empty()) out.push_back(' ');
        std::snprintf(buf, sizeof buf, "%02X", c);
        out += buf;
    }
    return out;
}

std::string hex(int32_t value) {
    char buf[16];
    // No leading zeros, and negative values appear as unsigned: 10 gives "A", -1 gives "FFFFFFFF".
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value));
    return buf;
}

}  // namespace MidiDevices
