// The drum beat window's step editing: the lanes, the level thumbs, the
// level digits and sample names with their pop-up. The bodies come with the
// drum beat model; until then a press edits nothing.
#include "drumseq/LSeq.h"

void LSeq::CnT_Open(int32_t index) { (void)index; }

bool LSeq::CnT_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

bool LSeq::ParV_MouseDown(int32_t index, int32_t x, int32_t y) {
    (void)index;
    (void)x;
    (void)y;
    return false;
}

void LSeq::PopSam_Action(const QString& item) { (void)item; }

bool LSeq::Event_MouseDown(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    return false;
}

void LSeq::Event_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

void LSeq::Event_MouseUp(int32_t x, int32_t y) {
    (void)x;
    (void)y;
}

void LSeq::Seq_Button(int32_t voice, int32_t x, int32_t y) {
    (void)voice;
    (void)x;
    (void)y;
}

void LSeq::ParLevSlid(int32_t i, int32_t level) {
    (void)i;
    (void)level;
}
