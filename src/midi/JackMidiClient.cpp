#include "midi/JackMidiClient.h"

#include "midi/JackMidi.h"
#include "midi/MidiSystem.h"

#include <QSocketNotifier>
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

// How often the UI thread looks whether the server still runs periods for the
// client when nothing comes in (what comes in wakes it at once).
constexpr int kLookMs = 1000;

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
            missing_.jackServerSilent = error == JackMidi::Client::kNotAnswered;
            missing_.jackShortOfMemory = error == JackMidi::Client::kShortOfMemory;
            missing_.jackServerRefused =
                error != JackMidi::Client::kNoServer && !missing_.jackServerSilent && !missing_.jackShortOfMemory;
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, "JACK", error);
            return;
        }
        for (std::size_t port = 0; port < kPorts; ++port)
            for (const std::string& peer : std::exchange(g_patchedByOthers[port], {})) jack_->patch(port, peer);
        wake_ = std::make_unique<QSocketNotifier>(jack_->wakeDescriptor(), QSocketNotifier::Read);
        QObject::connect(wake_.get(), &QSocketNotifier::activated, [this] {
            if (jack_) jack_->woken();
            poll();
        });
        look_.setInterval(kLookMs);
        QObject::connect(&look_, &QTimer::timeout, [this] { poll(); });
        look_.start();
    }
    ~JackPortsClient() override { close(); }

    std::size_t periodsMissed() const { return jack_ ? jack_->periodsMissed() : 0; }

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

    // Into one period, so that a period the server loses loses all of them.
    void sendTogether(const std::vector<std::string>& packets) override {
        if (!jack_ || !destinationOpen_ || packets.empty()) return;
        if (!jack_->sendTogether(at(OwnPort::Out), packets) && !jack_->serverGone())
            MidiSystem::reportError(MidiSystem::ErrorKind::DriverError, kPortNames[0],
                                    "the JACK server has taken no message for a long while; a message was dropped");
    }

    bool arm(const std::vector<std::string>& packets, const Transport::Answer& answer) override {
        if (!jack_ || !destinationOpen_ || answer.bytes.size() > JackMidi::Answer::kMostBytes) return false;
        JackMidi::Answer a;
        a.port = at(OwnPort::UnitIn);
        a.size = answer.size;
        a.count = answer.bytes.size();
        for (std::size_t i = 0; i < a.count; ++i) {
            a.at[i] = answer.bytes[i].first;
            a.value[i] = answer.bytes[i].second;
        }
        return jack_->arm(at(OwnPort::Out), packets, a);
    }
    bool disarm() override { return jack_ && jack_->disarm(); }
    bool sending() const override { return jack_ && jack_->queued(at(OwnPort::Out)); }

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

    // The UI thread, when something came in, and about once a second: the
    // server gone, or what came in.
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
            [&](std::size_t port, JackMidi::Loss kind) {
                arrived_.push_back({input(port), {}, true,
                                    kind == JackMidi::Loss::Dropped ? MidiPorts::Loss::Dropped : MidiPorts::Loss::PeriodsMissed});
            });
        if (jack_->droppedEvents() > 0)
            MidiSystem::reportError(MidiSystem::ErrorKind::MemoryError, kPortNames[1],
                                    "the program took what came in too slowly; messages were dropped");
        const std::vector<Packet> packets = std::move(arrived_);
        for (const Packet& p : packets) {
            if (!jack_ || !onPacket) break;
            if (!p.lossMark) onPacket(p.port, p.bytes);
            else if (onInputLost) onInputLost(p.port, p.loss);
        }
    }

    // Closes the JACK client, first noting what others had connected to its
    // ports for the next client.
    void stop(bool serverGone) {
        look_.stop();
        // Stopped watching before the descriptor closes; let go once the
        // wake-up that may be calling this has returned.
        if (wake_) {
            wake_->setEnabled(false);
            wake_.release()->deleteLater();
        }
        if (jack_)
            for (std::size_t port = 0; port < kPorts; ++port) g_patchedByOthers[port] = jack_->connectionsOfOthers(port);
        jack_.reset();
        destinationOpen_ = false;
        if (serverGone) missing_ = MidiPorts::Missing{false, true};
    }

    // A packet, or a mark where packets of the port were lost, or may have
    // been (no bytes).
    struct Packet {
        InputPort port;
        std::string bytes;
        bool lossMark;
        MidiPorts::Loss loss = MidiPorts::Loss::Dropped;
    };

    MidiPorts::Missing missing_;
    bool destinationOpen_ = false;
    bool paused_ = false;  // the server runs no period for the client: told, and waited out
    QTimer look_;                              // the looks for a stalled server
    std::unique_ptr<QSocketNotifier> wake_;    // the client's wake-up: events came in
    std::vector<Packet> arrived_;
    std::unique_ptr<JackMidi::Client> jack_;
};

}  // namespace

std::unique_ptr<MidiPorts::Client> open(const MidiPorts::Missing& triedBefore) {
    return std::make_unique<JackPortsClient>(triedBefore);
}

bool runs(const MidiPorts::Client& client) { return client.ok() && dynamic_cast<const JackPortsClient*>(&client); }

std::size_t periodsMissed(const MidiPorts::Client& client) {
    const auto* jack = dynamic_cast<const JackPortsClient*>(&client);
    return jack ? jack->periodsMissed() : 0;
}

}  // namespace JackMidiClient
