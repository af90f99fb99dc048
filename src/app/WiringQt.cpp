// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "ccmap/CntSetup.h"
#include "ccmap/CntSetupView.h"
#include "core/App.h"
#include "core/Views.h"
#include "protocol/WriteSnd.h"
#include "templates/TemplateListWindow.h"
#include "templates/TemplateViews.h"

namespace Wiring {

void connectWindows() {
    WriteSndView::setMaker([]() -> WriteSndView* { return WriteSnd::get(); });
    // The mapping window is built hidden when learn mode or the "Activate CC
    // Mapping" box reaches it; it answers the view once it registers itself.
    CntSetupView::setMaker([]() -> CntSetupView* {
        CntSetup::get();
        return CntSetupView::get();
    });
    // The list template windows answer the template logic for their kinds.
    TemplateViews::setFactory(9, []() -> TemplateView* { return TemplateD::get(); });
    TemplateViews::setFactory(1, []() -> TemplateView* { return TemplateS::get(); });
    App::quitProgram = App::Quit;
}

}  // namespace Wiring
