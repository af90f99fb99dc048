// kcube-unitsim-client: a tiny MIDI client that talks to a running
// kcube-unitsim over real ports and checks its answers against a Unit made from
// the same seed. Used by the end-to-end test; exits 0 when every step passed.
// On success it prints the state line that the emulator's state file must hold
// for the preset it wrote.
//
// A JACK server under load may drop the MIDI of a cycle that a client missed,
// and a new connection may take a cycle to carry messages, so each exchange is
// repeated (every request here may safely be sent again) until its answer
// comes; the answers themselves are checked strictly.
#include "MidiPort.h"
#include "Unit.h"

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Closed by closeAndExit at the end of main.
unitsim::MidiPort& port = *new unitsim::MidiPort;
int attempts = 20;
double answerWait = 0.5;

int command(const std::string& m) {
    if (m.size() > 1 && static_cast<unsigned char>(m[1]) == 0x7E) return 0x7E;
    return m.size() > 8 ? static_cast<unsigned char>(m[8]) : -1;
}

// Sends the messages and waits for an answer with the given command; returns
// it in `answer`. Other traffic, and late answers to earlier exchanges, are
// skipped.
bool exchange(const std::vector<std::string>& messages, int cmd, std::string& answer, const char* what) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        for (const auto& m : messages) port.send(m);
        std::string m;
        while (port.next(m, answerWait)) {
            if (!m.empty() && static_cast<unsigned char>(m[0]) == 0xF0 && command(m) == cmd) {
                answer = m;
                return true;
            }
        }
    }
    std::cerr << "no answer to the " << what << "\n";
    return false;
}

bool fail(const std::string& what, const std::string& got) {
    std::cerr << what << "; got " << got.size() << " bytes: " << unitsim::hex(got) << "\n";
    return false;
}

bool run(const std::string& name, uint32_t seed) {
    std::string error;
    // A name of this process's own: libjack keeps a client's socket under its
    // name alone, so a client of the same name opening at the same time on
    // another server would take it away.
    if (!port.connect("unitsim-client " + std::to_string(getpid()), name, error)) {
        std::cerr << "cannot connect to \"" << name << "\": " << error << "\n";
        return false;
    }
    const unitsim::Unit reference(seed);
    std::string m;

    if (!exchange({unitsim::msg::identityRequest()}, 0x7E, m, "identity request")) return false;
    if (m.size() < 11 || m[10] != 0x02) return fail("identity reply without 02 at byte 11", m);
    std::cout << "identity reply: " << unitsim::hex(m) << "\n";

    if (!exchange({unitsim::msg::requestEditPreset()}, 0x0B, m, "edit-buffer request")) return false;
    if (m.size() != 85) return fail("edit-buffer answer is not an 85-byte dump", m);
    if (unitsim::presetFromDump(m) != reference.editPreset()) return fail("edit-buffer dump holds another preset", m);
    std::cout << "edit-buffer dump: 85 bytes, " << unitsim::decodeName(unitsim::presetFromDump(m).substr(32, 6))
              << "\n";

    if (!exchange({unitsim::msg::requestStoredPreset(unitsim::User, 7)}, 0x02, m, "stored-preset request"))
        return false;
    if (m.size() != 85) return fail("stored-preset answer is not an 85-byte dump", m);
    if (unitsim::presetFromDump(m) != reference.preset(unitsim::User, 7))
        return fail("stored-preset dump holds another preset than user preset 07", m);
    std::cout << "stored preset U-07: " << reference.presetName(unitsim::User, 7) << "\n";

    std::string block = reference.preset(unitsim::Factory, 3);
    block.replace(32, 6, unitsim::encodeName("E2E-OK"));
    block[0] = 5;
    if (!exchange({unitsim::msg::selectPreset(unitsim::User, 42), unitsim::msg::presetDump(0x02, block)}, 0x11, m,
                  "preset write"))
        return false;
    std::cout << "write acknowledged: " << unitsim::hex(m) << "\n";

    // Read it back; a late answer to the earlier request of preset 07 is skipped.
    bool readBack = false;
    for (int attempt = 0; attempt < attempts && !readBack; ++attempt) {
        if (!exchange({unitsim::msg::requestStoredPreset(unitsim::User, 42)}, 0x02, m, "request of the written preset"))
            return false;
        readBack = unitsim::presetFromDump(m) == block;
    }
    if (!readBack) return fail("user preset 42 does not hold the written preset", m);

    unitsim::Unit after(seed);
    after.setPreset(unitsim::User, 42, block);
    std::string state = after.stateText();
    auto at = state.find("U 42 ");
    std::cout << state.substr(at, state.find('\n', at) - at) << "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = "Kuvo Cube";
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--name") name = argv[i + 1];
        else if (a == "--seed") seed = static_cast<uint32_t>(std::stoul(argv[i + 1]));
        else {
            std::cerr << "usage: kcube-unitsim-client [--name TEXT] [--seed N]\n";
            return 2;
        }
    }
    int rc = run(name, seed) ? 0 : 1;
    std::cout.flush();
    std::cerr.flush();
    unitsim::closeAndExit(&port, rc, 3.0);
}
