#include "midi/RtMidiClient.h"

#include "midi/ClockHold.h"
#include "midi/MidiSystem.h"

#include <QMetaObject>
#include <QObject>

#include <rtmidi/RtMidi.h>

#include <atomic>
#include <thread>
#include <vector>

namespace RtMidiClient {

using MidiPorts::EndpointRef;
using MidiPorts::InputPort;

namespace {

// The client's own port names, for the reports.
constexpr const char* kOutPort = "outport";
constexpr const char* kInPorts[2] = {"inport", "InportKBD"};

constexpr const char* kClientName = "KuvoCubeSE";

// The kinds of RtMidi's errors are the ones reported.
MidiSystem::ErrorKind kindOf(const RtMidiError& e) { return static_cast<MidiSystem::ErrorKind>(e.getType()); }
static_assert(static_cast<int>(MidiSystem::ErrorKind::DriverError) == RtMidiError::DRIVER_ERROR);
static_assert(static_cast<int>(MidiSystem::ErrorKind::ThreadError) == RtMidiError::THREAD_ERROR);

class RtClient : public MidiPorts::Client {
public:
    RtClient() {
        ok_ = open();
        if (!ok_) {
            release();
            missing_.alsaSequencer = true;
        }
    }
    ~RtClient() override { release(); }

    bool ok() const override { return ok_; }
    MidiPorts::Missing missing() const override { return missing_; }

    std::vector<EndpointRef> destinations() override {
        std::vector<EndpointRef> list;
        if (!ok_ || !out_) return list;
        for (const std::string& n : names(*out_)) list.push_back(std::make_shared<const MidiPorts::Endpoint>(MidiPorts::endpointNamed(n)));
        return list;
    }
    std::vector<EndpointRef> sources() override {
        std::vector<EndpointRef> list;
        if (!ok_ || !in_[0]) return list;
        for (const std::string& n : names(*in_[0])) list.push_back(std::make_shared<const MidiPorts::Endpoint>(MidiPorts::endpointNamed(n)));
        return list;
    }

    void connectDestination(const EndpointRef& d) override {
        if (!ok_) return;
        destinationOpen_ = false;
        if (!out_) guarded(kOutPort, [&] { makeOutput(); });
        if (!out_) return;
        guarded(portOf(kOutPort, d), [&] {
            out_->closePort();
            if (!d) return;
            const int i = find(*out_, d->key);
            if (i < 0) return;
            out_->openPort(static_cast<unsigned>(i), "outport");
            destinationOpen_ = out_->isPortOpen();
        });
    }
    // The controller input exists only while it is connected: every RtMidi
    // object is a client of its own in the MIDI system.
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (!ok_) return;
        const int p = static_cast<int>(port);
        if (!s && port == InputPort::Controller) {
            dropInput(p);
            return;
        }
        if (!in_[p]) guarded(kInPorts[p], [&] { makeInput(p); });
        if (!in_[p]) return;
        RtMidiIn& in = *in_[p];
        guarded(portOf(kInPorts[p], s), [&] {
            in.closePort();
            if (!s) return;
            const int i = find(in, s->key);
            if (i >= 0) in.openPort(static_cast<unsigned>(i), kInPorts[p]);
        });
        // A controller that went away since the ports were listed: no client.
        if (port == InputPort::Controller && !in.isPortOpen()) dropInput(p);
    }
    void send(const std::string& bytes) override {
        if (!ok_ || !out_ || !destinationOpen_ || bytes.empty()) return;
        guarded(kOutPort, [&] {
            out_->sendMessage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        });
    }
    void close() override {
        release();
        ok_ = false;
    }
    int32_t takeHeldClocks() override { return hold_.take(); }

private:
    struct Tag {
        RtClient* self;
        InputPort port;
        // The callback's gate: shut before the input goes, so that no
        // callback is in the program's code when the input's thread ends.
        std::atomic<bool> open{false};
        std::atomic<int> inside{0};  // callbacks past the gate's counter
    };
    // Which RtMidi object an error callback comes from.
    struct ErrorTag {
        RtClient* self;
        const char* port;
    };

    static std::string portOf(const char* own, const EndpointRef& endpoint) {
        return endpoint ? std::string(own) + " to " + endpoint->key : std::string(own);
    }

    // The output and the unit's input; the controller input waits until a
    // controller is connected.
    bool open() {
        failed_ = false;
        receiver_ = std::make_unique<QObject>();
        try {
            opening_ = kOutPort;
            makeOutput();
            opening_ = kInPorts[0];
            makeInput(0);
        } catch (const RtMidiError& e) {
            MidiSystem::reportError(kindOf(e), opening_, e.getMessage());
            return false;
        }
        return !failed_;
    }

    // Both throw RtMidiError when the MIDI system refuses the new client.
    void makeOutput() {
        out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kClientName);
        out_->setErrorCallback(&RtClient::onError, &errorTags_[0]);
    }
    void makeInput(int p) {
        in_[p] = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName, 1024);
        in_[p]->setErrorCallback(&RtClient::onError, &errorTags_[p + 1]);
        // SysEx and clock pass, active sensing does not.
        in_[p]->ignoreTypes(false, false, true);
        tags_[p].open = true;
        in_[p]->setCallback(&RtClient::onMessage, &tags_[p]);
    }

    // Closes an input and its client; after it no callback of it runs any more.
    // The callback is never cancelled: RtMidi's thread reads it and its user
    // data without a lock, so clearing them while a message comes in could
    // have that thread call a null callback or hand it a null tag. The gate
    // is shut instead, and the callbacks already past it are waited for;
    // destroying the object then ends its thread. Until then the tag and the
    // receiver stay valid.
    void dropInput(int p) {
        std::unique_ptr<RtMidiIn>& in = in_[p];
        if (!in) return;
        tags_[p].open = false;
        while (tags_[p].inside.load() != 0) std::this_thread::yield();
        in.reset();
    }

    void release() {
        // The RtMidi objects first: after them no callback runs any more, and
        // the receiver's queued packets go with it.
        for (int p = 0; p < 2; ++p) dropInput(p);
        out_.reset();
        receiver_.reset();
        destinationOpen_ = false;
    }

    template <typename F> void guarded(const std::string& port, F&& f) {
        try {
            f();
        } catch (const RtMidiError& e) {
            MidiSystem::reportError(kindOf(e), port, e.getMessage());
        }
    }

    static std::vector<std::string> names(RtMidi& m) {
        std::vector<std::string> list;
        try {
            const unsigned n = m.getPortCount();
            for (unsigned i = 0; i < n; ++i) list.push_back(m.getPortName(i));
        } catch (const RtMidiError& e) {
            MidiSystem::reportError(kindOf(e), "port list", e.getMessage());
        }
        return list;
    }

    static int find(RtMidi& m, const std::string& key) {
        const auto list = names(m);
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == key) return static_cast<int>(i);
        return -1;
    }

    static void onError(RtMidiError::Type type, const std::string& text, void* user) {
        auto* tag = static_cast<ErrorTag*>(user);
        RtClient* self = tag->self;
        MidiSystem::reportError(static_cast<MidiSystem::ErrorKind>(type), tag->port, text);
        if (type == RtMidiError::DRIVER_ERROR || type == RtMidiError::SYSTEM_ERROR) self->failed_ = true;
    }

    // RtMidi's thread: queue the message to the UI thread; the unit's input
    // holds back the clocks that cannot move a pointer (midi/ClockHold.h).
    static void onMessage(double, std::vector<unsigned char>* message, void* user) {
        auto* tag = static_cast<Tag*>(user);
        struct Inside {
            std::atomic<int>& count;
            explicit Inside(std::atomic<int>& c) : count(c) { ++count; }
            ~Inside() { --count; }
        } inside(tag->inside);
        if (!tag->open) return;
        RtClient* self = tag->self;
        if (!message || message->empty() || !self->receiver_) return;
        std::string bytes(message->begin(), message->end());
        const InputPort port = tag->port;
        if (port == InputPort::Unit) {
            bytes = self->hold_.arrive(bytes);
            if (bytes.empty()) return;
        }
        QMetaObject::invokeMethod(
            self->receiver_.get(),
            [self, port, bytes = std::move(bytes)] {
                if (self->ok_ && self->onPacket) self->onPacket(port, bytes);
                if (port == InputPort::Unit) self->hold_.handled(self->holdableClocks ? self->holdableClocks() : 0);
            },
            Qt::QueuedConnection);
    }

    bool ok_ = false;
    bool failed_ = false;
    bool destinationOpen_ = false;
    MidiPorts::Missing missing_;
    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<RtMidiIn> in_[2];
    ClockHold hold_;
    std::unique_ptr<QObject> receiver_;
    Tag tags_[2] = {{this, InputPort::Unit}, {this, InputPort::Controller}};
    ErrorTag errorTags_[3] = {{this, kOutPort}, {this, kInPorts[0]}, {this, kInPorts[1]}};
    const char* opening_ = kOutPort;
};

}  // namespace

std::unique_ptr<MidiPorts::Client> open() { return std::make_unique<RtClient>(); }

bool runs(const MidiPorts::Client& client) { return client.ok() && dynamic_cast<const RtClient*>(&client); }

}  // namespace RtMidiClient
