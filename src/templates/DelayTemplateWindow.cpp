/*
 * Sets the three delay knobs beside the template list and keeps them in step with the main window.
 * The tables give TemplateKnobWindow the layout, and opening mirrors the knobs before it loads the
 * automatic templates. A knob change is sent through sendKnob and followed by the effect switches.
 */
#include "templates/DelayTemplateWindow.h"

#include "core/WindowAccess.h"
#include "protocol/ParameterChange.h"
#include "templates/Templates.h"

#include <QPointer>

using namespace KnobLayout;

namespace {

QPointer<DelayTemplateWindow> g_window;

constexpr Row kRows[] = {
    single(What::Group, kGroup),
    single(What::AutoL, {432, 28, 15, 14}),
    single(What::RenTxT, kRenTxT),
    single(What::LbGrid, kLbGrid),
    single(What::PushC, kPushC),
    single(What::StaticText1, kStaticText1),
    knob(8, 263, 60, 24, "Speed", false),
    knob(9, 332, 30, 15, "Depth", false),
    knob(10, 479, 30, 18, "FX Dry/Wet", false),
    onOff(2),
    single(What::StaticText2, {451, 24, 100, 20}),
    captionRow({287, 94, 262, 16}, "Time         Repeats                                Volume"),
    single(What::BevelButton1, kBevelButton1),
};
constexpr int kCaptionsOver[] = {8, 9, 10};

const Window kWindow{TemplateKind::Delay, "DelayTemplateWindow", "Delay Templates", 566, 253, 2, kCaptionsOver, kRows};

}  // namespace

DelayTemplateWindow::DelayTemplateWindow() : TemplateKnobWindow(kWindow) {}

DelayTemplateWindow* DelayTemplateWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new DelayTemplateWindow; }, [](DelayTemplateWindow* w) { w->open(); });
}

DelayTemplateWindow* DelayTemplateWindow::existing() { return g_window; }

void DelayTemplateWindow::Event_Open() {
    LbGrid->setColumnCount(3);
    LbGrid->setColumnWidths("40,320,0");
    // There is no selector here, so the three knobs share one list of aspects and no caption is
    // mirrored. The width of the value label is copied before the value itself.
    for (int i : {8, 9, 10})
        mirror(i, {Mirror::Picture, Mirror::ValueLabelWidth, Mirror::LabelRow, Mirror::Range, Mirror::Value,
                   Mirror::Visibility});
    Templates::loadAutomaticTemplates(kind());
}

void DelayTemplateWindow::ParC_ValueChanged(int index) {
    // The order is the knob's own parameter first, then the switches; when sendKnob returns false,
    // the switches are not sent either.
    if (sendKnob(index)) ParameterChange::setEffectSwitches();
}
