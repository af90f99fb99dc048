#include "midi/RtMidiClient.h"

#include "midi/ClockHold.h"
#include "midi/MidiLoopback.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace RtMidiClient {

using MidiPorts::EndpointRef;
using MidiPorts::InputPort;

namespace {

constexpr const char* kClientName = "KuvoCubeSE";

Api parse(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t == "alsa") return Api::Alsa;
    if (t == "jack") return Api::Jack;
    if (t == "loopback") return Api::Loopback;
    return Api::Auto;
}

// "client:port ..." as RtMidi names ports: the part before the first colon
// stands for the model, the rest for the port's name.
MidiPorts::Endpoint endpointOf(const std::string& portName) {
    MidiPorts::Endpoint e;
    const auto colon = portName.find(':');
    if (colon == std::string::npos) {
        e.name = portName;
    } else {
        e.model = portName.substr(0, colon);
        e.name = portName.substr(colon + 1);
    }
    e.key = portName;
    return e;
}

const char* kindName(int kind) {
    static const char* const names[] = {"warning",         "debug warning", "unspecified",  "no devices found",
                                        "invalid device",  "memory error",  "invalid parameter", "invalid use",
                                        "driver error",    "system error",  "thread error"};
    return kind >= 0 && kind < static_cast<int>(std::size(names)) ? names[kind] : "unknown";
}

// The client's own port names, for the reports.
constexpr const char* kOutPort = "outport";
constexpr const char* kInPorts[2] = {"inport", "InportKBD"};

// RtMidi keeps its back end in protected members: rtapi_ of RtMidi, and
// apiData_ of the back end (MidiApi). A member pointer formed in a class
// derived from each reads them.
struct BackEnd : RtMidi {
    static MidiApi* of(RtMidi& midi) { return midi.*(&BackEnd::rtapi_); }
};
struct BackEndData : MidiApi {
    static void* of(MidiApi& api) { return api.*(&BackEndData::apiData_); }
};
// The JACK back end's data (JackMidiData of RtMidi 5, the same for inputs and
// outputs) begins with its client and its port.
struct JackFront {
    jack_client_t* client;
    jack_port_t* port;
};
// The JACK client and port of an RtMidi object; nullptr on other APIs, and
// on a version of RtMidi whose data this was not checked against.
JackFront* jackFront(RtMidi& midi) {
    static const bool checked = RtMidi::getVersion().rfind("5.", 0) == 0;
    MidiApi* api = checked ? BackEnd::of(midi) : nullptr;
    if (!api || api->getCurrentApi() != RtMidi::UNIX_JACK) return nullptr;
    return static_cast<JackFront*>(BackEndData::of(*api));
}

class RtClient : public MidiPorts::Client {
public:
    explicit RtClient(Api api) {
        std::vector<RtMidi::Api> tries;
        if (api == Api::Alsa || api == Api::Auto) tries.push_back(RtMidi::LINUX_ALSA);
        if (api == Api::Jack || api == Api::Auto) tries.push_back(RtMidi::UNIX_JACK);
        for (RtMidi::Api a : tries) {
            if (open(a)) {
                ok_ = true;
                missing_ = {};
                return;
            }
            release();
            (a == RtMidi::LINUX_ALSA ? missing_.alsaSequencer : missing_.jackServer) = true;
        }
    }
    ~RtClient() override { release(); }

    bool ok() const override { return ok_; }
    MidiPorts::Missing missing() const override { return missing_; }
    std::string apiName() const {
        if (!ok_) return {};
        return api_ == RtMidi::LINUX_ALSA ? "ALSA" : "JACK";
    }

    std::vector<EndpointRef> destinations() override {
        std::vector<EndpointRef> list;
        if (!ok_ || !out_) return list;
        for (const std::string& n : names(*out_)) list.push_back(std::make_shared<const MidiPorts::Endpoint>(endpointOf(n)));
        return list;
    }
    std::vector<EndpointRef> sources() override {
        std::vector<EndpointRef> list;
        if (!ok_ || !in_[0]) return list;
        for (const std::string& n : names(*in_[0])) list.push_back(std::make_shared<const MidiPorts::Endpoint>(endpointOf(n)));
        return list;
    }

    void connectDestination(const EndpointRef& d) override {
        if (!ok_) return;
        destinationOpen_ = false;
        // On JACK an output with a port is replaced (see destroy()).
        if (out_ && out_->isPortOpen() && api_ == RtMidi::UNIX_JACK) out_.reset();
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
    // object is a client of its own in the MIDI system, and a JACK client
    // wakes every period whether or not anything uses it.
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (!ok_) return;
        const int p = static_cast<int>(port);
        if (!s && port == InputPort::Controller) {
            dropInput(p);
            return;
        }
        // On JACK an input with a port is replaced (see destroy()).
        if (in_[p] && in_[p]->isPortOpen() && api_ == RtMidi::UNIX_JACK) dropInput(p);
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
    bool open(RtMidi::Api a) {
        failed_ = false;
        api_ = a;
        receiver_ = std::make_unique<QObject>();
        try {
            opening_ = kOutPort;
            makeOutput();
            opening_ = kInPorts[0];
            makeInput(0);
            // JACK reaches its server only here; a missing server is reported
            // through the error callback.
            out_->getPortCount();
            in_[0]->getPortCount();
        } catch (const RtMidiError& e) {
            reportError(e.getType(), opening_, e.getMessage());
            return false;
        }
        return !failed_;
    }

    // Both throw RtMidiError when the MIDI system refuses the new client.
    void makeOutput() {
        out_.reset(new RtMidiOut(api_, kClientName));
        out_->setErrorCallback(&RtClient::onError, &errorTags_[0]);
    }
    void makeInput(int p) {
        in_[p].reset(new RtMidiIn(api_, kClientName, 1024));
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
    // is shut instead, and the callbacks already past it are waited for: JACK
    // ends the input's thread with an asynchronous cancel, which must not
    // find it inside the program's code (holding a lock or in a function that
    // may not throw). Destroying the object then stops its thread (ALSA) or
    // its JACK client (destroy()); until then the tag and the receiver stay
    // valid.
    void dropInput(int p) {
        Owned<RtMidiIn>& in = in_[p];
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
            reportError(e.getType(), port, e.getMessage());
        }
    }

    static std::vector<std::string> names(RtMidi& m) {
        std::vector<std::string> list;
        try {
            const unsigned n = m.getPortCount();
            for (unsigned i = 0; i < n; ++i) list.push_back(m.getPortName(i));
        } catch (const RtMidiError& e) {
            reportError(e.getType(), "port list", e.getMessage());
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
        reportError(type, tag->port, text);
        if (type == RtMidiError::DRIVER_ERROR || type == RtMidiError::SYSTEM_ERROR ||
            text.find("server not running") != std::string::npos)
            self->failed_ = true;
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
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
    Owned<RtMidiOut> out_;
    Owned<RtMidiIn> in_[2];
    ClockHold hold_;
    std::unique_ptr<QObject> receiver_;
    Tag tags_[2] = {{this, InputPort::Unit}, {this, InputPort::Controller}};
    ErrorTag errorTags_[3] = {{this, kOutPort}, {this, kInPorts[0]}, {this, kInPorts[1]}};
    const char* opening_ = kOutPort;
};

}  // namespace

Api chosenApi() {
    const QByteArray env = qgetenv("KCUBE_MIDI_API");
    if (!env.isEmpty()) return parse(QString::fromLatin1(env));
    if (!QCoreApplication::instance()) return Api::Auto;
    // The user's own settings file, read only when it is a regular file (or a
    // link to one): opening a named pipe there would hold the start-up until
    // something wrote to it.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/KuvoCubeSE/KuvoCubeSE.conf");
    const QFileInfo file(path);
    if (!file.exists()) return Api::Auto;
    if (!file.isFile()) {
        std::fprintf(stderr, "KuvoCubeSE: %s is not a regular file; the setting midi/api is not read from it\n",
                     qPrintable(path));
        return Api::Auto;
    }
    QSettings settings(path, QSettings::IniFormat);
    return parse(settings.value(QStringLiteral("midi/api")).toString());
}

std::unique_ptr<MidiPorts::Client> make() {
    const Api api = chosenApi();
    if (api == Api::Loopback) return MidiLoopback::newClient();
    return std::make_unique<RtClient>(api);
}

bool reportError(int kind, const std::string& port, const std::string& message) {
    static std::atomic<unsigned> reported{0};
    const unsigned bit = 1u << (kind >= 0 && kind < 31 ? kind : 31);
    if (reported.fetch_or(bit) & bit) return false;
    std::fprintf(stderr, "KuvoCubeSE: MIDI error (%s) on %s: %s\n", kindName(kind), port.c_str(), message.c_str());
    std::fflush(stderr);
    return true;
}

namespace {
// Stops the JACK client of an RtMidi object, leaving its port to go with it.
void stopJack(RtMidi& midi) {
    if (JackFront* jack = jackFront(midi)) {
        jack->port = nullptr;  // the process callback returns at once from now on
        if (jack->client) jack_deactivate(jack->client);  // the process thread has ended
    }
}
}  // namespace

void destroy(RtMidiIn* in) {
    if (in) stopJack(*in);
    delete in;
}

void destroy(RtMidiOut* out) {
    if (out) stopJack(*out);
    delete out;
}

std::string apiName(const MidiPorts::Client& client) {
    const auto* rt = dynamic_cast<const RtClient*>(&client);
    return rt ? rt->apiName() : std::string();
}

}  // namespace RtMidiClient
