// The receive dispatcher and the dump parsers.
#include "core/A____A.h"
#include "core/Module1.h"
#include "core/Views.h"
#include "midi/Module2.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/LProg_Module.h"
#include "protocol/MIDISYS.h"
#include "protocol/ProtoTimers.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_Code_Module.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

#include <iterator>

namespace VORN_MIDI_Module {

using namespace UnitMsg;

namespace {

constexpr char kF7 = '\xF7';

// The byte at offset i (from 0) of a message, or -1 when the message is too short.
int byteAt(const std::string& m, std::size_t i) { return i < m.size() ? static_cast<unsigned char>(m[i]) : -1; }

std::string withF7(const std::string& msg) {
    if (!msg.empty() && msg.back() == kF7) return msg;
    return msg + kF7;
}

// "U-07" / "F-12": the bank prefix and the number as two digits.
std::string numberText(bool user, int32_t n) {
    std::string s = user ? "U-" : "F-";
    if (n >= 0 && n < 10) s += '0';
    return s + std::to_string(n);
}

bool slotOk(int32_t n) { return n >= 0 && n <= 99; }

ProgRef& progSlot(int bank, int32_t n) {
    ProgRef& r = A____A::VORN_PRG[bank][n];
    if (!r) r = newProg();
    return r;
}

SeqRef& seqSlot(int32_t n) {
    SeqRef& r = A____A::VORN_SEQ[0][n];
    if (!r) r = newSeq();
    return r;
}

// While a transfer runs (Receive_ON), a stored dump is either the next item of
// a bank receive of kind `type` (the Receive window open and started) or it is
// dropped: a transmit, a receive of the other kind or a stray dump never
// stores into a slot.
bool bankItem(int32_t type) { return BankRecvView::get()->isOpen() && A____A::Receive_TYPE == type; }

// The main window's list shows bank `bank` (not a library category).
bool mainListShows(int bank) { return A____A::Cur_PBN == bank && !PresetListView::get()->catTextVisible(); }

// The wait for the answer to each command's latest press. A request left
// unanswered lapses, so that a dump asked for much later (a preset chosen,
// Sensing) does not open the Write dialog or fill a clipboard out of the blue.
struct AnswerWait {
    bool (*pending)();  // its request is set and not yet served
    void (*drop)();     // lets the request lapse
    const char* lapsed;  // the status line then
    unsigned press = 0;  // counts the presses; only the latest one's time counts
};

bool writeDialogOpen() { return WriteSndView::get()->isOpen(); }

AnswerWait g_waits[] = {
    {[] { return A____A::WRTYPE == 2 && !writeDialogOpen(); }, [] { A____A::WRTYPE = 0; },
     "Preset not written: the Kuvo Cube did not answer Write"},
    {[] { return A____A::COPY_PRG_ON; }, [] { A____A::COPY_PRG_ON = false; },
     "Preset not copied: the Kuvo Cube did not answer Copy Preset"},
    {[] { return A____A::ADD_TO_LIB_ON; }, [] { A____A::ADD_TO_LIB_ON = false; },
     "Preset not added: the Kuvo Cube did not answer Add Current"},
    {[] { return A____A::WRTYPE == 3 && !writeDialogOpen(); }, [] { A____A::WRTYPE = 0; },
     "Drum beat not written: the Kuvo Cube did not answer Write"},
    {[] { return A____A::COPY_SEQ_ON; }, [] { A____A::COPY_SEQ_ON = false; },
     "Drum beat not copied: the Kuvo Cube did not answer Copy"},
};
static_assert(std::size(g_waits) == static_cast<std::size_t>(EditCommand::CopyDrum) + 1);

// The stored-preset request of a bank receive: whether its answer is still
// to come, and whether an answer still to come belongs to a receive that has
// ended.
struct BankWait {
    bool awaiting = false;
    bool stale = false;
    unsigned gen = 0;
} g_bank;

// The awaited answer of a receive that has ended: taken out of the way
// whichever window is open now.
bool staleAnswer(const std::string& msg) {
    if (!g_bank.stale || msg.size() != kPresetDumpLen) return false;
    g_bank.stale = false;
    ++g_bank.gen;
    return true;
}

void showDrumBlock(const std::string& block) {
    A____A::GONOT = true;
    for (std::size_t i = 0; i < block.size() && i < A____A::GSVal.size(); ++i)
        A____A::GSVal[i] = static_cast<unsigned char>(block[i]);
    SeqView::get()->DISPLAY_SEQ(block);
    A____A::GONOT = false;
}

void showCurrentDrum(const std::string& number, const std::string& name) {
    CurrentItemView* w = CurrentItemView::get();
    for (int i = 0; i < 2; ++i) {
        w->setCurDNo(i, number);
        w->setCurDName(i, name);
    }
}

// Stored preset dump for bank 0 (user) or 1 (factory).
void presetStored(const std::string& msg, int bank) {
    if (msg.size() != kPresetDumpLen) return;
    const std::string packed = msg.substr(kPresetDataAt, kPresetPackedLen);
    const std::string block = VORN_Code_Module::UnPackVorn(packed);
    PresetListView* list = PresetListView::get();

    if (A____A::Receive_ON) {
        if (!bankItem(bank == 0 ? 1 : 3)) return;
        g_bank.awaiting = false;
        BankRecvView* rec = BankRecvView::get();
        if (!slotOk(A____A::Rec_PST)) {
            rec->Close();
            return;
        }
        ProgRef& slot = progSlot(bank, A____A::Rec_PST);
        slot->Data = packed;
        slot->Name = Vorn_Functions::GetPrgName(block);
        if (mainListShows(bank)) list->setPrGridName(A____A::Rec_PST, slot->Name);
        ++A____A::Rec_PST;
        rec->setPBar(A____A::Rec_PST);
        const char* kind = bank == 0 ? "User" : "Factory";
        if (A____A::Rec_PST < 100) {
            rec->setStat(std::string("Receiving ") + kind + " Bank Preset: " + std::to_string(A____A::Rec_PST));
            rec->Fire_Req(kReqStoredPreset, bank == 0 ? kBankUser : kBankFactory, A____A::Rec_PST);
        } else {
            rec->setStat(std::string(kind) + " Preset Bank Received");
            A____A::Rec_PST = 0;
            rec->Close();
        }
        return;
    }

    // Outside a transfer: the current user preset.
    std::string name = Vorn_Functions::GetPrgName(block);
    if (slotOk(A____A::Cur_PST)) {
        ProgRef& slot = progSlot(0, A____A::Cur_PST);
        if (slot->Data != packed) {
            slot->Data = packed;
            slot->Name = name;
        }
        name = slot->Name;
        if (mainListShows(0)) list->setPrGridName(A____A::Cur_PST, name);
    }
    LProg_Module::DISPLAY_PST(block);
    CurrentItemView* w = CurrentItemView::get();
    w->setCurPNo(numberText(true, A____A::Cur_PST));
    w->setCurPName(name);
    Vorn_Functions::Dump_Reqest(kReqEditDrum, A____A::Cur_SEQ, 0);
}

}  // namespace

void AwaitAnswer(EditCommand command) {
    AnswerWait& wait = g_waits[static_cast<std::size_t>(command)];
    const unsigned press = ++wait.press;
    ProtoTimers::after(kAnswerWaitMs, [&wait, press] {
        if (wait.press != press || !wait.pending()) return;
        wait.drop();
        StatusView::get()->setStatus(wait.lapsed);
    });
}

void NoteEditRequest(int32_t cmd) {
    if (cmd == kReqStoredPreset) g_bank.awaiting = true;
}

void BankReceiveEnded() {
    if (!g_bank.awaiting) return;
    g_bank.awaiting = false;
    g_bank.stale = true;
    const unsigned gen = ++g_bank.gen;
    ProtoTimers::after(2000, [gen] {
        if (g_bank.gen == gen) g_bank.stale = false;
    });
}

void reset() {
    for (AnswerWait& wait : g_waits) ++wait.press;
    g_bank = BankWait{false, false, g_bank.gen + 1};
}

void MidiExclRec() {
    A____A::GONOT = true;
    const bool clockWas = Module2::BarPosEN;
    Module2::BarPosEN = false;

    const std::string msg = A____A::minm;
    if (byteAt(msg, kUniversalAt) == kUniversalNonRealTime) {
        // Universal messages carry no unit header, so byte 9 is no command.
        MIDISYS::DeviceInq();
    } else {
        switch (byteAt(msg, kCommandAt)) {
            case kStoredPreset:
                if (staleAnswer(msg)) break;
                if (A____A::Receive_TYPE == 1)
                    Preset_Dump_U(msg);
                else if (A____A::Receive_TYPE == 3)
                    Preset_Dump_F(msg);
                break;
            case kStoredDrum: Sequen_Dump_U(msg); break;
            case kEditPreset: Preset_Dump_Edit(msg); break;
            case kEditDrum: Sequen_Dump_Edit(msg); break;
            case kGlobalDump: Main_Dump_U(msg); break;
            case kWriteAck:
                if (A____A::Receive_ON && BankTrnView::get()->isOpen()) BankTrnView::get()->TransmitBrv();
                break;
            default: break;  // selects, 10, unknown commands, too short
        }
    }

    // Give the clock back only if nobody (the Receive window closing) set it meanwhile.
    if (!Module2::BarPosEN) Module2::BarPosEN = clockWas;
    A____A::GONOT = false;
    A____A::minm.clear();
}

void Preset_Dump_Edit(const std::string& msg) {
    if (msg.size() != kPresetDumpLen) return;  // a wrong length serves no request either
    const std::string packed = msg.substr(kPresetDataAt, kPresetPackedLen);
    const std::string block = VORN_Code_Module::UnPackVorn(packed);
    auto ped = newProg();
    ped->Data = packed;
    ped->Name = Vorn_Functions::GetPrgName(block);
    A____A::VORN_PED = ped;
    LProg_Module::DISPLAY_PST(block);

    CurrentItemView* w = CurrentItemView::get();
    w->setCurPNo(numberText(A____A::Cur_PBN == 0, A____A::Cur_PST));
    w->setCurPName(ped->Name);

    // Once the dialog is open, later dumps leave its data and name alone.
    if (A____A::WRTYPE == 2 && !WriteSndView::get()->isOpen()) {
        A____A::WriteStr = packed;
        WriteSndView::open()->showForPreset(ped->Name);
    }
    if (A____A::COPY_PRG_ON) Module1::copy_program_from(ped);
    A____A::COPY_PRG_ON = false;
    if (A____A::ADD_TO_LIB_ON) {
        A____A::ADD_TO_LIB_ON = false;
        LibraryStore::get()->Libra_AddItem(ped, A____A::Cur_Cat);
    }
}

void Sequen_Dump_Edit(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kDrumDumpLen) return;
    const std::string record = m.substr(kDrumRecordAt, kDrumPackedLen);
    const std::string block = VORN_Code_Module::UnPackVorn(record);
    auto sed = newSeq();
    sed->Data = record;
    sed->Name = Vorn_Functions::GetSeqName(block);
    A____A::VORN_SED = sed;
    showDrumBlock(block);
    showCurrentDrum(numberText(A____A::Cur_SBN == 0, A____A::Cur_SEQ), sed->Name);

    if (A____A::COPY_SEQ_ON) {
        A____A::COPY_SEQ = sed;  // clipboard and edit buffer are one record
        SeqView::get()->enableEditPaste();
    }
    A____A::COPY_SEQ_ON = false;
    // A drum beat dump does not serve a pending add-to-library request.

    if (A____A::WRTYPE == 3 && !WriteSndView::get()->isOpen()) {
        A____A::WriteStr = record;
        WriteSndView::open()->showForDrum();
    }
}

void Main_Dump_U(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kGlobalDumpLen) return;
    Cube_Param_Module::DISPLAY_MAIN(VORN_Code_Module::UnPackVorn(m.substr(kGlobalDataAt, kGlobalPackedLen)));
}

void Preset_Dump_U(const std::string& msg) { presetStored(msg, 0); }

void Preset_Dump_F(const std::string& msg) { presetStored(msg, 1); }

void Sequen_Dump_U(const std::string& msg) {
    const std::string m = withF7(msg);
    if (m.size() != kDrumDumpLen) return;
    const std::string record = m.substr(kDrumRecordAt, kDrumPackedLen);
    const std::string block = VORN_Code_Module::UnPackVorn(record);

    if (A____A::Receive_ON) {
        if (!bankItem(4)) return;
        BankRecvView* rec = BankRecvView::get();
        if (!slotOk(A____A::Rec_PST)) {
            rec->Close();
            return;
        }
        SeqRef& slot = seqSlot(A____A::Rec_PST);
        if (slot->Data != record) {
            slot->Data = record;
            slot->Name = Vorn_Functions::GetSeqName(block);
        }
        if (A____A::Cur_SBN == 0) SeqView::get()->setPrGridName(A____A::Rec_PST, slot->Name);
        ++A____A::Rec_PST;
        rec->setPBar(A____A::Rec_PST + 100);
        if (A____A::Rec_PST < 100) {
            rec->setStat("Receiving User Bank Drum: " + std::to_string(A____A::Rec_PST));
            rec->Fire_Req(kReqStoredDrum, A____A::Rec_PST, 0);
        } else {
            rec->Close();
        }
        return;
    }

    // Outside a transfer: the current user drum beat, when the drum beat
    // window lists the user bank.
    if (A____A::Cur_SBN != 0) return;
    std::string name = Vorn_Functions::GetSeqName(block);
    if (slotOk(A____A::Cur_SEQ)) {
        SeqRef& slot = seqSlot(A____A::Cur_SEQ);
        if (slot->Data != record) {
            slot->Data = record;
            slot->Name = name;
        }
        name = slot->Name;
        SeqView::get()->setPrGridName(A____A::Cur_SEQ, name);
    }
    showDrumBlock(block);
    showCurrentDrum(numberText(true, A____A::Cur_SEQ), name);
}

}  // namespace VORN_MIDI_Module
