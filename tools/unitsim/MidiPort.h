// A MIDI input and output for the emulator program and its small test
// client: on JACK through the program's own JACK client (midi/JackMidi.h),
// on ALSA through RtMidi. Received messages are taken out by the caller's
// loop with next().
//
// On JACK the client's process thread keeps JACK's real-time rules: it only
// copies each event into the client's input queue (a lock-free ring made when
// the port opened) and, once its cycle is over, wakes the caller's next(),
// which takes the events and puts a SysEx message that came in pieces
// together on the caller's thread. On ALSA RtMidi's input thread queues each
// message for next().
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
namespace JackMidi {
class Client;
}

namespace unitsim {

class MidiPort {
public:
    MidiPort();
    // Closes the ports: on JACK each client stops as midi/JackMidi.h says; on
    // ALSA the input's callback is shut out first and the calls already in
    // it are waited for.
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
    // Takes the next received message, waiting at most timeoutSeconds. Called
    // from one thread (on JACK the owner of the port's clients).
    bool next(std::string& message, double timeoutSeconds);

private:
    bool create(const std::string& clientName, const std::string& portName, std::string& error);
    static void onAlsaInput(double, std::vector<unsigned char>* message, void* self);
    bool nextFromJack(std::string& message, double timeoutSeconds);
    // The events the JACK input client has queued, into jackQueue_.
    void takeJackEvents();
    void onJackEvent(const unsigned char* bytes, std::size_t size);
    void take(std::string message);

    std::string api_;
    // ALSA: the messages RtMidi's thread queued.
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<std::string> queue_;
    // JACK (next()'s thread): the messages taken from the client's queue, and
    // a SysEx message begun in an earlier event.
    std::deque<std::string> jackQueue_;
    std::string sysex_;
    // ALSA, and its input callback's gate with the callbacks past its counter.
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::atomic<bool> open_{true};
    std::atomic<int> inside_{0};
    // JACK: a client for the input (whose events wait in its own queue for
    // next()) and one for the output, as the names of the ports on the server
    // show them ("Kuvo Cube" and "Kuvo Cube-01"). Their threads read only
    // what the clients hold themselves.
    std::unique_ptr<JackMidi::Client> jackIn_, jackOut_;
};

// Closes the port's MIDI clients (so the server takes them out of its graph at
// once) and ends the process with rc. Closing a JACK client that the server
// has already dropped can hang inside the library, so the process ends after
// maxWaitSeconds whatever the close does.
[[noreturn]] void closeAndExit(MidiPort* port, int rc, double maxWaitSeconds);

}  // namespace unitsim
