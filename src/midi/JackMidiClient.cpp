#include "midi/JackMidiClient.h"

#include "midi/JackMidi.h"
#include "midi/MidiSystem.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace JackMidiClient {

using MidiPorts::EndpointRef;
using MidiPorts::InputPort;

namespace {

// The client's ports, in the order they are registered.
enum class OwnPort : std::size_t { Out = 0, UnitIn = 1, ControllerIn = 2 };
constexpr const char* kPortNames[] = {"outport", "inport", "InportKBD"};
constexpr std::size_t kPorts = std::size(kPortNames);

std::size_t at(OwnPort p) { return static_cast<std::size_t>(p); }
std::size_t at(InputPort p) { return p == InputPort::Unit ? at(OwnPort::UnitIn) : at(OwnPort::ControllerIn); }

std::vector<EndpointRef> endpoints(const std::vector<std::string>& names) {
    std::vector<EndpointRef> list;
    for (const std::string& n : names) list.push_back(std::make_shared<const MidiPorts::Endpoint>(MidiPorts::endpointNamed(n)));
    return list;
}

// How often the UI thread takes what came in: about once a period (but no
// more than 200 times a second, whatever the server's period) while messages
// come, and 20 times a second once none has come for a second, which keeps
// an idle program idle.
constexpr int kFewestMs = 5, kMostMs = 50, kIdleMs = 50, kIdleAfterMs = 1000;

// What others had connected to the ports of the client closed last, for the
// next client to be patched the same way (UI thread).
std::array<std::vector<std::string>, kPorts> g_patchedByOthers;

class JackPortsClient : public MidiPorts::Client {
public:
    explicit JackPortsClient(const MidiPorts::Missing& triedBefore) : missing_(triedBefore) {
        std::string error;
        jack_ = JackMidi::Client::open("KuvoCubeSE",
                                       {{kPortNames[0], JackMidi::Direction::Output},
                                        {kPortNames[1], JackMidi::Direction::Input},
                                        {kPortNames[2], JackMidi::Direction::Input}},
                                       {}, error);
        if (!jack_) {
            missing_.jackServer = true;
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, "JACK", error);
            return;
        }
        for (std::size_t port = 0; port < kPorts; ++port)
            for (const std::string& peer : std::exchange(g_patchedByOthers[port], {})) jack_->patch(port, peer);
        busyMs_ = std::clamp(static_cast<int>(jack_->periodMicroseconds() / 1000), kFewestMs, kMostMs);
        poll_.setInterval(busyMs_);
        QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
        poll_.start();
    }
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
        if (!jack_->send(at(OwnPort::Out), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) &&
            !jack_->serverGone())
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, kPortNames[0],
                                    "the JACK server has taken no message for a long while; a message was dropped");
    }
    // What is queued goes out as the JACK client stops (JackMidi::Client).
    void close() override { stop(false); }

private:
    // Connects one of the client's ports to the endpoint in place of the one
    // chosen before (nullptr: to none); false, and said on standard error,
    // when it could not.
    bool connect(std::size_t port, const EndpointRef& endpoint) {
        if (jack_->connectOnly(port, endpoint ? endpoint->key : std::string())) return true;
        MidiSystem::reportError(MidiSystem::ErrorKind::InvalidDevice,
                                std::string(kPortNames[port]) + " to " + endpoint->key,
                                "the JACK server did not connect the ports");
        return false;
    }

    // The UI thread, about once a period: the server gone, or what came in.
    void poll() {
        if (!jack_) return;
        // A server that has gone takes the client with it: Reset makes a new
        // one once a server runs again.
        if (jack_->serverGone()) {
            stop(true);
            MidiSystem::reportError(MidiSystem::ErrorKind::SystemError, "JACK", "the JACK server has stopped");
            if (onSystemLost) onSystemLost();
            return;
        }
        // One that runs no period for the client any more (stopped where it
        // is, or hung) is told once, and the client kept: its ports and
        // connections are still there, and once periods run again it goes on
        // by itself, which is told too. Nothing comes in meanwhile.
        const bool stalled = jack_->serverStalled();
        if (stalled != paused_) {
            paused_ = stalled;
            MidiSystem::reportError(MidiSystem::ErrorKind::SystemError, "JACK",
                                    stalled ? "the JACK server has run no period for 6 s"
                                            : "the JACK server runs periods again");
            if (onSystemPaused) onSystemPaused(stalled);
            if (!jack_) return;  // closed by whoever was told
        }
        if (stalled) return;
        // Taken first, handed on after: a packet's handling may close this
        // client (its queue goes with it).
        arrived_.clear();
        const auto input = [](std::size_t port) {
            return port == at(OwnPort::UnitIn) ? InputPort::Unit : InputPort::Controller;
        };
        jack_->receive(
            [&](std::size_t port, const unsigned char* bytes, std::size_t size) {
                if (size == 1 && bytes[0] == 0xFE) return;  // active sensing
                arrived_.push_back({input(port), std::string(reinterpret_cast<const char*>(bytes), size), false});
            },
            [&](std::size_t port) { arrived_.push_back({input(port), {}, true}); });
        if (jack_->droppedEvents() > 0)
            MidiSystem::reportError(MidiSystem::ErrorKind::MemoryError, kPortNames[1],
                                    "the program took what came in too slowly; messages were dropped");
        if (!arrived_.empty()) {
            quietMs_ = 0;
            if (poll_.interval() != busyMs_) poll_.setInterval(busyMs_);
        } else if ((quietMs_ += poll_.interval()) >= kIdleAfterMs && poll_.interval() != kIdleMs) {
            poll_.setInterval(kIdleMs);
        }
        const std::vector<Packet> packets = std::move(arrived_);
        for (const Packet& p : packets) {
            if (!jack_ || !onPacket) break;
            if (!p.lossMark) onPacket(p.port, p.bytes);
            else if (onInputLost) onInputLost(p.port);
        }
    }

    // Closes the JACK client, first noting what others had connected to its
    // ports for the next client.
    void stop(bool serverGone) {
        poll_.stop();
        if (jack_)
            for (std::size_t port = 0; port < kPorts; ++port) g_patchedByOthers[port] = jack_->connectionsOfOthers(port);
        jack_.reset();
        destinationOpen_ = false;
        if (serverGone) missing_ = MidiPorts::Missing{false, true};
    }

    // A packet, or a mark where packets of the port were lost (no bytes).
    struct Packet {
        InputPort port;
        std::string bytes;
        bool lossMark;
    };

    MidiPorts::Missing missing_;
    bool destinationOpen_ = false;
    bool paused_ = false;  // the server runs no period for the client: told, and waited out
    QTimer poll_;
    int busyMs_ = kFewestMs;  // the timer's interval while messages come
    int quietMs_ = 0;         // how long none has come, as the timer counts
    std::vector<Packet> arrived_;
    std::unique_ptr<JackMidi::Client> jack_;
};

}  // namespace

std::unique_ptr<MidiPorts::Client> open(const MidiPorts::Missing& triedBefore) {
    return std::make_unique<JackPortsClient>(triedBefore);
}

bool runs(const MidiPorts::Client& client) { return client.ok() && dynamic_cast<const JackPortsClient*>(&client); }

}  // namespace JackMidiClient
