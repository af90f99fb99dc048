// The drum beat window's step editing: the lanes, the level thumbs, the
// sample names with their pop-up, and what the drum beat model shows in them.
// The handlers change the model only through DrumBeat's operations
// (sendDrumBeatValue, setStepLevel), which redraw; none of them draws anything
// itself.
#include "drumseq/DrumBeatWindow.h"

#include "controls/MenuCommand.h"
#include "controls/Pictures.h"
#include "drumseq/DrumBeat.h"
#include "editor/MainCommands.h"
#include "protocol/UnitCodes.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace {

using DrumBeat::kFirstStepValue;
// Thumb i, and its level digit ParV(i), belong to voice value i.
constexpr int32_t kFirstThumb = DrumBeat::kFirstVoiceValue;
constexpr int32_t kLastThumb = DrumBeat::kLastVoiceValue;
constexpr int32_t kFirstSampleName = kFirstThumb + DrumBeat::kSampleNameOffset;
constexpr int32_t kLastSampleName = kLastThumb + DrumBeat::kSampleNameOffset;

bool isThumb(int32_t i) { return i >= kFirstThumb && i <= kLastThumb; }

}  // namespace

// ---- Lanes ----

void DrumBeatWindow::CnT_Open(int32_t index) {
    if (index >= 0 && index < static_cast<int32_t>(CnT.size()))
        CnT[static_cast<std::size_t>(index)]->setCursor(Pictures::crossCursor());
}

// A press on a step light reaches the lane beneath at the same place (the
// lights take no mouse input), so a lit step is cleared by pressing it.
bool DrumBeatWindow::CnT_MouseDown(int32_t index, int32_t x, int32_t y) {
    toggleStep(index, x, y);
    return false;
}

// x and y in lane coordinates. The step is the last whose offset lies left of
// x, the row the last whose offset lies above y: rows 1 to 12 set level 3,
// 13 to 24 level 2, 25 to 36 level 1, and the top edge clears. A press on the
// level the voice already has at that step clears it.
void DrumBeatWindow::toggleStep(int32_t voice, int32_t x, int32_t y) {
    if (voice < 0 || voice > 3) return;
    const auto& limX = stepColumnX_;
    const auto& limY = levelRowY_;
    if (x < 0 || y < 0 || x > limX[31] + 20 || y > limY[3]) return;
    int32_t step = 0;
    for (int32_t s = 0; s < 32; ++s)
        if (limX[static_cast<std::size_t>(s)] < x) step = s;
    int32_t level = 0;
    for (int32_t r = 0; r < 4; ++r)
        if (limY[static_cast<std::size_t>(r)] < y) level = 3 - r;
    const int32_t at = DrumBeat::current().stepLevels[static_cast<std::size_t>(step)][static_cast<std::size_t>(voice)];
    DrumBeat::setStepLevel(step, voice, at == level ? 0 : level);
}

// ---- Level thumbs (the window's own mouse events, content coordinates) ----

// A press on a thumb, edges included, holds it. The held thumb starts from
// its voice's present level, so that the first drag point with another level
// is always sent, whatever another editor sent last.
bool DrumBeatWindow::Event_MouseDown(int32_t x, int32_t y) {
    SliderOn = false;
    for (int32_t i = kFirstThumb; i <= kLastThumb; ++i) {
        const DrumBeatWindowControls::ParSVT* thumb = ParSVT[static_cast<std::size_t>(i)];
        if (thumb->x() <= x && x <= thumb->x() + thumb->width() && thumb->y() <= y &&
            y <= thumb->y() + thumb->height()) {
            SliderIndex = i;
            SliderOn = true;
        }
    }
    if (SliderOn) {
        showThumbPicture(SliderIndex, Pictures::Sqthumb1());
        lastSentLevel = DrumBeat::current().levels[static_cast<std::size_t>(SliderIndex)];
    }
    return SliderOn;
}

// Level 9 at y = 50 + 40 (i - 4), one level less each 3 pixels lower, level 0
// from 27 pixels lower on; the fraction is cut off toward zero.
void DrumBeatWindow::Event_MouseDrag(int32_t x, int32_t y) {
    (void)x;
    if (!SliderOn || !isThumb(SliderIndex)) return;
    const double exact = 9.0 - (y - 50 - 40 * (SliderIndex - kFirstThumb)) / 3.0;
    const int32_t level = std::clamp(static_cast<int32_t>(exact), 0, 9);
    if (level == lastSentLevel) return;
    lastSentLevel = level;
    DrumBeat::sendDrumBeatValue(SliderIndex, level + 10 * DrumBeat::current().sampleNumbers[static_cast<std::size_t>(SliderIndex)]);
}

void DrumBeatWindow::Event_MouseUp(int32_t x, int32_t y) {
    (void)x;
    (void)y;
    if (isThumb(SliderIndex)) showThumbPicture(SliderIndex, Pictures::Sqthumb0());
}

// The panel beneath draws the thumb: it is told of the new picture.
void DrumBeatWindow::showThumbPicture(int32_t i, std::shared_ptr<QImage> picture) {
    DrumBeatWindowControls::ParSVT* thumb = ParSVT[static_cast<std::size_t>(i)];
    thumb->setBackdrop(std::move(picture));
    BeatPanel->changed(i - kFirstThumb, thumb->geometry());
}

// ---- Sample names and their pop-up ----

// A press on a sample name offers samples 1 to 9 of its voice, each row
// carrying its sample's number; a press on a level digit does nothing.
bool DrumBeatWindow::ParV_MouseDown(int32_t index, int32_t x, int32_t y) {
    if (index < kFirstSampleName || index > kLastSampleName) return false;
    sampleMenuValue = index - DrumBeat::kSampleNameOffset;
    PopSam->clear();
    const auto& names = UnitCodes::drumSampleNames()[static_cast<std::size_t>(index - kFirstSampleName)];
    for (int k = 1; k <= 9; ++k)
        MenuCommand::add(PopSam, QString::number(k) + "  " + QString::fromLatin1(names[static_cast<std::size_t>(k)]), int32_t(k));
    PopSam->popup(ParV[static_cast<std::size_t>(index)]->mapToGlobal(QPoint(x, y)));
    return false;
}

// The row carries the sample's number; a row without one does nothing.
void DrumBeatWindow::PopSam_Action(std::optional<int32_t> sample) {
    if (!sample) return;
    MainCommands::chooseSample(sampleMenuValue, *sample - 1);
}

// ---- What the drum beat model and the unit protocol show ----

// The panel beneath draws the thumbs and texts: it is told what changed, so
// that it repaints a voice's changes together.
void DrumBeatWindow::showLevel(int32_t i, int32_t level) {
    if (!isThumb(i)) return;
    DrumBeatWindowControls::ParSVT* thumb = ParSVT[static_cast<std::size_t>(i)];
    DrumBeatWindowControls::ParV* digit = ParV[static_cast<std::size_t>(i)];
    const QRect was = thumb->geometry();
    const QString text = QString::number(level);
    thumb->move(thumb->x(), 70 + 40 * (i - kFirstThumb) - 3 * level);
    if (thumb->geometry() != was) BeatPanel->changed(i - kFirstThumb, was | thumb->geometry());
    if (digit->text() == text) return;
    digit->setText(text);
    BeatPanel->changed(i - kFirstThumb, digit->geometry());
}

void DrumBeatWindow::setParVText(int32_t i, const std::string& text) {
    if (i < 0 || i >= static_cast<int32_t>(ParV.size())) return;
    DrumBeatWindowControls::ParV* label = ParV[static_cast<std::size_t>(i)];
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (!label || label->text() == shown) return;
    label->setText(shown);
    const int32_t voice = i >= kFirstSampleName ? i - kFirstSampleName : i - kFirstThumb;
    BeatPanel->changed(voice, label->geometry());
}

int32_t DrumBeatWindow::CnTTop(int32_t voice) const {
    return voice >= 0 && voice < static_cast<int32_t>(CnT.size()) ? CnT[static_cast<std::size_t>(voice)]->y() : 0;
}

int32_t DrumBeatWindow::levelRowTop(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(levelRowY_.size()) ? levelRowY_[static_cast<std::size_t>(row)] : 0;
}

void DrumBeatWindow::setLight(int32_t voice, int32_t step, bool visible, int32_t top) {
    BeatPanel->setLight(voice, step, visible, top);
}

void DrumBeatWindow::showListedName(int32_t row, const std::string& name) {
    PrGrid->setCell(row, 1, QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

void DrumBeatWindow::enableEditPaste() {
    if (QAction* paste = EditPaste()) paste->setEnabled(true);
}
