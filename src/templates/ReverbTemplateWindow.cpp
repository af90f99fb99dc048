/*
 * Supplies the constant control table for the reverb window and leaves the building to
 * TemplateKnobWindow; only the single instance, the opening step and the knob event are handled
 * here. On opening, the list gets its columns before the automatic file fills it with rows.
 */
#include "templates/ReverbTemplateWindow.h"

#include "core/WindowAccess.h"
#include "templates/Templates.h"

#include <QPointer>

using namespace KnobLayout;

namespace {

// A QPointer turns null when the window is destroyed, so existing() then returns nullptr, not a
// dangling pointer.
QPointer<ReverbTemplateWindow> g_window;

constexpr Row kRows[] = {
    single(What::Group, kGroup),
    single(What::AutoL, {430, 28, 15, 14}),
    single(What::RenTxT, kRenTxT),
    single(What::LbGrid, kLbGrid),
    single(What::PushC, kPushC),
    single(What::StaticText1, kStaticText1),
    knob(21, 267, 65, 24, "Speed", false),
    knob(22, 336, 30, 13, "Depth", false),
    knob(20, 479, 30, 18, "FX Dry/Wet", false),
    onOff(3),
    single(What::StaticText2, {449, 24, 100, 20}),
    captionRow({288, 94, 261, 16}, "Time          High Freq.                          Volume"),
    single(What::BevelButton1, kBevelButton1),
};
// Same order as the words of the caption row: Time over 21, High Freq. over 22, Volume over 20.
constexpr int kCaptionsOver[] = {21, 22, 20};

const Window kWindow{TemplateKind::Reverb, "ReverbTemplateWindow", "Reverb Templates", 566, 253, 3, kCaptionsOver, kRows};

}  // namespace

ReverbTemplateWindow::ReverbTemplateWindow() : TemplateKnobWindow(kWindow) {}

ReverbTemplateWindow* ReverbTemplateWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new ReverbTemplateWindow; }, [](ReverbTemplateWindow* w) { w->open(); });
}

ReverbTemplateWindow* ReverbTemplateWindow::existing() { return g_window; }

void ReverbTemplateWindow::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
    // Range stands before Value so that the value is set against the main window's range.
    for (int i : {20, 21, 22})
        mirror(i, {Mirror::Picture, Mirror::ValueLabelWidth, Mirror::LabelRow, Mirror::Range, Mirror::Value,
                   Mirror::Visibility});
    Templates::loadAutomaticTemplates(kind());
}

void ReverbTemplateWindow::ParC_ValueChanged(int index) { sendKnob(index); }
