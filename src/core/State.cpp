#include "core/A____A.h"

namespace A____A {

Arr<Arr<ProgRef, 101>, 2> VORN_PRG;
Arr<Arr<SeqRef, 101>, 2> VORN_SEQ;
ProgRef VORN_PED;
SeqRef VORN_SED;

Arr<int32_t, 64> GPVal{};
Arr<int32_t, 64> GMVal{};
Arr<int32_t, 64> GSVal{};
Arr<int32_t, 11> GSSVal{};
Arr<int32_t, 11> LSeqParSV{};
Arr<Arr<int32_t, 4>, 32> DMVal{};
Arr<int32_t, 32> SeqLimX{};
Arr<int32_t, 4> SeqLimY{};
Arr<int32_t, 4> SeqMap{};

ProgRef COPY_PRG;
SeqRef COPY_SEQ;
Arr<ProgRef, 10001> COPY_VORN;
int32_t copy_vorn_COUNT = 0;
Arr<ProgRef, 10001> Drag_Prg;
int32_t drag_prg_count = 0;
Arr<std::string, 10> COPYPAR;
int32_t COPYPARTYPE = 0;

int32_t Cur_PST = 0;
int32_t Cur_PBN = 0;
int32_t Cur_SEQ = 0;
int32_t Cur_SBN = 0;
int32_t Cur_Cat = 0;
Arr<std::string, 32> CatLabel;
int32_t ListTag = 0;
int32_t MenuTag = 0;
int32_t ValTab = 0;
std::string RenTxTType;
int32_t RenTxTNo = 0;
int32_t RenTxTBn = 0;

bool GONOT = false;
bool KuvoCube_ON = false;
int32_t WRTYPE = 0;
std::string WriteStr;
bool COPY_PRG_ON = false;
bool COPY_SEQ_ON = false;
bool ADD_TO_LIB_ON = false;
int32_t OKselect = 0;
int32_t FSeq_Win = 0;
int32_t LSeq_Win = 0;
bool Learn_ON = false;
bool OptDiscl = false;

std::string QHEAD;
std::string minm;
int32_t Receive_TYPE = 0;
bool Receive_ON = false;
int32_t Rec_PST = 0;

Arr<Arr<std::string, 1001>, 10> TEMPPAR;
Arr<int32_t, 10> TEMPPARCol{};
Arr<int32_t, 10> TPLLEN{};
Arr<std::string, 10> TEMPPARFile;

Arr<std::string, 129> lab_FXd;
Arr<std::string, 129> lab_AMd;
Arr<std::string, 129> lab_TB;
Arr<Arr<std::string, 11>, 4> lab_SAM;
Arr<Arr<std::string, 11>, 4> lab_SAMS;

Arr<std::string, 101> sss;
int32_t MDinVal = 0;
int32_t MDoutVal = 0;
int32_t MDkbdVal = 0;
int32_t NoInI = 0;
int32_t TimeIntRP = 0;
int32_t TimeIntRW = 0;
int32_t TimeIntTP = 0;
int32_t TimeIntTW = 0;
int32_t TimeIntRC = 0;
int32_t TimeIntTC = 0;
int32_t TimeIntRE = 0;
int32_t TimeIntTE = 0;
int32_t PrefRec = 0;
int32_t PrefDlyBug = 0;
int32_t PrefSaveLib = 0;
int32_t PrefSaveTmp = 0;

namespace {
template <typename A> void clearAll(A& a) {
    for (auto& x : a) x = {};
}
}  // namespace

void reset() {
    for (auto& bank : VORN_PRG) clearAll(bank);
    for (auto& bank : VORN_SEQ) clearAll(bank);
    VORN_PED.reset();
    VORN_SED.reset();
    clearAll(GPVal); clearAll(GMVal); clearAll(GSVal);
    clearAll(GSSVal); clearAll(LSeqParSV);
    for (auto& row : DMVal) clearAll(row);
    clearAll(SeqLimX); clearAll(SeqLimY); clearAll(SeqMap);
    COPY_PRG.reset(); COPY_SEQ.reset();
    clearAll(COPY_VORN); copy_vorn_COUNT = 0;
    clearAll(Drag_Prg); drag_prg_count = 0;
    clearAll(COPYPAR); COPYPARTYPE = 0;
    Cur_PST = Cur_PBN = Cur_SEQ = Cur_SBN = Cur_Cat = 0;
    clearAll(CatLabel);
    ListTag = MenuTag = ValTab = 0;
    RenTxTType.clear(); RenTxTNo = RenTxTBn = 0;
    GONOT = KuvoCube_ON = false;
    WRTYPE = 0; WriteStr.clear();
    COPY_PRG_ON = COPY_SEQ_ON = ADD_TO_LIB_ON = false;
    OKselect = FSeq_Win = LSeq_Win = 0;
    Learn_ON = OptDiscl = false;
    QHEAD.clear(); minm.clear();
    Receive_TYPE = 0; Receive_ON = false; Rec_PST = 0;
    for (auto& kind : TEMPPAR) clearAll(kind);
    clearAll(TEMPPARCol); clearAll(TPLLEN); clearAll(TEMPPARFile);
    clearAll(lab_FXd); clearAll(lab_AMd); clearAll(lab_TB);
    for (auto& v : lab_SAM) clearAll(v);
    for (auto& v : lab_SAMS) clearAll(v);
    clearAll(sss);
    MDinVal = MDoutVal = MDkbdVal = NoInI = 0;
    TimeIntRP = TimeIntRW = TimeIntTP = TimeIntTW = 0;
    TimeIntRC = TimeIntTC = TimeIntRE = TimeIntTE = 0;
    PrefRec = PrefDlyBug = PrefSaveLib = PrefSaveTmp = 0;
}

}  // namespace A____A
