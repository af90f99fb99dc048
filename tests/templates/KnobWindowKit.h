// Shared by the knob template window tests: the four windows by kind, their
// rows filled through the store, clicks on rows and controls, and taking the
// windows down again between tests.
#pragma once
#include "../controls/ControlsTest.h"

#include "controls/ListBox.h"
#include "controls/Parameter.h"
#include "controls/ParameterSW.h"
#include "core/A____A.h"
#include "core/Vorn_Lib_Module.h"
#include "templates/TemplateAMP.h"
#include "templates/TemplateDly.h"
#include "templates/TemplateFx.h"
#include "templates/TemplateRv.h"
#include "templates/Templates_ModuleQt.h"

#include <QCoreApplication>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

namespace knobkit {

// The knob window of kind when it exists.
inline TemplateKnobWindow* existing(int32_t kind) {
    switch (kind) {
    case 0: return TemplateFx::existing();
    case 2: return TemplateAMP::existing();
    case 3: return TemplateDly::existing();
    case 4: return TemplateRv::existing();
    default: return nullptr;
    }
}

// The window of kind as the program shows it (Templates menu).
inline TemplateKnobWindow* shown(int32_t kind) {
    Templates_Module::SHOWTempl(kind);
    return existing(kind);
}

inline void deleteWindows() {
    for (int32_t kind : {0, 2, 3, 4}) delete existing(kind);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The entry of kind holding values (one per parameter of the group, in the
// group's order) and the name padded to 50.
inline std::string entry(const std::vector<int>& values, const std::string& name) {
    std::string e;
    for (int v : values) e.push_back(static_cast<char>(v));
    return e + Vorn_Lib_Module::NameStr(name, 50);
}

// Stores the entries for kind and shows them in its list.
inline void fill(int32_t kind, const std::vector<std::pair<std::vector<int>, std::string>>& entries) {
    const auto k = static_cast<std::size_t>(kind);
    for (std::size_t i = 0; i < entries.size(); ++i) A____A::TEMPPAR[k][i] = entry(entries[i].first, entries[i].second);
    A____A::TEMPPARCol[k] = static_cast<int32_t>(entries.size());
    Templates_Module::DISPLAYALLTempl(kind);
}

inline const std::string& stored(int32_t kind, int row) {
    return A____A::TEMPPAR[static_cast<std::size_t>(kind)][static_cast<std::size_t>(row)];
}

// The name part of a stored entry.
inline std::string storedName(int32_t kind, int row) {
    const std::string& e = stored(kind, row);
    const auto len = static_cast<std::size_t>(Templates_Module::FindKind(kind)->dataLen);
    return e.size() > len ? e.substr(len) : std::string();
}

inline void clickRow(TemplateWindow* w, int row) {
    const QPoint at = w->LbGrid->visualRect(w->LbGrid->model()->index(row, 1)).center();
    QTest::mouseClick(w->LbGrid->viewport(), Qt::LeftButton, {}, at);
}

// A press and release on a control, as the user clicks it.
inline void click(QWidget* c, int x, int y) {
    ctest::press(c, x, y);
    ctest::release(c, x, y);
}

}  // namespace knobkit
