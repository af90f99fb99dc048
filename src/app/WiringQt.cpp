// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "ccmap/CntSetup.h"
#include "ccmap/CntSetupView.h"
#include "core/App.h"
#include "core/Views.h"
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
    App::quitProgram = App::Quit;
    WebPages::openUrl = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
}

}  // namespace Wiring
