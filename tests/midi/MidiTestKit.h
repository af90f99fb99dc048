// Helpers shared by the MIDI tests.
#pragma once
#include "ResetAll.h"
#include "core/Views.h"
#include "midi/MidiInput.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/Transport.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace miditest {

// A byte string from byte values.
inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Records what reaches the controller mapping. resetAll() registers the
// controller map itself, so a fixture registers this after it.
struct MapLog : ControllerMapping {
    std::vector<std::tuple<int, int, int>> got;  // (channel, controller, value) of each applyControlChange
    std::vector<bool> switched;                  // each setMappingOn
    bool on = false;
    void applyControlChange(int32_t channel, int32_t controller, int32_t value) override {
        got.emplace_back(channel, controller, value);
    }
    bool mappingOn() const override { return on; }
    void setMappingOn(bool v) override {
        on = v;
        switched.push_back(v);
    }
};

// An environment variable set for a scope, and as it was afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Every module back at its start, the port layer on an empty loopback.
inline void startOnLoopback() {
    resetAll();
    MidiPorts::clientFactory = MidiLoopback::newClient;
}

}  // namespace miditest
