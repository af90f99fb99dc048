// Wiring::connectWindows, the Qt side of app/Wiring.h.
#include "app/AppQt.h"
#include "app/Wiring.h"
#include "ccmap/ControllerMappingView.h"
#include "ccmap/ControllerMappingWindow.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/Views.h"
#include "drumseq/DrumBeatView.h"
#include "drumseq/DrumBeatViewAdaptor.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/MainCommands.h"
#include "editor/WebPages.h"
#include "protocol/WriteDialog.h"
#include "templates/AmpTemplateWindow.h"
#include "templates/DelayTemplateWindow.h"
#include "templates/EffectTemplateWindow.h"
#include "templates/ReverbTemplateWindow.h"
#include "templates/TemplateListWindow.h"
#include "templates/TemplateViews.h"

#include <QDesktopServices>
#include <QUrl>

namespace Wiring {

void connectWindows() {
    WriteDialogView::setMaker([]() -> WriteDialogView* { return WriteDialog::get(); });
    // The mapping window is built hidden when learn mode or the "Activate CC
    // Mapping" box reaches it; it answers the view once it registers itself.
    ControllerMappingView::setMaker([]() -> ControllerMappingView* {
        ControllerMappingWindow::get();
        return ControllerMappingView::get();
    });
    // The drum beat window is built hidden when the drum beat model or the
    // unit protocol first shows something in it (a received drum beat, a
    // list name, a mute key).
    DrumBeatView::setMaker([]() -> DrumBeatView* { return DrumBeatWindow::get(); });
    DrumBeatViewAdaptor::install();
    // The drum transport switches the pointer of a drum beat window that may
    // not exist yet: the accessor builds it hidden, and its pointer registers.
    DrumStepPointerView::setMaker([]() -> DrumStepPointerView* { return DrumBeatWindow::get() ? DrumStepPointerView::get() : nullptr; });
    ValuePopup::requestPreset = MainCommands::requestCurrentPreset;
    // The list template windows answer the template logic for their kinds.
    TemplateViews::setFactory(TemplateKind::FilterSteps, []() -> TemplateView* { return StepTemplateWindow::get(); });
    TemplateViews::setFactory(TemplateKind::DrumBeat, []() -> TemplateView* { return DrumBeatTemplateWindow::get(); });
    // The knob template windows: made and shown on first use, also when a list
    // refresh or a preview reaches one that was never opened.
    TemplateViews::setFactory(TemplateKind::Effect, []() -> TemplateView* { return EffectTemplateWindow::get(); });
    TemplateViews::setFactory(TemplateKind::Amp, []() -> TemplateView* { return AmpTemplateWindow::get(); });
    TemplateViews::setFactory(TemplateKind::Delay, []() -> TemplateView* { return DelayTemplateWindow::get(); });
    TemplateViews::setFactory(TemplateKind::Reverb, []() -> TemplateView* { return ReverbTemplateWindow::get(); });
    App::quitProgram = App::closeAllAndQuit;
    WebPages::openUrl = [](const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
}

}  // namespace Wiring
