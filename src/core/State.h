// A____A, the shared state of the program; its pictures are in controls/A____AQt.h.
// Banks, edit buffers, current values, clipboards, selections, flags,
// transfer state, the template store, the value-label tables and the values of
// the settings file. Every module reads and writes it directly, on the UI
// thread only.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstdint>
#include <string>

namespace A____A {

template <typename T, std::size_t N> using Arr = std::array<T, N>;

// Banks: [0] user, [1] factory; slots 0 to 99, slot 100 holds no record.
extern Arr<Arr<ProgRef, 101>, 2> VORN_PRG;
extern Arr<Arr<SeqRef, 101>, 2> VORN_SEQ;

// Edit-buffer records.
extern ProgRef VORN_PED;
extern SeqRef VORN_SED;

// Current values (index = parameter number).
extern Arr<int32_t, 64> GPVal;   // current preset; 32 to 63 are also the filter steps
extern Arr<int32_t, 64> GMVal;   // global settings 0 to 15
extern Arr<int32_t, 64> GSVal;   // current drum beat 0 to 43
extern Arr<int32_t, 11> GSSVal;
extern Arr<int32_t, 11> LSeqParSV;
extern Arr<Arr<int32_t, 4>, 32> DMVal;  // (step, voice) = level 0 to 3
extern Arr<int32_t, 32> SeqLimX;
extern Arr<int32_t, 4> SeqLimY;
extern Arr<int32_t, 4> SeqMap;

// Clipboards and drag buffer.
extern ProgRef COPY_PRG;
extern SeqRef COPY_SEQ;
extern Arr<ProgRef, 10001> COPY_VORN;
extern int32_t copy_vorn_COUNT;
extern Arr<ProgRef, 10001> Drag_Prg;
extern int32_t drag_prg_count;
extern Arr<std::string, 10> COPYPAR;
extern int32_t COPYPARTYPE;

// Current selections and names.
extern int32_t Cur_PST;
extern int32_t Cur_PBN;
extern int32_t Cur_SEQ;
extern int32_t Cur_SBN;
extern int32_t Cur_Cat;
extern Arr<std::string, 32> CatLabel;
extern int32_t ListTag;
extern int32_t MenuTag;
extern int32_t ValTab;
extern std::string RenTxTType;
extern int32_t RenTxTNo;
extern int32_t RenTxTBn;

// Flags and one-shot requests.
extern bool GONOT;
extern bool KuvoCube_ON;
extern int32_t WRTYPE;
extern std::string WriteStr;
extern bool COPY_PRG_ON;
extern bool COPY_SEQ_ON;
extern bool ADD_TO_LIB_ON;
extern int32_t OKselect;
extern int32_t FSeq_Win;
extern int32_t LSeq_Win;
extern bool Learn_ON;
extern bool OptDiscl;

// Transfer state and messages.
extern std::string QHEAD;
extern std::string minm;
extern int32_t Receive_TYPE;
extern bool Receive_ON;
extern int32_t Rec_PST;

// Template store: (kind, entry); kinds 0 effect, 1 drum beat, 2 amp, 3 delay,
// 4 reverb, 9 filter steps.
extern Arr<Arr<std::string, 1001>, 10> TEMPPAR;
extern Arr<int32_t, 10> TEMPPARCol;
extern Arr<int32_t, 10> TPLLEN;
extern Arr<std::string, 10> TEMPPARFile;

// Value-label tables filled at start-up.
extern Arr<std::string, 129> lab_FXd;
extern Arr<std::string, 129> lab_AMd;
extern Arr<std::string, 129> lab_TB;
extern Arr<Arr<std::string, 11>, 4> lab_SAM;
extern Arr<Arr<std::string, 11>, 4> lab_SAMS;

// Values of the settings file.
extern Arr<std::string, 101> sss;
extern int32_t MDinVal;
extern int32_t MDoutVal;
extern int32_t MDkbdVal;
extern int32_t NoInI;
extern int32_t TimeIntRP;
extern int32_t TimeIntRW;
extern int32_t TimeIntTP;
extern int32_t TimeIntTW;
extern int32_t TimeIntRC;
extern int32_t TimeIntTC;
extern int32_t TimeIntRE;
extern int32_t TimeIntTE;
extern int32_t PrefRec;
extern int32_t PrefDlyBug;
extern int32_t PrefSaveLib;
extern int32_t PrefSaveTmp;

// Puts every property back to its start value (no records, empty strings, zeros).
void reset();

}  // namespace A____A
