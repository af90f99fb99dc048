// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "core/App.h"
#include "core/Views.h"
#include "protocol/WriteSnd.h"

namespace Wiring {

void connectWindows() {
    WriteSndView::setMaker([]() -> WriteSndView* { return WriteSnd::get(); });
    App::quitProgram = App::Quit;
}

}  // namespace Wiring
