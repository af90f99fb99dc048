// The single road of SysEx to the unit, the select senders, and the receive
// dispatcher with its dump parsers.
#pragma once
#include <cstdint>
#include <string>

namespace VORN_MIDI_Module {

// Queues msg on the transport as one packet and shows it in hex on the main
// window's status line. Sends whatever it is given.
void Send_sysex(const std::string& msg);
// Queues the three bytes as one short message; the status line is left alone.
void SendCC(int32_t status, int32_t data1, int32_t data2);

// Select messages: 09 bank n (bank 1 user, 0 factory), 08 n.
void Select_User_Preset(int32_t bank, int32_t n);
void Select_User_Drum(int32_t n);

}  // namespace VORN_MIDI_Module
