// A JACK MIDI device of the tests' own, made of the program's JACK client
// (midi/JackMidi.h): a client with one port of the device's name, as a
// device shows "name:name" on the server. An output sends what the test
// gives it; an input keeps every event it gets, in order, for the test to
// take on its own thread.
#pragma once
#include "midi/JackMidi.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jackpeer {

class Device {
public:
    Device(const QString& name, JackMidi::Direction direction) {
        std::string error;
        client_ = JackMidi::Client::open(
            name.toStdString(), {{name.toStdString(), direction}},
            [this](std::size_t, const unsigned char* bytes, std::size_t size) {
                const std::lock_guard<std::mutex> hold(lock_);
                got_.emplace_back(reinterpret_cast<const char*>(bytes), size);
            },
            error);
    }
    bool running() const { return client_ != nullptr; }
    // "client:port" of its port.
    QString portName() const { return client_ ? QString::fromStdString(client_->portName(0)) : QString(); }
    void send(const std::string& message) {
        if (client_) client_->send(0, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    }
    void send(const std::vector<unsigned char>& message) { send(std::string(message.begin(), message.end())); }
    // Connects its port to the first port of another client whose name holds
    // `fragment`, and to nothing else. A port another client made a moment
    // ago shows here once the server has told this client of it, which
    // PipeWire's JACK does a little later, and may refuse a connection to it
    // until then: both are waited out (the bound only catches a port that
    // never comes).
    bool connectTo(const QString& fragment) {
        if (!client_) return false;
        for (const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);;) {
            for (const std::string& peer : client_->peers(0))
                if (QString::fromStdString(peer).contains(fragment)) {
                    if (client_->connectOnly(0, peer)) return true;
                    break;
                }
            if (std::chrono::steady_clock::now() > bound) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // How many of its cycles found that the server had run periods without
    // it or run it late: events may have been lost there (PipeWire's JACK,
    // and the JACK server run asynchronously, leave a client after a late
    // one out of the period, and hand on nothing of what the late one
    // wrote).
    std::size_t periodsMissed() const { return client_ ? client_->periodsMissed() : 0; }
    // The ports it is connected to now.
    std::vector<std::string> connections() const { return client_ ? client_->connections(0) : std::vector<std::string>{}; }
    // The next event received, in order; false when none is waiting.
    bool next(std::string& event) {
        const std::lock_guard<std::mutex> hold(lock_);
        if (got_.empty()) return false;
        event = std::move(got_.front());
        got_.pop_front();
        return true;
    }
    // The events received since the last take, in order.
    std::vector<std::string> take() {
        const std::lock_guard<std::mutex> hold(lock_);
        std::vector<std::string> events(got_.begin(), got_.end());
        got_.clear();
        return events;
    }

private:
    std::mutex lock_;
    std::deque<std::string> got_;
    // Last: it stops before what its thread writes into goes.
    std::unique_ptr<JackMidi::Client> client_;
};

}  // namespace jackpeer
