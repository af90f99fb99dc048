// A small JACK MIDI client of our own, on libjack alone: one client with the
// MIDI ports it is given, registered before it starts and kept until it
// stops. The program's JACK back end (midi/JackMidiClient.h), the unit
// emulator program and the tests' JACK peers are made of it.
//
// Threads: every call here is made from one thread (the owner's); the
// client's process thread, a thread of its own that runs JACK's cycle once a
// period (jack_set_process_thread), takes the queued messages of the outputs
// and hands on the events of the inputs. Inside the cycle it keeps JACK's
// real-time rules: it allocates and frees nothing, takes no lock and calls
// nothing of the system; it only copies bytes between the ports' buffers and
// queues made when the client opened (lock-free rings, midi/ByteRing.h).
// Only once the cycle is over may it write to the owner's wake-up.
//
// Sending: send() puts the message into the output's queue and returns at
// once; it never waits. Each period the process thread clears the port's
// buffer and writes the queued messages into it, each one whole as one event,
// in order, up to a share of the buffer that every JACK server carries (an
// event of at most 4,092 bytes, 16 KiB a period, each started 6 bytes
// counted as 24: see JackMidi.cpp); a message that does not fit
// what is left of a period's share waits for the next period, and one longer
// than an event carries goes in pieces, one after the other, in order.
// Messages sent together (sendTogether()) go in one period, each as an event
// of its own, when they fit what is left of its share, else together in the
// next (only a group larger than a whole period's share goes one after the
// other as they fit).
//
// Each message goes once: nothing written is ever written again. A server
// that goes on without a client late for its period (PipeWire's JACK, the
// JACK server run asynchronously) hands its peers nothing of what that
// cycle wrote, and may leave a peer after it in the graph out of the period
// too; the peer's inputs then mark the loss (see Receiving), and the owners'
// protocols ask again. A JACK server run in step with its clients waits for
// a late one and loses nothing. PipeWire's JACK may run a late cycle and the
// next one back to back in the same period (the second finds the frame time
// of the first), handing the peers only what the buffer holds after the
// second, the first's events still in it: there the second cycle adds to
// them instead of clearing the buffer, and the peers get both, once, in
// order. PipeWire's JACK (0.3) also loses, now and then on a busy machine, a
// period's events between two clients that each ran that period in turn:
// neither can tell, and only the owners' protocols find it.
//
// Receiving: a client opened without a receive function keeps the events of
// its inputs in its input queue, in the order they came, for the owner to
// take with receive() (a client opened with one calls it on the process
// thread instead, for each event). Events that come while the queue is full
// are dropped; receive() tells the owner where, among the events it hands
// on, those of a port were lost (Loss::Dropped), and where on every input
// events may have been lost because the server ran periods without the
// client or ran it late (Loss::PeriodsMissed: the frame time jumped, or
// stayed from one cycle to the next, and in the cycle after a jump, which
// may have read what came for an earlier period; the JACK server's dummy
// driver makes such a jump now and then with nothing lost, so a message
// under way there is cut only where the owner finds it so).
//
// Waking the owner: after each period in which events came in, outside the
// graph's time (the client runs its own process thread, and JACK's cycle has
// ended when it writes), the process thread makes wakeDescriptor() readable,
// once until the owner calls woken(); the owner's event loop watches it, so
// an owner with nothing coming in sleeps.
//
// Armed messages: the owner may hand the client one or more messages to send
// as soon as a given answer comes in on an input (arm()). The process thread,
// seeing that answer among an input's events (a system exclusive answer that
// comes in pieces once its last piece came), writes the messages to their
// output, each as an event of its own, in order, all in one period: in the
// same period when what the output had queued before the arming has gone
// (never between the pieces of a long message: after its last) and they fit
// what is left of the period's share, else in the next period that allows
// it. They go ahead of what the owner queued after the arming and had not
// gone yet when the answer came. Their room is made when the client opened.
// The owner learns whether they went (disarm()) when it takes the answer,
// and sends them itself if not; a round trip is then as fast as the link
// allows, whenever the owner's thread gets to run.
//
// The server going away (stopped, or crashed) is noticed through libjack's
// shutdown call, which only sets a flag: serverGone() tells the owner, and
// nothing is sent or received any more. A server that is there but runs no
// period for the client any more (stopped by a signal, hung) is noticed by
// the owner's looks (serverStalled()).
//
// The server's requests (the open, a connection made or dropped, the stop's
// deactivation and close) go one after the other to a thread of the client's
// own: libjack waits for the server's answer without a time-out, and a
// stalled server never answers. The owner waits for an answer only while the
// server serves the client (6 s at most of a stall; the open, while the
// server answers its steps or runs periods); a request left
// unanswered is the thread's, which carries on with the requests after it
// once the server answers, and ends after the close.
//
// Connections: the client knows its ports' connections from the server's
// word on each change (libjack's connection call, on libjack's notification
// thread), its own changes from the moment it asks for them, and which
// connection of each port it made itself and still holds.
//
// Stopping (the destructor), in this order: what the outputs have queued is
// let go out (while the process thread runs: until the queues are empty, the
// server has gone, or no period has run for 6 s, so never for ever); the
// gate is shut, and a period is waited for that ran with it shut and cleared
// the outputs' buffers (so no peer reads the last message again), as is a
// process call already past the gate that may be in the receive function;
// then the client's thread waits for any process call still in our code
// (JACK ends the process thread with an asynchronous cancel, which must not
// find it there), deactivates the client (its process thread has ended when
// that returns), closes it, and its ports go with it; only then is what the
// process thread read (the queues, the gate, the receive function) freed.
// The stop waits for that only while the server serves the client: a
// client the server stopped serving is left to its thread, so that a quit or
// a Reset never waits for a server that does not answer.
#pragma once

#include <jack/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace JackMidi {

enum class Direction { Input, Output };

struct PortSpec {
    std::string name;  // the port's own name, without the client's
    Direction direction;
};

// One event of an input port (its place in the PortSpec list, its bytes), in
// the order the events came. Given to open(), it is called on the client's
// process thread and must not block and must not throw; given to receive(),
// on the owner's.
using Receive = std::function<void(std::size_t port, const unsigned char* bytes, std::size_t size)>;
// The kinds of loss receive() tells of: events of the port were dropped (the
// input queue had no room for them), or the server ran periods without the
// client, in which events may have been lost.
enum class Loss { Dropped, PeriodsMissed };
// Told by receive(), on the owner's thread, where events of an input port
// (its place in the PortSpec list) were lost, or may have been.
using Lost = std::function<void(std::size_t port, Loss kind)>;

// The answer that releases an armed message: a message on an input port (its
// place in the PortSpec list) of `size` bytes (0: any size) that holds
// value[i] at offset at[i], for the first `count` of them.
struct Answer {
    static constexpr std::size_t kMostBytes = 8;
    std::size_t port = 0;
    std::size_t size = 0;
    std::size_t count = 0;
    std::size_t at[kMostBytes] = {};
    unsigned char value[kMostBytes] = {};
};

class Client {
public:
    // The room of each output's queue and of the input queue: far more than
    // a whole bank of presets, and than what a period brings on every input.
    static constexpr std::size_t kQueueBytes = std::size_t(1) << 18;
    // The room of the armed messages.
    static constexpr std::size_t kArmedBytes = 1024;
    // What open() says where no server could be reached.
    static constexpr const char* kNoServer = "no JACK server is running";
    // What open() says where the server refused the client itself.
    static constexpr const char* kRefused = "the JACK server refused the client";
    // What open() says where the server did not answer.
    static constexpr const char* kNotAnswered = "the JACK server did not answer";
    // What open() says where there was not enough memory for the client's queues.
    static constexpr const char* kShortOfMemory = "there was not enough memory to open the JACK client";

    // A client named `name` (the server adds "-01", "-02", ... when the name
    // is taken) with these ports, running. nullptr when the server cannot be
    // reached, refuses, or does not answer: 6 s pass in which it answers no
    // step of the open (the client, a port, the start) and, the client
    // being there, runs no period (a server in step with a client that runs
    // late answers each step a period or more later, so an open is waited
    // for a minute at most in all), or where memory is too short for its
    // queues; `error` then says why in one line (libjack's own complaints
    // are not printed). A client of this
    // process left to its thread as it stopped is given a moment to close
    // first, so that its name is free; where the server left its stop
    // unanswered and still does, the open fails at once. Without a receive function the events
    // of its inputs wait in its input queue for receive().
    static std::unique_ptr<Client> open(const std::string& name, const std::vector<PortSpec>& ports, Receive receive,
                                        std::string& error);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The client's name as the server made it.
    std::string name() const;
    // "client:port" of one of its ports.
    std::string portName(std::size_t port) const;
    // The MIDI ports of the other clients that this port can be connected to
    // (inputs for an output, outputs for an input), "client:port", in the
    // server's order.
    std::vector<std::string> peers(std::size_t port) const;
    // The ports this port is connected to, as the server shows them (a
    // change shows from the next period on).
    std::vector<std::string> connections(std::size_t port) const;
    // Connects the port to `peer` in place of the peer this call chose
    // before (empty: to none). The one chosen before is disconnected only
    // when this call made that connection and it has stood since: a
    // connection that was there before its peer was chosen (a monitor a
    // patchbay connected), or one that others made again after it went (the
    // peer's client went away and came back, whether or not the server told
    // of that), stays, as do all the others made to the port. False when the
    // peer could not be connected.
    bool connectOnly(std::size_t port, const std::string& peer);
    // The port's connections that others made: every one the server told
    // of, and every one the port shows that the client has not been told of
    // yet, but the one connectOnly made and holds and those the client's own
    // changes still to be told of.
    std::vector<std::string> connectionsOfOthers(std::size_t port) const;
    // Connects the port to `peer` as another would (connectOnly leaves it);
    // false when it could not.
    bool patch(std::size_t port, const std::string& peer);
    // Queues one message on an output port. False, and nothing queued, when
    // the server has gone, or when the queue has no room for it (the process
    // thread has not run for a long while: the server stalled or dropped the
    // client).
    bool send(std::size_t port, const unsigned char* bytes, std::size_t size);
    // Queues several messages on an output port in one step, to go in one
    // period (see the top of this file). False, and nothing queued, as for
    // send(), and when the list or one of its messages is empty.
    bool sendTogether(std::size_t port, const std::vector<std::string>& messages);
    // Whether messages queued on an output port are still to go (some or all
    // of their bytes wait for the periods to come).
    bool queued(std::size_t port) const;
    // Arms an output port with one or more whole messages (their bytes
    // together at most kArmedBytes) that the process thread sends, in their
    // place (see the top of this file), once `answer` comes in, and never
    // after a disarm(). False, nothing armed, when the messages or the
    // answer do not fit, the list or one of its messages is empty, the
    // server has gone, messages armed before have not gone yet nor been
    // disarmed, or the process call that may still read ones taken back has
    // not ended within a tenth of a second.
    bool arm(std::size_t port, const std::vector<std::string>& messages, const Answer& answer);
    // Takes the armed messages back: true when their answer came and they
    // have gone out, or go in a period to come (then they stay armed until
    // they have); false when they had not been released, and now never
    // are, or nothing was armed.
    bool disarm();
    // A descriptor that becomes readable when events came in (or the server
    // went away), for the owner's event loop; and the owner's word that it
    // has looked, before it takes them with receive().
    int wakeDescriptor() const;
    void woken();
    // Takes the events that came in since the last call, oldest first (a
    // client opened without a receive function); returns how many. Where
    // events of a port were dropped (the queue had no room for them), `lost`
    // is called for that port once (Loss::Dropped), in their place: between
    // the port's events that came before them and those that came after.
    // Where the client found that the server had run periods without it,
    // `lost` is called for every input (Loss::PeriodsMissed), in that place
    // among the events, once for a run of such periods with no event of the
    // port between them.
    std::size_t receive(const Receive& take, const Lost& lost = {});
    // Events that came in while the input queue had no room for them, and
    // were dropped, since the client opened.
    std::size_t droppedEvents() const;
    // How many cycles, since the client opened, found that the server had
    // run periods without it or run it late, so that events may have been
    // lost on its inputs (marked on every input there, Loss::PeriodsMissed):
    // PipeWire's JACK hands a late client none of those periods' events.
    std::size_t periodsMissed() const;
    // Whether the server has gone (stopped, crashed, or dropped the client):
    // from then on nothing is sent or received.
    bool serverGone() const;
    // Whether the server, though there, has stopped serving the client: no
    // period has run for 6 s of the time the owner was there to look (its
    // calls of this, which count each up to a second and a half since the
    // one before, and the stop's waits), or a request went unanswered for
    // that long. The owner looks about once a second, or more often. False
    // again once the server serves the client again: a period has run since
    // (and every request it left unanswered has been answered).
    bool serverStalled();
    // How long one of the server's periods lasts, in microseconds.
    long periodMicroseconds() const;
    // How many stops of this process's clients, since it started, went on
    // without the periods they wait for (what was queued gone out, then a
    // period with the gate shut) while the server was there and ran its
    // cycles: it ran no period for the client for 6 s of the stop's looking
    // while its frame time went on, and the stop took the client for one the
    // server no longer serves. (A server that ran no cycle at all, on a
    // machine too busy for it, counts for nothing here.) On a server that
    // runs, none: the tests tell a stop that waits for a period that never
    // comes by it.
    static std::size_t stopsWithoutPeriods();

private:
    struct Shared;
    class Requests;
    Client();
    // Waits for request `number` of the client's thread while the server
    // serves the client; false, the client then taken for one the server
    // stopped serving, when it was not answered within 6 s of looking. Where
    // `atWork` is given (the open), the 6 s count from the last look at which
    // it said that the server is still at the request, and the wait lasts a
    // minute at most.
    bool answered(unsigned long number, const std::function<bool()>& atWork = {});
    // Waits while the process thread runs until `done` holds; false when
    // the server has gone or has stopped serving the client first.
    bool waitWhilePeriodsRun(const std::function<bool()>& done);
    // Counts the time since the owner last looked towards a stall, unless a
    // period has run since; true once the server has stopped serving the
    // client.
    bool lookForPeriods();
    // Connects (on) or disconnects the port and `other` on the client's
    // thread; libjack's result, or -1 when the server did not answer.
    int join(std::size_t port, const std::string& other, bool on);
    // join() with the change known to the port's connections at once, and
    // taken back when the server did not make it.
    int connectKnown(std::size_t port, const std::string& peer);
    void disconnectKnown(std::size_t port, const std::string& peer);
    // The identity the server gives the port named `peer` now (0: no such
    // port, or the server gives none).
    jack_uuid_t portIdentity(const std::string& peer) const;
    // Takes the connection connectOnly holds for gone when the port of its
    // peer's name is another than the one connected.
    void noticeHeldPeerGone(std::size_t port) const;

    Shared* shared_ = nullptr;  // what the process thread reads; freed after the close, on the client's thread
    std::shared_ptr<Requests> requests_;  // the client's thread and the requests it runs
    bool active_ = false;                 // activated: its process thread runs
    bool armedMayBeRead_ = false;         // the armed message was taken back unreleased (disarm())
    // The owner's looks towards a stall: when it last looked, the periods
    // run by then, and the time it has looked in vain since the last one.
    std::chrono::steady_clock::time_point lookedAt_;
    unsigned long periodsSeen_ = 0;
    std::chrono::steady_clock::duration withoutPeriod_{};
    bool unanswered_ = false;           // a request went unanswered: the server stopped serving the client
    std::vector<unsigned char> event_;  // receive()'s room for one event
};

}  // namespace JackMidi
