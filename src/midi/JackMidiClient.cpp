#include "midi/JackMidiClient.h"

#include "midi/ClockHold.h"
#include "midi/JackMidi.h"
#include "midi/MidiSystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace JackMidiClient {

using MidiPorts::EndpointRef;
using MidiPorts::InputPort;

namespace {

// The client's ports, in the order they are registered.
enum class OwnPort : std::size_t { Out = 0, UnitIn = 1, ControllerIn = 2 };
constexpr const char* kPortNames[] = {"outport", "inport", "InportKBD"};

std::size_t at(OwnPort p) { return static_cast<std::size_t>(p); }
std::size_t at(InputPort p) { return p == InputPort::Unit ? at(OwnPort::UnitIn) : at(OwnPort::ControllerIn); }

std::vector<EndpointRef> endpoints(const std::vector<std::string>& names) {
    std::vector<EndpointRef> list;
    for (const std::string& n : names) list.push_back(std::make_shared<const MidiPorts::Endpoint>(MidiPorts::endpointNamed(n)));
    return list;
}

// One received packet on its way from the client's process thread to the UI
// thread. Posted as an event of our own: the process thread calls nothing of
// Qt's but QCoreApplication::postEvent, which makes it no thread of Qt's.
struct PacketEvent : QEvent {
    static QEvent::Type kind() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    PacketEvent(InputPort port, std::string bytes) : QEvent(kind()), port(port), bytes(std::move(bytes)) {}
    const InputPort port;
    const std::string bytes;
};

// The UI thread's end of the received packets: hands each to a function.
class PacketReceiver : public QObject {
public:
    explicit PacketReceiver(std::function<void(const PacketEvent&)> take) : take_(std::move(take)) {}
    bool event(QEvent* e) override {
        if (e->type() != PacketEvent::kind()) return QObject::event(e);
        take_(static_cast<const PacketEvent&>(*e));
        return true;
    }

private:
    std::function<void(const PacketEvent&)> take_;
};

class JackPortsClient : public MidiPorts::Client {
public:
    explicit JackPortsClient(const MidiPorts::Missing& triedBefore) : missing_(triedBefore) {
        PacketEvent::kind();  // registered here, on the UI thread
        receiver_ = std::make_unique<PacketReceiver>([this](const PacketEvent& packet) { take(packet); });
        std::string error;
        jack_ = JackMidi::Client::open(
            "KuvoCubeSE",
            {{kPortNames[0], JackMidi::Direction::Output},
             {kPortNames[1], JackMidi::Direction::Input},
             {kPortNames[2], JackMidi::Direction::Input}},
            [this](std::size_t port, const unsigned char* bytes, std::size_t size) { arrive(port, bytes, size); },
            error);
        if (!jack_) {
            missing_.jackServer = true;
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, "JACK", error);
        }
    }
    // The JACK client first: once it is gone nothing runs on its thread any
    // more, and the receiver's queued packets go after it.
    ~JackPortsClient() override { close(); }

    bool ok() const override { return jack_ != nullptr; }
    MidiPorts::Missing missing() const override { return jack_ ? MidiPorts::Missing{} : missing_; }

    std::vector<EndpointRef> destinations() override {
        return jack_ ? endpoints(jack_->peers(at(OwnPort::Out))) : std::vector<EndpointRef>{};
    }
    std::vector<EndpointRef> sources() override {
        return jack_ ? endpoints(jack_->peers(at(OwnPort::UnitIn))) : std::vector<EndpointRef>{};
    }

    void connectDestination(const EndpointRef& d) override {
        if (!jack_) return;
        destinationOpen_ = connect(at(OwnPort::Out), d) && d;
    }
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (jack_) connect(at(port), s);
    }
    void send(const std::string& bytes) override {
        if (!jack_ || !destinationOpen_ || bytes.empty()) return;
        if (!jack_->send(at(OwnPort::Out), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, kPortNames[0],
                                    "the JACK server has taken no message for a long while; a message was dropped");
    }
    void close() override {
        jack_.reset();
        receiver_.reset();
        destinationOpen_ = false;
    }
    int32_t takeHeldClocks() override { return hold_.take(); }

private:
    // Connects one of the client's ports to the endpoint alone (nullptr: to
    // none); false, and said on standard error, when it could not.
    bool connect(std::size_t port, const EndpointRef& endpoint) {
        if (jack_->connectOnly(port, endpoint ? endpoint->key : std::string())) return true;
        MidiSystem::reportError(MidiSystem::ErrorKind::InvalidDevice,
                                std::string(kPortNames[port]) + " to " + endpoint->key,
                                "the JACK server did not connect the ports");
        return false;
    }

    // The client's process thread: one event of an input port.
    void arrive(std::size_t port, const unsigned char* data, std::size_t size) {
        if (size == 1 && data[0] == 0xFE) return;  // active sensing
        const InputPort input = port == at(OwnPort::UnitIn) ? InputPort::Unit : InputPort::Controller;
        std::string bytes(reinterpret_cast<const char*>(data), size);
        if (input == InputPort::Unit) {
            bytes = hold_.arrive(bytes);
            if (bytes.empty()) return;
        }
        QCoreApplication::postEvent(receiver_.get(), new PacketEvent(input, std::move(bytes)));
    }

    // The UI thread: one received packet for the port layer.
    void take(const PacketEvent& packet) {
        if (jack_ && onPacket) onPacket(packet.port, packet.bytes);
        if (packet.port == InputPort::Unit) hold_.handled(holdableClocks ? holdableClocks() : 0);
    }

    MidiPorts::Missing missing_;
    bool destinationOpen_ = false;
    ClockHold hold_;
    std::unique_ptr<PacketReceiver> receiver_;
    std::unique_ptr<JackMidi::Client> jack_;
};

}  // namespace

std::unique_ptr<MidiPorts::Client> open(const MidiPorts::Missing& triedBefore) {
    return std::make_unique<JackPortsClient>(triedBefore);
}

bool runs(const MidiPorts::Client& client) { return client.ok() && dynamic_cast<const JackPortsClient*>(&client); }

}  // namespace JackMidiClient
