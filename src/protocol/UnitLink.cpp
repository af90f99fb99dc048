/*
 * Hands finished messages to Transport and mirrors SysEx as hex on the status line. The select
 * functions build theirs with UnitMsg and go through sendSysex, so they are shown as well.
 */
#include "protocol/UnitLink.h"

#include "core/Views.h"
#include "midi/Transport.h"
#include "protocol/MessageText.h"
#include "protocol/UnitMsg.h"

namespace UnitLink {

void sendSysex(const std::string& msg) {
    Transport::send(msg);
    StatusView::get()->setStatus(MessageText::hexText(msg));
}

void sendSysexTogether(const std::vector<std::string>& msgs) {
    // The whole batch is handed over in one call before any status text is written.
    Transport::sendTogether(msgs);
    for (const std::string& m : msgs) StatusView::get()->setStatus(MessageText::hexText(m));
}

void sentAlready(const std::string& msg) { StatusView::get()->setStatus(MessageText::hexText(msg)); }

void sendShortMessage(int32_t status, int32_t data1, int32_t data2) {
    std::string m;
    // The cast keeps the low eight bits: 0x1B0 leaves as B0.
    m.push_back(static_cast<char>(static_cast<uint8_t>(status)));
    m.push_back(static_cast<char>(static_cast<uint8_t>(data1)));
    m.push_back(static_cast<char>(static_cast<uint8_t>(data2)));
    Transport::send(m);
}

void selectPreset(Bank bank, int32_t n) { sendSysex(UnitMsg::SelectPreset(bank, n)); }

void selectDrumBeat(int32_t n) { sendSysex(UnitMsg::SelectDrum(n)); }

}  // namespace UnitLink
