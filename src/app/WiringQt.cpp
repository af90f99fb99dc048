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
    App::quitProgram = App::Quit;
    WebPages::openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
}

}  // namespace Wiring
