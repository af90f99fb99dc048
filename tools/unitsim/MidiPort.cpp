#include "MidiPort.h"

#include <rtmidi/RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace unitsim {

namespace {

RtMidi::Api chosenApi() {
    std::string name = MidiPort::apiName();
    if (name == "jack") return RtMidi::UNIX_JACK;
    if (name == "alsa") return RtMidi::LINUX_ALSA;
    return RtMidi::UNSPECIFIED;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

MidiPort::MidiPort() = default;

MidiPort::~MidiPort() {
    if (in_) in_->closePort();
    if (out_) out_->closePort();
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
    // Without a choice: ALSA where the machine has it, else JACK.
    std::vector<RtMidi::Api> apis{chosenApi()};
    if (apis[0] == RtMidi::UNSPECIFIED) apis = {RtMidi::LINUX_ALSA, RtMidi::UNIX_JACK};
    for (RtMidi::Api api : apis) {
        try {
            in_ = std::make_unique<RtMidiIn>(api, clientName, 1000);
            out_ = std::make_unique<RtMidiOut>(api, clientName);
            in_->ignoreTypes(false, true, true);
            in_->setCallback(&MidiPort::onInput, this);
            return true;
        } catch (const RtMidiError& e) {
            error = e.getMessage();
            in_.reset();
            out_.reset();
        }
    }
    return false;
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
    try {
        int inPort = -1, outPort = -1;
        for (unsigned i = 0; i < in_->getPortCount() && inPort < 0; ++i)
            if (lower(in_->getPortName(i)).find(want) != std::string::npos) inPort = static_cast<int>(i);
        for (unsigned i = 0; i < out_->getPortCount() && outPort < 0; ++i)
            if (lower(out_->getPortName(i)).find(want) != std::string::npos) outPort = static_cast<int>(i);
        if (inPort < 0 || outPort < 0) {
            error = "no MIDI port named \"" + fragment + "\"";
            return false;
        }
        in_->openPort(static_cast<unsigned>(inPort), clientName + " in");
        out_->openPort(static_cast<unsigned>(outPort), clientName + " out");
    } catch (const RtMidiError& e) {
        error = e.getMessage();
        return false;
    }
    return in_->isPortOpen() && out_->isPortOpen();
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

}  // namespace unitsim
