#include "protocol/VORN_MIDI_Module.h"

#include "core/Views.h"
#include "midi/Transport.h"
#include "protocol/MIDISYS.h"
#include "protocol/UnitMsg.h"

namespace VORN_MIDI_Module {

void Send_sysex(const std::string& msg) {
    Transport::send(msg);
    StatusView::get()->setStatus(MIDISYS::Display_SYSEX(msg));
}

void SendCC(int32_t status, int32_t data1, int32_t data2) {
    std::string m;
    m.push_back(static_cast<char>(static_cast<uint8_t>(status)));
    m.push_back(static_cast<char>(static_cast<uint8_t>(data1)));
    m.push_back(static_cast<char>(static_cast<uint8_t>(data2)));
    Transport::send(m);
}

void Select_User_Preset(int32_t bank, int32_t n) { Send_sysex(UnitMsg::SelectPreset(bank, n)); }

void Select_User_Drum(int32_t n) { Send_sysex(UnitMsg::SelectDrum(n)); }

}  // namespace VORN_MIDI_Module
