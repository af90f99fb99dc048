// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "ccmap/CntSetup.h"
#include "ccmap/CntSetupView.h"
#include "controls/Selector.h"
#include "core/App.h"
#include "core/Views.h"
#include "drumseq/LSeq.h"
#include "drumseq/LSeqView.h"
#include "drumseq/SeqViewAdaptor.h"
#include "editor/Menus_Module.h"
#include "editor/WebPages.h"
#include "protocol/WriteSnd.h"
#include "templates/TemplateAMP.h"
#include "templates/TemplateDly.h"
#include "templates/TemplateFx.h"
#include "templates/TemplateListWindow.h"
#include "templates/TemplateRv.h"
#include "templates/TemplateViews.h"

#include <QDesktopServices>
#include <QUrl>

namespace Wiring {

void connectWindows() {
    WriteSndView::setMaker([]() -> WriteSndView* { return WriteSnd::get(); });
    // The mapping window is built hidden when learn mode or the "Activate CC
    // Mapping" box reaches it; it answers the view once it registers itself.
    CntSetupView::setMaker([]() -> CntSetupView* {
        CntSetup::get();
        return CntSetupView::get();
    });
    // The drum beat window is built hidden when the drum beat model or the
    // unit protocol first shows something in it (a received drum beat, a
    // list name, a mute key).
    LSeqView::setMaker([]() -> LSeqView* { return LSeq::get(); });
    SeqViewAdaptor::install();
    // The drum transport switches the pointer of a drum beat window that may
    // not exist yet: the accessor builds it hidden, and its pointer registers.
    RunnerSView::setMaker([]() -> RunnerSView* { return LSeq::get() ? RunnerSView::get() : nullptr; });
    Selector::requestPreset = Menus_Module::Lmenu_mnuRecC_Click;
    // The list template windows answer the template logic for their kinds.
    TemplateViews::setFactory(9, []() -> TemplateView* { return TemplateD::get(); });
    TemplateViews::setFactory(1, []() -> TemplateView* { return TemplateS::get(); });
    // The knob template windows: made and shown on first use, also when a list
    // refresh or a preview reaches one that was never opened.
    TemplateViews::setFactory(0, []() -> TemplateView* { return TemplateFx::get(); });
    TemplateViews::setFactory(2, []() -> TemplateView* { return TemplateAMP::get(); });
    TemplateViews::setFactory(3, []() -> TemplateView* { return TemplateDly::get(); });
    TemplateViews::setFactory(4, []() -> TemplateView* { return TemplateRv::get(); });
    App::quitProgram = App::Quit;
    WebPages::openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
}

}  // namespace Wiring
