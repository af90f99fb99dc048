// kcube-unitsim-client: a tiny MIDI client that talks to a running
// kcube-unitsim over real ports and checks its answers against a Unit made from
// the same seed. Used by the end-to-end test; exits 0 when every step passed.
// On success it prints the state line that the emulator's state file must hold
// for the preset it wrote.
#include "MidiPort.h"
#include "Unit.h"

#include <iostream>
#include <string>

namespace {

unitsim::MidiPort port;
double timeoutSeconds = 5.0;

// Waits for the next SysEx message (other traffic is skipped).
bool awaitSysex(std::string& m, const char* what) {
    while (port.next(m, timeoutSeconds)) {
        if (!m.empty() && static_cast<unsigned char>(m[0]) == 0xF0) return true;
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
    if (!port.connect("unitsim-client", name, error)) {
        std::cerr << "cannot connect to \"" << name << "\": " << error << "\n";
        return false;
    }
    unitsim::Unit reference(seed);
    std::string m;

    port.send(unitsim::msg::identityRequest());
    if (!awaitSysex(m, "identity request")) return false;
    if (m.size() < 11 || static_cast<unsigned char>(m[1]) != 0x7E || m[10] != 0x02)
        return fail("identity reply without 7E at byte 2 and 02 at byte 11", m);
    std::cout << "identity reply: " << unitsim::hex(m) << "\n";

    port.send(unitsim::msg::requestEditPreset());
    if (!awaitSysex(m, "edit-buffer request")) return false;
    if (m.size() != 85 || m[8] != 0x0B) return fail("edit-buffer answer is not an 85-byte 0B dump", m);
    if (unitsim::presetFromDump(m) != reference.editPreset()) return fail("edit-buffer dump holds another preset", m);
    std::cout << "edit-buffer dump: 85 bytes, " << unitsim::decodeName(unitsim::presetFromDump(m).substr(32, 6))
              << "\n";

    port.send(unitsim::msg::requestStoredPreset(unitsim::User, 7));
    if (!awaitSysex(m, "stored-preset request")) return false;
    if (m.size() != 85 || m[8] != 0x02) return fail("stored-preset answer is not an 85-byte 02 dump", m);
    if (unitsim::presetFromDump(m) != reference.preset(unitsim::User, 7))
        return fail("stored-preset dump holds another preset than user preset 07", m);
    std::cout << "stored preset U-07: " << reference.presetName(unitsim::User, 7) << "\n";

    std::string block = reference.preset(unitsim::Factory, 3);
    block.replace(32, 6, unitsim::encodeName("E2E-OK"));
    block[0] = 5;
    port.send(unitsim::msg::selectPreset(unitsim::User, 42));
    port.send(unitsim::msg::presetDump(0x02, block));
    if (!awaitSysex(m, "preset write")) return false;
    if (m.size() < 9 || m[8] != 0x11) return fail("write not acknowledged with 11", m);
    std::cout << "write acknowledged: " << unitsim::hex(m) << "\n";

    port.send(unitsim::msg::requestStoredPreset(unitsim::User, 42));
    if (!awaitSysex(m, "request of the written preset")) return false;
    if (unitsim::presetFromDump(m) != block) return fail("user preset 42 does not hold the written preset", m);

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
        else if (a == "--timeout") timeoutSeconds = std::stod(argv[i + 1]);
        else {
            std::cerr << "usage: kcube-unitsim-client [--name TEXT] [--seed N] [--timeout SEC]\n";
            return 2;
        }
    }
    return run(name, seed) ? 0 : 1;
}
