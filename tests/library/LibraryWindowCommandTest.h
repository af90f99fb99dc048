// Shared by the tests of the library window's commands, drag and drop and
// menu bar: the library as names, the list as rows, the window's whole state
// for "nothing changed" checks, drags and drops as the list and the labels
// deliver them.
#pragma once
#include "LibraryWindowTest.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/Selection.h"

#include <memory>

namespace librarywindowtest {

// The names of category cat's items, in item order.
inline std::vector<std::string> namesOf(int cat) {
    std::vector<std::string> out;
    for (int i = 0; i < categorySizes()[std::size_t(cat)]; ++i) out.push_back(categoryItems()[std::size_t(cat)][std::size_t(i)]->Name);
    return out;
}

// The list's rows as "number name index".
inline std::vector<std::string> rowsOf(const ListBox* l) {
    std::vector<std::string> out;
    for (int r = 0; r < l->rowCount(); ++r)
        out.push_back((l->Cell(r, 0) + " " + l->Cell(r, 1) + " " + l->Cell(r, 2)).toStdString());
    return out;
}

// Names i0, i1, ... of the items filled into a category with this prefix.
inline std::function<std::string(int)> named(const std::string& prefix) {
    return [prefix](int i) { return prefix + std::to_string(i); };
}

// Everything a library command may change, to see that one changed nothing.
struct Snapshot {
    std::vector<std::vector<std::string>> library;
    std::vector<std::string> clipboard;
    std::vector<std::string> rows;
    std::vector<int> selected;
    std::vector<std::string> counts;
    int cat = 0, moveTo = 0, buttonTop = 0;
    bool pasteEnabled = false;

    static Snapshot of(const LibraryWindow* w) {
        Snapshot s;
        for (int c = 0; c < 32; ++c) s.library.push_back(namesOf(c));
        for (const PresetRef& entry : Clipboards::libraryPresets()) s.clipboard.push_back(entry->Name);
        s.rows = rowsOf(w->LbGrid);
        for (int r = 0; r < w->LbGrid->rowCount(); ++r)
            if (w->LbGrid->Selected(r)) s.selected.push_back(r);
        for (int c = 0; c < 32; ++c) s.counts.push_back(w->CatNu[std::size_t(c)]->text().toStdString());
        s.cat = Selection::currentCategory();
        s.moveTo = w->moveTarget;
        s.buttonTop = w->SSCommand1[2]->y();
        s.pasteEnabled = w->EditPaste()->isEnabled();
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

// A drag of list row `row` as the list starts it: the window's handler fills
// the drag's data; nullptr when it refused the drag.
inline std::unique_ptr<QMimeData> dragRow(LibraryWindow* w, int row) {
    auto data = std::make_unique<QMimeData>();
    if (!w->LbGrid->DragRow(*data, row)) return nullptr;
    return data;
}

// Data that looks like a library drag but did not come from the window's list.
inline std::unique_ptr<QMimeData> foreignData(const QString& format = "Panel", const QByteArray& text = "Lib Panel") {
    auto data = std::make_unique<QMimeData>();
    data->setData(format, text);
    return data;
}

// Carries data over target and lets it go there: the drag enters, and the
// drop follows when the target took the entry.
inline void dropOn(QWidget* target, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(3, 3), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(3, 3), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// Makes exactly these rows selected.
inline void selectRows(LibraryWindow* w, std::initializer_list<int> rows) {
    w->LbGrid->clearSelection();
    for (int r : rows) selectAlso(w->LbGrid, r);
}

// A press and a release of the left button in the middle of w.
inline void clickOn(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// "The category <name> is full (5001 presets); <n> not added."
inline std::string fullMessage(int cat, int notAdded) {
    return "The category " + CategoryNames::names()[std::size_t(cat)] + " is full (5001 presets); " +
           std::to_string(notAdded) + " not added.";
}

}  // namespace librarywindowtest
