/*
 * Sets the amp controls beside the template list and keeps them in step with the main window.
 * Constant tables describe the layout, and the constructor hands them to TemplateKnobWindow
 * through kWindow. Opening mirrors the controls first and then loads the automatic templates;
 * later changes go out through sendKnob.
 */
#include "templates/AmpTemplateWindow.h"

#include "controls/Parameter.h"
#include "core/WindowAccess.h"
#include "templates/Templates.h"

#include <QPointer>

using namespace KnobLayout;

namespace {

QPointer<AmpTemplateWindow> g_window;

constexpr Row kRows[] = {
    single(What::Group, kGroup),
    single(What::AutoL, {424, 27, 14, 14}),
    single(What::RenTxT, kRenTxT),
    single(What::LbGrid, kLbGrid),
    single(What::PushC, kPushC),
    single(What::StaticText1, kStaticText1),
    selector(0),
    knob(1, 267, 30, 18, "", false),
    knob(2, 336, 30, 24, "", false),
    knob(3, 474, 32, 21, "", false),
    onOff(0),
    single(What::StaticText2, {444, 23, 100, 20}),
    knob(16, 405, 30, 27, "", true),
    captionRow({284, 95, 259, 16}, "Drive            Bass               Mid           Treble"),
    single(What::BevelButton1, kBevelButton1),
};
// Left to right as the knobs stand (x 267, 336, 405, 474), which puts knob 16, the mid, before
// knob 3, the treble.
constexpr int kCaptionsOver[] = {1, 2, 16, 3};

const Window kWindow{TemplateKind::Amp, "AmpTemplateWindow", "Amp Templates", 566, 253, 0, kCaptionsOver, kRows};

}  // namespace

AmpTemplateWindow::AmpTemplateWindow() : TemplateKnobWindow(kWindow) {}

AmpTemplateWindow* AmpTemplateWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new AmpTemplateWindow; }, [](AmpTemplateWindow* w) { w->open(); });
}

// g_window is a QPointer, so this gives nullptr once the window has been deleted.
AmpTemplateWindow* AmpTemplateWindow::existing() { return g_window; }

void AmpTemplateWindow::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
    for (int i : {0, 1, 2, 3}) mirror(i, {Mirror::Picture, Mirror::LabelRow, Mirror::Range, Mirror::Value, Mirror::Visibility});
    // Only the selector's caption is copied; the knobs' captions are the fixed text of the
    // captionRow.
    mirror(0, {Mirror::Caption});
    mirror(16, {Mirror::Picture, Mirror::LabelRow, Mirror::Range, Mirror::Value, Mirror::Visibility});
    Templates::loadAutomaticTemplates(kind());
}

void AmpTemplateWindow::ParC_ValueChanged(int index) {
    // When sendKnob returns false nothing is mirrored either.
    if (!sendKnob(index)) return;
    // A wheel step changes the selector's value without drawing it.
    if (index == 0) mirror(0, {Mirror::Value});
}
