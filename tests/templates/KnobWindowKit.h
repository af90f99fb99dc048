// Shared by the knob template window tests: the four windows by kind, their
// rows filled through the store, clicks on rows and controls, and taking the
// windows down again between tests.
#pragma once
#include "TemplateKindPrint.h"
#include "../controls/ControlsTest.h"

#include "controls/EffectSwitch.h"
#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "core/Library.h"
#include "core/TemplateStore.h"
#include "templates/AmpTemplateWindow.h"
#include "templates/DelayTemplateWindow.h"
#include "templates/EffectTemplateWindow.h"
#include "templates/ReverbTemplateWindow.h"
#include "templates/Templates.h"

#include <QCoreApplication>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace knobkit {

// The knob window of kind when it exists.
inline TemplateKnobWindow* existing(TemplateKind kind) {
    switch (kind) {
    case TemplateKind::Effect: return EffectTemplateWindow::existing();
    case TemplateKind::Amp: return AmpTemplateWindow::existing();
    case TemplateKind::Delay: return DelayTemplateWindow::existing();
    case TemplateKind::Reverb: return ReverbTemplateWindow::existing();
    default: return nullptr;
    }
}

// The window of kind as the program shows it (Templates menu).
inline TemplateKnobWindow* shown(TemplateKind kind) {
    Templates::showTemplateWindow(kind);
    return existing(kind);
}

inline void deleteWindows() {
    for (TemplateKind kind : {TemplateKind::Effect, TemplateKind::Amp, TemplateKind::Delay, TemplateKind::Reverb}) delete existing(kind);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entry of kind holding values (one per parameter of the group, in the
// group's order) and the name padded to 50.
inline std::string entry(const std::vector<int>& values, const std::string& name) {
    std::string e;
    for (int v : values) e.push_back(static_cast<char>(v));
    return e + Library::paddedName(name, 50);
}

// Stores the entries for kind and shows them in its list.
inline void fill(TemplateKind kind, const std::vector<std::pair<std::vector<int>, std::string>>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) TemplateStore::storeEntry(kind, static_cast<int32_t>(i), entry(entries[i].first, entries[i].second));
    TemplateStore::setEntryCount(kind, static_cast<int32_t>(entries.size()));
    Templates::showAllTemplates(kind);
}

inline const std::string& stored(TemplateKind kind, int row) {
    return TemplateStore::entries(kind)[static_cast<std::size_t>(row)];
}

// The name part of a stored entry.
inline std::string storedName(TemplateKind kind, int row) {
    const std::string& e = stored(kind, row);
    const auto len = static_cast<std::size_t>(Templates::FindKind(kind)->dataLen);
    return e.size() > len ? e.substr(len) : std::string();
}

inline void clickRow(TemplateWindow* w, int row) {
    const QPoint at = w->LbGrid->visualRect(w->LbGrid->model()->index(row, 1)).center();
    QTest::mouseClick(w->LbGrid->viewport(), Qt::LeftButton, {}, at);
}

// A press and release on a control, as the user clicks it.
inline void click(QWidget* c, int x, int y) {
    controlstest::press(c, x, y);
    controlstest::release(c, x, y);
}

}  // namespace knobkit
