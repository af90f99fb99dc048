/*
 * Describes the effect window's layout to TemplateKnobWindow and holds its single instance. The
 * captions in the table are only starting texts: Event_Open replaces them with the main window's,
 * since they depend on the effect type.
 */
#include "templates/EffectTemplateWindow.h"

#include "core/WindowAccess.h"

#include <QPointer>

using namespace KnobLayout;

namespace {

QPointer<EffectTemplateWindow> g_window;

constexpr Row kRows[] = {
    single(What::Group, kGroup),
    single(What::AutoL, {427, 27, 15, 14}),
    single(What::RenTxT, kRenTxT),
    single(What::LbGrid, kLbGrid),
    single(What::PushC, kPushC),
    single(What::StaticText1, kStaticText1),
    selector(4),
    knob(5, 267, 35, 18, "", false),
    knob(6, 336, 30, 18, "", false),
    knob(7, 474, 32, 10, "FX Dry/Wet", false),
    onOff(1),
    single(What::StaticText2, {446, 23, 100, 20}),
    // The first caption lies on the window itself, one pixel left of the panel.
    labFX(5, {262, 94, 75, 16}, "Volume", false),
    labFX(6, {331, 94, 76, 16}, "Volume", true),
    labFX(7, {472, 94, 74, 16}, "FX Dry/Wet", true),
    single(What::BevelButton1, kBevelButton1),
};

// The caption list is empty because the knobs' captions are labFX rows of their own, which
// mirrorLabFX can change one by one.
const Window kWindow{TemplateKind::Effect, "EffectTemplateWindow", "Effect Templates", 566, 258, 1, {}, kRows};

}  // namespace

EffectTemplateWindow::EffectTemplateWindow() : TemplateKnobWindow(kWindow) {}

EffectTemplateWindow* EffectTemplateWindow::get() {
    return WindowAccess::getOrCreate(g_window, [] { return new EffectTemplateWindow; }, [](EffectTemplateWindow* w) { w->open(); });
}

// Makes nothing: the result is nullptr before the first get and after the window has been deleted.
EffectTemplateWindow* EffectTemplateWindow::existing() { return g_window; }
