// A MIDI input and output through RtMidi (JACK or ALSA), for the emulator
// program and its small test client. Received messages are queued by RtMidi's
// thread and taken out by the caller's loop with next().
#pragma once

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
};

// Closes the port's MIDI clients (so the server takes them out of its graph at
// once) and ends the process with rc. Closing a JACK client that the server
// has already dropped can hang inside the library, so the process ends after
// maxWaitSeconds whatever the close does.
[[noreturn]] void closeAndExit(MidiPort* port, int rc, double maxWaitSeconds);

}  // namespace unitsim
