// Shared by the list template window tests: reaching the two windows, filling
// them through their own "Add Current" button, clicking rows and taking the
// windows down again between tests.
#pragma once
#include "TemplateKindPrint.h"
#include "core/CurrentValues.h"
#include "core/Records.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeatWindow.h"
#include "templates/TemplateListWindow.h"
#include "templates/Templates.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace listkit {

// The window of a list kind, shown as the program shows it.
inline TemplateListWindow* shown(TemplateKind kind) {
    Templates::showTemplateWindow(kind);
    return kind == TemplateKind::FilterSteps ? StepTemplateWindow::existing() : DrumBeatTemplateWindow::existing();
}

// The data part "Add Current" takes for kind when the current values are v +
// their position: the 32 filter steps, or a packed drum beat (which begins
// with the last header byte and the dump's command, as the unit sends it).
inline std::string currentData(TemplateKind kind, int v) {
    std::string d;
    const int n = kind == TemplateKind::FilterSteps ? 32 : static_cast<int>(kDrumPackedLen);
    for (int i = 0; i < n; ++i) d.push_back(static_cast<char>((v + i) % 100));
    if (kind == TemplateKind::DrumBeat) {
        d[0] = '\x00';
        d[1] = '\x0D';
    }
    return d;
}

// Makes the current values those of currentData(kind, v).
inline void setCurrent(TemplateKind kind, int v) {
    const std::string d = currentData(kind, v);
    if (kind == TemplateKind::FilterSteps) {
        for (int s = 0; s < 32; ++s) CurrentValues::setPresetValue(32 + s, static_cast<unsigned char>(d[static_cast<std::size_t>(s)]));
    } else {
        DrumBeatRef seq = newDrumBeatRecord();
        seq->Data = d;
        seq->Name = "BEAT";
        UnitData::setEditBufferDrumBeat(seq);
    }
}

// Adds one template per name through the window's "Add Current" button, the
// i-th from the current values v = 10 * (i + 1); *name is what the main
// window's preset name reads meanwhile.
inline void addThroughButton(TemplateListWindow* w, std::string* name, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        setCurrent(w->listedKind, 10 * static_cast<int>(i + 1));
        *name = names[i];
        w->PushB[6]->click();
    }
}

inline QPoint rowCentre(const TemplateListWindow* w, int row) {
    return w->LbGrid->visualRect(w->LbGrid->model()->index(row, 1)).center();
}

inline void clickRow(TemplateListWindow* w, int row) {
    QTest::mouseClick(w->LbGrid->viewport(), Qt::LeftButton, {}, rowCentre(w, row));
}

// The entry the store holds in row of kind.
inline const std::string& stored(TemplateKind kind, int row) {
    return TemplateStore::entries(kind)[static_cast<std::size_t>(row)];
}

inline void deleteWindows() {
    delete StepTemplateWindow::existing();
    delete DrumBeatTemplateWindow::existing();
    delete DrumBeatWindow::existing();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace listkit
