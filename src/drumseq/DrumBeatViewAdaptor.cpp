/*
 * One static object receives the protocol's display calls while it is registered and forwards them
 * to the model or the window, keeping no state of its own.
 */
#include "drumseq/DrumBeatViewAdaptor.h"

#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatView.h"

namespace DrumBeatViewAdaptor {

namespace {

constexpr int kListRows = 100;

class Adaptor : public DrumBeatDisplay {
public:
    void showDrumBeat(const std::string& block) override { DrumBeat::showDrumBeat(block); }
    void showListedName(int row, const std::string& name) override {
        // Checked before open(), so a row outside the list never causes a window to be built.
        if (row < 0 || row >= kListRows) return;
        DrumBeatView::open()->showListedName(row, name);
    }
    void enableEditPaste() override { DrumBeatView::open()->enableEditPaste(); }
};

Adaptor g_adaptor;

}  // namespace

void install() { DrumBeatDisplay::set(&g_adaptor); }

void uninstall() { DrumBeatDisplay::unset(&g_adaptor); }

}  // namespace DrumBeatViewAdaptor
