#include "MidiPort.h"

#include "midi/JackMidi.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace unitsim {

namespace {

// How often the JACK clients are asked for where the server did not answer
// or refused them, a second apart.
constexpr int kJackAsks = 60;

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

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

MidiPort::MidiPort() = default;

MidiPort::~MidiPort() {
    // JACK: the clients stop (their threads end), and their queues go with
    // them.
    jackIn_.reset();
    jackOut_.reset();
    // ALSA: the callback is shut out, and the calls already in it are waited
    // for, before the input's thread ends.
    open_ = false;
    while (inside_.load() != 0) std::this_thread::yield();
    in_.reset();
    out_.reset();
}

std::string MidiPort::apiName() {
    const char* env = std::getenv("KCUBE_MIDI_API");
    if (!env || !*env) return {};
    std::string s = lower(env);
    return s == "jack" || s == "alsa" ? s : "?";
}

bool MidiPort::create(const std::string& clientName, const std::string& portName, std::string& error) {
    std::string name = apiName();
    if (name == "?") {
        error = "KCUBE_MIDI_API must be jack or alsa";
        return false;
    }
    // Without a choice: ALSA where the machine has a sequencer, else JACK.
    if (name.empty()) name = alsaSequencerOpens() ? "alsa" : "jack";
    if (name == "jack") {
        // Without a receive function: the client's process thread only
        // queues the events, and next() takes them. A very busy server now
        // and then refuses a client, or answers it late: asked again a
        // second later, for up to a minute.
        for (int asked = 1;; ++asked) {
            jackIn_ = JackMidi::Client::open(clientName, {{portName, JackMidi::Direction::Input}}, {}, error);
            if (jackIn_)
                jackOut_ = JackMidi::Client::open(clientName, {{portName, JackMidi::Direction::Output}}, {}, error);
            if (jackIn_ && jackOut_) break;
            jackIn_.reset();
            jackOut_.reset();
            if (asked >= kJackAsks || (error != JackMidi::Client::kNotAnswered && error != JackMidi::Client::kRefused))
                return false;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        api_ = "JACK";
        return true;
    }
    try {
        in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName, 1000);
        out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
        in_->ignoreTypes(false, true, true);
        in_->setCallback(&MidiPort::onAlsaInput, this);
        api_ = "ALSA";
        return true;
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        in_.reset();
        out_.reset();
        return false;
    }
}

bool MidiPort::openVirtual(const std::string& clientName, const std::string& portName, std::string& error) {
    if (!create(clientName, portName, error)) return false;
    if (jackIn_) return true;  // the JACK ports are there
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
    if (!create(clientName, clientName, error)) return false;
    const std::string want = lower(fragment);
    // Other clients may come and go while the ports are listed, so the search
    // is repeated for a while.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (jackIn_) {
            bool in = false, out = false;
            for (const std::string& p : jackIn_->peers(0))
                if (!in && lower(p).find(want) != std::string::npos) in = jackIn_->connectOnly(0, p);
            for (const std::string& p : jackOut_->peers(0))
                if (!out && lower(p).find(want) != std::string::npos) out = jackOut_->connectOnly(0, p);
            if (in && out) return true;
            continue;
        }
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
    if (bytes.empty()) return;
    if (jackOut_) {
        jackOut_->send(0, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    if (!out_) return;
    std::vector<unsigned char> m(bytes.begin(), bytes.end());
    try {
        out_->sendMessage(&m);
    } catch (const RtMidiError&) {
    }
}

// ALSA: RtMidi's thread queues a message for next().
void MidiPort::take(std::string message) {
    {
        std::lock_guard<std::mutex> g(lock_);
        queue_.push_back(std::move(message));
    }
    ready_.notify_one();
}

// One JACK event, on next()'s thread. As on ALSA, clock (F8), time code (F1)
// and active sensing (FE) are dropped, and a SysEx message that came in
// pieces is put together again.
void MidiPort::onJackEvent(const unsigned char* bytes, std::size_t size) {
    const unsigned char first = bytes[0];
    if (first == 0xF8 || first == 0xF1 || first == 0xFE) return;
    if (first >= 0xF8) {  // real time: between a SysEx message's pieces too
        jackQueue_.emplace_back(1, static_cast<char>(first));
        return;
    }
    const std::string event(reinterpret_cast<const char*>(bytes), size);
    if (first >= 0x80 && first != 0xF7) sysex_.clear();  // a new message: a SysEx begun and not ended is dropped
    if (first == 0xF0 || !sysex_.empty()) {
        sysex_ += event;
        if (static_cast<unsigned char>(sysex_.back()) != 0xF7) return;
        jackQueue_.push_back(std::move(sysex_));
        sysex_.clear();
        return;
    }
    jackQueue_.push_back(event);
}

void MidiPort::takeJackEvents() {
    // The owner's word that it has looked comes before the take: events that
    // come after it wake next() again.
    jackIn_->woken();
    jackIn_->receive([this](std::size_t, const unsigned char* bytes, std::size_t size) { onJackEvent(bytes, size); },
                     // Events were lost here (the queue was full): a SysEx
                     // message under way lost bytes, and is dropped rather
                     // than joined to another's tail. Where the server only
                     // may have run periods without the client, nothing may
                     // be lost, and the message goes on.
                     [this](std::size_t, JackMidi::Loss kind) {
                         if (kind == JackMidi::Loss::Dropped) sysex_.clear();
                     });
}

bool MidiPort::nextFromJack(std::string& message, double timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    for (;;) {
        takeJackEvents();
        if (!jackQueue_.empty()) {
            message = std::move(jackQueue_.front());
            jackQueue_.pop_front();
            return true;
        }
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd wake{jackIn_->wakeDescriptor(), POLLIN, 0};
        ::ppoll(&wake, 1, &wait, nullptr);
    }
}

void MidiPort::onAlsaInput(double, std::vector<unsigned char>* message, void* self) {
    auto* port = static_cast<MidiPort*>(self);
    struct Inside {
        std::atomic<int>& count;
        explicit Inside(std::atomic<int>& c) : count(c) { ++count; }
        ~Inside() { --count; }
    } inside(port->inside_);
    if (!port->open_) return;
    port->take(std::string(message->begin(), message->end()));
}

bool MidiPort::next(std::string& message, double timeoutSeconds) {
    if (jackIn_) return nextFromJack(message, timeoutSeconds);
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
