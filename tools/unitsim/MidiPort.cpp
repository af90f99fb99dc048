#include "MidiPort.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace unitsim {

namespace {

RtMidi::Api chosenApi() {
    std::string name = MidiPort::apiName();
    if (name == "jack") return RtMidi::UNIX_JACK;
    if (name == "alsa") return RtMidi::LINUX_ALSA;
    return RtMidi::UNSPECIFIED;
}

void quiet(const char*, int, const char*, int, const char*, ...) {}

// Whether the ALSA sequencer opens, asked without a word on standard error:
// a machine without one simply takes JACK.
bool alsaSequencerOpens() {
    snd_lib_error_set_handler(&quiet);
    snd_seq_t* seq = nullptr;
    const bool opens = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) == 0;
    if (opens) snd_seq_close(seq);
    snd_lib_error_set_handler(nullptr);
    return opens;
}

// RtMidi keeps its back end in protected members (rtapi_ of RtMidi, apiData_
// of MidiApi); the JACK back end's data (JackMidiData of RtMidi 5) begins
// with its client and its port.
struct BackEnd : RtMidi {
    static MidiApi* of(RtMidi& midi) { return midi.*(&BackEnd::rtapi_); }
};
struct BackEndData : MidiApi {
    static void* of(MidiApi& api) { return api.*(&BackEndData::apiData_); }
};
struct JackFront {
    jack_client_t* client;
    jack_port_t* port;
};

// Stops the JACK client of an RtMidi object (of the RtMidi version this was
// checked against) and leaves its port to go with the client: the back end
// is told it has no port, so that its process callback returns at once and
// its destructor unregisters nothing, and the client is deactivated, which
// ends its process thread.
void stopJack(RtMidi* midi) {
    static const bool checked = RtMidi::getVersion().rfind("5.", 0) == 0;
    MidiApi* api = midi && checked ? BackEnd::of(*midi) : nullptr;
    if (!api || api->getCurrentApi() != RtMidi::UNIX_JACK) return;
    auto* jack = static_cast<JackFront*>(BackEndData::of(*api));
    jack->port = nullptr;
    if (jack->client) jack_deactivate(jack->client);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

MidiPort::MidiPort() = default;

MidiPort::~MidiPort() {
    open_ = false;
    while (inside_.load() != 0) std::this_thread::yield();
    stopJack(in_.get());
    stopJack(out_.get());
}

std::string MidiPort::apiName() {
    const char* env = std::getenv("KCUBE_MIDI_API");
    if (!env || !*env) return {};
    std::string s = lower(env);
    return s == "jack" || s == "alsa" ? s : "?";
}

bool MidiPort::create(const std::string& clientName, std::string& error) {
    if (apiName() == "?") {
        error = "KCUBE_MIDI_API must be jack or alsa";
        return false;
    }
    // Without a choice: ALSA where the machine has a sequencer, else JACK.
    RtMidi::Api api = chosenApi();
    if (api == RtMidi::UNSPECIFIED) api = alsaSequencerOpens() ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
    try {
        in_ = std::make_unique<RtMidiIn>(api, clientName, 1000);
        out_ = std::make_unique<RtMidiOut>(api, clientName);
        in_->ignoreTypes(false, true, true);
        in_->setCallback(&MidiPort::onInput, this);
        api_ = api == RtMidi::LINUX_ALSA ? "ALSA" : "JACK";
        return true;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        in_.reset();
        out_.reset();
        return false;
    }
}

bool MidiPort::openVirtual(const std::string& clientName, const std::string& portName, std::string& error) {
    if (!create(clientName, error)) return false;
    try {
        in_->openVirtualPort(portName);
        out_->openVirtualPort(portName);
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return false;
    }
    return true;
}

bool MidiPort::connect(const std::string& clientName, const std::string& fragment, std::string& error) {
    if (!create(clientName, error)) return false;
    const std::string want = lower(fragment);
    // Other clients may come and go while the ports are listed, so the search
    // is repeated for a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        try {
            // Ports are opened by their place in the list; when the list
            // changed meanwhile the port is closed again and the search repeated.
            auto join = [&](auto& side) {
                if (side->isPortOpen()) return;
                for (unsigned i = 0; i < side->getPortCount(); ++i) {
                    std::string label = side->getPortName(i);
                    if (lower(label).find(want) == std::string::npos) continue;
                    side->openPort(i, clientName);
                    if (side->getPortName(i) != label) side->closePort();
                    return;
                }
            };
            join(in_);
            join(out_);
        } catch (const RtMidiError& e) {
            error = e.getMessage();
        }
        if (in_->isPortOpen() && out_->isPortOpen()) return true;
    }
    if (error.empty()) error = "no MIDI port named \"" + fragment + "\"";
    return false;
}

void MidiPort::send(const std::string& bytes) {
    if (!out_ || bytes.empty()) return;
    std::vector<unsigned char> m(bytes.begin(), bytes.end());
    try {
        out_->sendMessage(&m);
    } catch (const RtMidiError&) {
    }
}

void MidiPort::onInput(double, std::vector<unsigned char>* message, void* self) {
    auto* port = static_cast<MidiPort*>(self);
    struct Inside {
        std::atomic<int>& count;
        explicit Inside(std::atomic<int>& c) : count(c) { ++count; }
        ~Inside() { --count; }
    } inside(port->inside_);
    if (!port->open_) return;
    std::string m(message->begin(), message->end());
    {
        std::lock_guard<std::mutex> g(port->lock_);
        port->queue_.push_back(std::move(m));
    }
    port->ready_.notify_one();
}

bool MidiPort::next(std::string& message, double timeoutSeconds) {
    std::unique_lock<std::mutex> g(lock_);
    auto wait = std::chrono::duration<double>(std::max(0.0, timeoutSeconds));
    if (!ready_.wait_for(g, wait, [this] { return !queue_.empty(); })) return false;
    message = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void closeAndExit(MidiPort* port, int rc, double maxWaitSeconds) {
    std::thread([port, rc] {
        delete port;
        std::_Exit(rc);
    }).detach();
    std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, maxWaitSeconds)));
    std::_Exit(rc);
}

}  // namespace unitsim
