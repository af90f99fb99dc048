// Arbitrary MIDI input chunks through the SysEx assembly into the receive
// dispatcher, with the transfer state and the windows' open flags taken from
// the input too, so the bank paths and the pending requests are reached.
#include "core/A____A.h"
#include "core/Views.h"
#include "midi/Module2.h"
#include "midi/Transport.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Recv : BankRecvView {
    bool open = false;
    bool isOpen() const override { return open; }
    void Close() override {
        open = false;
        A____A::Receive_ON = false;
        A____A::Receive_TYPE = 0;
        Module2::BarPosEN = true;
    }
};
struct Trn : BankTrnView {
    bool open = false;
    bool isOpen() const override { return open; }
};
struct Write : WriteSndView {
    bool open = false;
    bool isOpen() const override { return open; }
    void showForPreset(const std::string&) override { open = true; }
    void showForDrum() override { open = true; }
};

Recv g_recv;
Trn g_trn;
Write g_write;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Only what the protocol touches (a full A____A::reset is slow under the
    // sanitizers).
    for (auto& bank : A____A::VORN_PRG) bank.fill(nullptr);
    for (auto& bank : A____A::VORN_SEQ) bank.fill(nullptr);
    A____A::VORN_PED.reset();
    A____A::VORN_SED.reset();
    A____A::COPY_PRG.reset();
    A____A::COPY_SEQ.reset();
    A____A::GPVal.fill(0);
    A____A::GMVal.fill(0);
    A____A::GSVal.fill(0);
    A____A::WriteStr.clear();
    A____A::minm.clear();
    A____A::GONOT = false;
    A____A::Cur_Cat = 0;
    Transport::reset();
    Module2::reset();
    Cube_Param_Module::reset();
    VORN_MIDI_Module::reset();
    UnitMsg::SetQHEAD();
    Module2::BarPosEN = true;
    Module2::onSysex = VORN_MIDI_Module::MidiExclRec;
    BankRecvView::set(&g_recv);
    BankTrnView::set(&g_trn);
    WriteSndView::set(&g_write);

    // Four bytes of state, then chunks: a length byte and that many bytes.
    if (size < 4) return 0;
    const uint8_t flags = data[0];
    A____A::Receive_TYPE = static_cast<int8_t>(data[1]) % 6;
    A____A::Rec_PST = static_cast<int8_t>(data[2]);
    A____A::Cur_PST = data[3] % 104;
    A____A::Cur_SEQ = (data[3] * 7) % 104;
    A____A::Receive_ON = flags & 1;
    g_recv.open = flags & 2;
    g_trn.open = flags & 4;
    g_write.open = false;
    A____A::WRTYPE = (flags & 8) ? 2 : (flags & 16) ? 3 : 0;
    A____A::COPY_PRG_ON = flags & 32;
    A____A::COPY_SEQ_ON = flags & 64;
    A____A::ADD_TO_LIB_ON = flags & 128;
    A____A::Cur_PBN = flags & 1;
    A____A::Cur_SBN = (flags >> 1) & 1;

    size_t i = 4;
    while (i < size) {
        const size_t n = data[i++];
        const size_t take = n < size - i ? n : size - i;
        Module2::SysexFilter(std::string(reinterpret_cast<const char*>(data + i), take));
        i += take;
        if (A____A::GONOT || !A____A::minm.empty()) __builtin_trap();  // the dispatcher must end clean
    }

    BankRecvView::set(nullptr);
    BankTrnView::set(nullptr);
    WriteSndView::set(nullptr);
    Module2::reset();
    return 0;
}
