// A client of the port layer, made again a second later where the JACK
// server refused it or did not answer, for up to two minutes: a jackd on a
// very busy machine now and then refuses a client it is asked for, or
// answers it late, which the program says (and a user, told so, presses
// Reset again). The program's own words on each refusal go to standard
// error; one that lasts is left to the case. As the port layer's factory
// (MidiPorts::clientFactory), the program's start and its Resets ask so too.
#pragma once
#include "midi/MidiPorts.h"
#include "midi/MidiSystem.h"

#include <QDeadlineTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace jacktest {

inline constexpr int kAskAgainForMs = 120000;

inline std::unique_ptr<MidiPorts::Client> madeAskingAgain() {
    std::unique_ptr<MidiPorts::Client> made = MidiSystem::make();
    for (const QDeadlineTimer deadline(kAskAgainForMs);
         !made->ok() && (made->missing().jackServerRefused || made->missing().jackServerSilent) &&
         !deadline.hasExpired();) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        made = MidiSystem::make();
    }
    return made;
}

}  // namespace jacktest
