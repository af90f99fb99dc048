// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "ccmap/CntSetup.h"
#include "ccmap/CntSetupView.h"
#include "controls/Selector.h"
#include "core/App.h"
#include "core/Views.h"
#include "drumseq/LSeq.h"
#include "drumseq/RunnerS.h"
#include "editor/Menus_Module.h"
#include "protocol/WriteSnd.h"

namespace {

// The drum beat window's running pointer, reached through the window.
class DrumWindowPointer : public RunnerSView {
public:
    void RunBar(int32_t step) override {
        if (::RunnerS* r = pointer()) r->RunBar(step);
    }
    void setVisible(bool visible) override {
        if (::RunnerS* r = pointer()) r->setVisible(visible);
    }

private:
    static ::RunnerS* pointer() {
        LSeq* w = LSeq::existing();
        return w ? w->RunnerS : nullptr;
    }
};

}  // namespace

namespace Wiring {

void connectWindows() {
    WriteSndView::setMaker([]() -> WriteSndView* { return WriteSnd::get(); });
    // The mapping window is built hidden when learn mode or the "Activate CC
    // Mapping" box reaches it; it answers the view once it registers itself.
    CntSetupView::setMaker([]() -> CntSetupView* {
        CntSetup::get();
        return CntSetupView::get();
    });
    // The drum transport switches the pointer of a drum beat window that may
    // not exist yet: the accessor builds it hidden.
    RunnerSView::setMaker([]() -> RunnerSView* {
        static DrumWindowPointer pointer;
        return LSeq::get() ? &pointer : nullptr;
    });
    Selector::requestPreset = Menus_Module::Lmenu_mnuRecC_Click;
    App::quitProgram = App::Quit;
}

}  // namespace Wiring
