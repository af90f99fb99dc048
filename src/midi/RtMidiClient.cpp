#include "midi/RtMidiClient.h"

#include "midi/MidiLoopback.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QSettings>
#include <QString>

#include <rtmidi/RtMidi.h>

#include <vector>

namespace RtMidiClient {

using Midi_Module::EndpointRef;
using Midi_Module::InputPort;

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
Midi_Module::Endpoint endpointOf(const std::string& portName) {
    Midi_Module::Endpoint e;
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

class RtClient : public Midi_Module::Client {
public:
    explicit RtClient(Api api) {
        std::vector<RtMidi::Api> tries;
        if (api == Api::Alsa || api == Api::Auto) tries.push_back(RtMidi::LINUX_ALSA);
        if (api == Api::Jack || api == Api::Auto) tries.push_back(RtMidi::UNIX_JACK);
        for (RtMidi::Api a : tries) {
            if (open(a)) {
                api_ = a;
                ok_ = true;
                return;
            }
            release();
        }
    }
    ~RtClient() override { release(); }

    bool ok() const override { return ok_; }
    std::string apiName() const {
        if (!ok_) return {};
        return api_ == RtMidi::LINUX_ALSA ? "ALSA" : "JACK";
    }

    std::vector<EndpointRef> destinations() override {
        std::vector<EndpointRef> list;
        if (!ok_) return list;
        for (const std::string& n : names(*out_)) list.push_back(std::make_shared<const Midi_Module::Endpoint>(endpointOf(n)));
        return list;
    }
    std::vector<EndpointRef> sources() override {
        std::vector<EndpointRef> list;
        if (!ok_) return list;
        for (const std::string& n : names(*in_[0])) list.push_back(std::make_shared<const Midi_Module::Endpoint>(endpointOf(n)));
        return list;
    }

    void connectDestination(const EndpointRef& d) override {
        if (!ok_) return;
        guarded([&] {
            out_->closePort();
            destOpen_ = false;
            if (!d) return;
            const int i = find(*out_, d->key);
            if (i < 0) return;
            out_->openPort(static_cast<unsigned>(i), "outport");
            destOpen_ = out_->isPortOpen();
        });
    }
    void connectSource(InputPort port, const EndpointRef& s) override {
        if (!ok_) return;
        RtMidiIn& in = *in_[static_cast<int>(port)];
        guarded([&] {
            in.closePort();
            if (!s) return;
            const int i = find(in, s->key);
            if (i >= 0) in.openPort(static_cast<unsigned>(i), port == InputPort::Unit ? "inport" : "InportKBD");
        });
    }
    void send(const std::string& bytes) override {
        if (!ok_ || !destOpen_ || bytes.empty()) return;
        guarded([&] {
            out_->sendMessage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        });
    }
    void close() override {
        release();
        ok_ = false;
    }

private:
    struct Tag {
        RtClient* self;
        InputPort port;
    };

    bool open(RtMidi::Api a) {
        failed_ = false;
        receiver_ = std::make_unique<QObject>();
        try {
            out_ = std::make_unique<RtMidiOut>(a, kClientName);
            out_->setErrorCallback(&RtClient::onError, this);
            for (int p = 0; p < 2; ++p) {
                in_[p] = std::make_unique<RtMidiIn>(a, kClientName, 1024);
                in_[p]->setErrorCallback(&RtClient::onError, this);
                // SysEx and clock pass, active sensing does not.
                in_[p]->ignoreTypes(false, false, true);
                in_[p]->setCallback(&RtClient::onMessage, &tags_[p]);
            }
            // JACK reaches its server only here; a missing server is reported
            // through the error callback.
            out_->getPortCount();
            in_[0]->getPortCount();
        } catch (const RtMidiError&) {
            return false;
        }
        return !failed_;
    }

    void release() {
        // The RtMidi objects first: after them no callback runs any more, and
        // the receiver's queued packets go with it.
        for (auto& in : in_) {
            if (in) guarded([&] { in->cancelCallback(); in->closePort(); });
            in.reset();
        }
        if (out_) guarded([&] { out_->closePort(); });
        out_.reset();
        receiver_.reset();
        destOpen_ = false;
    }

    template <typename F> void guarded(F&& f) {
        try {
            f();
        } catch (const RtMidiError&) {
        }
    }

    static std::vector<std::string> names(RtMidi& m) {
        std::vector<std::string> list;
        try {
            const unsigned n = m.getPortCount();
            for (unsigned i = 0; i < n; ++i) list.push_back(m.getPortName(i));
        } catch (const RtMidiError&) {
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
        auto* self = static_cast<RtClient*>(user);
        if (type == RtMidiError::DRIVER_ERROR || type == RtMidiError::SYSTEM_ERROR ||
            text.find("server not running") != std::string::npos)
            self->failed_ = true;
    }

    // RtMidi's thread: queue the message to the UI thread.
    static void onMessage(double, std::vector<unsigned char>* message, void* user) {
        auto* tag = static_cast<Tag*>(user);
        RtClient* self = tag->self;
        if (!message || message->empty() || !self->receiver_) return;
        std::string bytes(message->begin(), message->end());
        const InputPort port = tag->port;
        QMetaObject::invokeMethod(
            self->receiver_.get(),
            [self, port, bytes = std::move(bytes)] {
                if (self->ok_ && self->onPacket) self->onPacket(port, bytes);
            },
            Qt::QueuedConnection);
    }

    bool ok_ = false;
    bool failed_ = false;
    bool destOpen_ = false;
    RtMidi::Api api_ = RtMidi::UNSPECIFIED;
    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<RtMidiIn> in_[2];
    std::unique_ptr<QObject> receiver_;
    Tag tags_[2] = {{this, InputPort::Unit}, {this, InputPort::Controller}};
};

}  // namespace

Api chosenApi() {
    const QByteArray env = qgetenv("KCUBE_MIDI_API");
    if (!env.isEmpty()) return parse(QString::fromLatin1(env));
    if (!QCoreApplication::instance()) return Api::Auto;
    QSettings settings(QStringLiteral("KuvoCubeSE"), QStringLiteral("KuvoCubeSE"));
    return parse(settings.value(QStringLiteral("midi/api")).toString());
}

std::unique_ptr<Midi_Module::Client> make() {
    const Api api = chosenApi();
    if (api == Api::Loopback) return MidiLoopback::newClient();
    return std::make_unique<RtClient>(api);
}

std::string apiName(const Midi_Module::Client& client) {
    const auto* rt = dynamic_cast<const RtClient*>(&client);
    return rt ? rt->apiName() : std::string();
}

}  // namespace RtMidiClient
