#include "core/State.h"

namespace State {


int32_t popupControlIndex = 0;
int32_t sampleMenuValue = 0;
int32_t lastSentValue = 0;
std::string renameKind;
int32_t renameNumber = 0;
int32_t renameBank = 0;

int32_t questionAnswer = 0;
int32_t filterSequencerOpen = 0;
int32_t drumBeatWindowOpen = 0;
bool learnMode = false;
bool popupShowsDescriptions = false;


namespace {
template <typename A> void clearAll(A& a) {
    for (auto& x : a) x = {};
}
}  // namespace

void reset() {
    popupControlIndex = sampleMenuValue = lastSentValue = 0;
    renameKind.clear(); renameNumber = renameBank = 0;
    questionAnswer = filterSequencerOpen = drumBeatWindowOpen = 0;
    learnMode = popupShowsDescriptions = false;
}

}  // namespace State
