// DrumBeatView: the drum beat window DrumBeatWindow as the drum beat model
// (drumseq/DrumBeat.h) shows the current drum beat in it (the level thumbs
// with their digits, the sample names, the step lights) and as the unit
// protocol reaches it through DrumBeatDisplay (drumseq/DrumBeatViewAdaptor.h): names in
// its list, Edit > Paste.
//
// The window registers itself while it exists. The start-up installs a maker
// that builds it hidden, so the logic reaches it with DrumBeatView::open() and
// what was shown before anyone opened the window is there when it is opened.
#pragma once
#include "core/Views.h"

#include <cstdint>
#include <string>

class DrumBeatView : public RegisteredView<DrumBeatView> {
public:
    virtual ~DrumBeatView() = default;
    // Moves the level thumb ParSVT(i) (4 to 7) to the level and writes the
    // level as a number into ParV(i).
    virtual void showLevel(int32_t i, int32_t level) { (void)i; (void)level; }
    // The text of ParV(i): 14 to 17, a voice's sample name.
    virtual void setParVText(int32_t i, const std::string& text) { (void)i; (void)text; }
    // The top of lane CnT(voice) in window coordinates.
    virtual int32_t CnTTop(int32_t voice) const { (void)voice; return 0; }
    // How far row `row` (0 the top one to 3) of the step lights lies below a
    // lane's top + 2; 0 until the window's opening has laid the rows out.
    virtual int32_t levelRowTop(int32_t row) const { (void)row; return 0; }
    // The step light of voice (0 Kick, 1 Snare, 2 Hat, 3 Perc) at step (0 to
    // 31): shown or hidden, and its top in window coordinates. Its left stays.
    virtual void setLight(int32_t voice, int32_t step, bool visible, int32_t top) {
        (void)voice; (void)step; (void)visible; (void)top;
    }
    // Column 1 (the name) of row `row` (0 to 99) of the drum beat list PrGrid.
    virtual void showListedName(int32_t row, const std::string& name) { (void)row; (void)name; }
    // Enables the menu item Edit > Paste.
    virtual void enableEditPaste() {}
};
