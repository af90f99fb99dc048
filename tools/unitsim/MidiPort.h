// A MIDI input and output through RtMidi (JACK or ALSA), for the emulator
// program and its small test client. Received messages are queued by RtMidi's
// thread and taken out by the caller's loop with next().
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RtMidiIn;
class RtMidiOut;

namespace unitsim {

class MidiPort {
public:
    MidiPort();
    // Closes the ports. On JACK each client is stopped before its RtMidi
    // object goes: RtMidi 5 frees an output's ring buffer while the client's
    // process thread may still read it, and unregisters a port from the
    // running client while libjack's notification thread may walk the
    // client's port list. The input's callback is shut out first, as JACK
    // ends the process thread with an asynchronous cancel.
    ~MidiPort();

    // The API from KCUBE_MIDI_API ("jack" or "alsa"); empty text when unset,
    // "?" for anything else.
    static std::string apiName();

    // Creates an input and an output port of this name that others connect to.
    bool openVirtual(const std::string& clientName, const std::string& portName, std::string& error);
    // Connects to the other side's ports whose label holds `fragment`
    // (case-insensitive).
    bool connect(const std::string& clientName, const std::string& fragment, std::string& error);

    // The MIDI system the ports are on ("ALSA" or "JACK"); empty before.
    const std::string& api() const { return api_; }

    void send(const std::string& bytes);
    // Takes the next received message, waiting at most timeoutSeconds.
    bool next(std::string& message, double timeoutSeconds);

private:
    bool create(const std::string& clientName, std::string& error);
    static void onInput(double, std::vector<unsigned char>* message, void* self);

    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::string api_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
    // The input callback's gate, and the callbacks past its counter.
    std::atomic<bool> open_{true};
    std::atomic<int> inside_{0};
};

// Closes the port's MIDI clients (so the server takes them out of its graph at
// once) and ends the process with rc. Closing a JACK client that the server
// has already dropped can hang inside the library, so the process ends after
// maxWaitSeconds whatever the close does.
[[noreturn]] void closeAndExit(MidiPort* port, int rc, double maxWaitSeconds);

}  // namespace unitsim
