// A small JACK MIDI client of our own, on libjack alone: one client with the
// MIDI ports it is given, registered before it starts and kept until it
// stops. The program's JACK back end (midi/JackMidiClient.h), the unit
// emulator program and the tests' JACK peers are made of it.
//
// Threads: every call here is made from one thread (the owner's); the
// client's process thread, which JACK runs once a period, takes the queued
// messages of the outputs and hands the events of the inputs to the receive
// function.
//
// Sending: send() puts the message into the output's queue (a lock-free ring
// buffer the process thread reads) and returns at once; it never waits. Each
// period the process thread writes the queued messages into the port's buffer,
// each one whole as one event, in order; a message that does not fit what is
// left of a period's buffer waits for the next period, and one larger than a
// whole period's buffer goes in pieces, one a period, in order.
//
// Stopping (the destructor), in this order: the receive function's gate is
// shut, and the calls of it already past the gate are waited for (JACK ends
// the process thread with an asynchronous cancel, which must not find it in
// our code); the client is deactivated (its process thread has ended when
// that returns); the client is closed, and its ports go with it; only then is
// what the process thread read (the queues, the gate, the receive function)
// freed.
#pragma once

#include <jack/types.h>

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

// One event of an input port (its place in the PortSpec list, its bytes), on
// the client's process thread, in the order the events came. It must not
// block and must not throw.
using Receive = std::function<void(std::size_t port, const unsigned char* bytes, std::size_t size)>;

class Client {
public:
    // The room of each output's queue: far more than a whole bank of presets.
    static constexpr std::size_t kQueueBytes = std::size_t(1) << 18;

    // A client named `name` (the server adds "-01", "-02", ... when the name
    // is taken) with these ports, running. nullptr when the server cannot be
    // reached or refuses; `error` then says why in one line (libjack's own
    // complaints are not printed).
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
    // Connects the port to `peer` and to nothing else (empty: to nothing).
    // False when the peer could not be connected.
    bool connectOnly(std::size_t port, const std::string& peer);
    // Queues one message on an output port. False, and nothing queued, when
    // the queue has no room for it (the process thread has not run for a
    // long while: the server stalled or dropped the client).
    bool send(std::size_t port, const unsigned char* bytes, std::size_t size);

private:
    struct Shared;
    Client() = default;

    jack_client_t* client_ = nullptr;
    Shared* shared_ = nullptr;  // what the process thread reads; freed after the close
    std::vector<std::vector<std::string>> joined_;  // each port's connections made by connectOnly
};

}  // namespace JackMidi
