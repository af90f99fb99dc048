// Shared by the library window's tests: the window made, opened and shown as
// the program does it, a recording main window, fake file dialogs, sends
// recorded, and helpers to fill categories and select rows.
#pragma once
#include "../controls/ControlsTest.h"
#include "../core/CoreTestSupport.h"
#include "../protocol/Dumps.h"

#include "controls/EditField.h"
#include "controls/ListBox.h"
#include "controls/PictureCanvas.h"
#include "controls/PopupArrow.h"
#include "controls/PresetNameField.h"
#include "controls/ValuePopup.h"
#include "core/App.h"
#include "core/Library.h"
#include "core/SectionFiles.h"
#include "core/Records.h"
#include "core/WindowControls.h"
#include "editor/ComputerKeys.h"
#include "editor/MainCommands.h"
#include "editor/MainWindow.h"
#include "library/LibraryWindow.h"
#include "library/LibraryWindowControls.h"
#include "protocol/RenameDialog.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace librarywindowtest {

using Library::categorySizes;
using Library::categoryItems;

inline void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A library item as the unit would send it: a preset block named by its codes.
inline PresetRef libraryPreset(int seed, const std::string& name) {
    auto p = newPresetRecord();
    p->Data = Packing::pack(dumps::presetBlock(seed));
    p->Name = name;
    return p;
}

// Files n presets behind what category cat holds, named by `name(i)`.
inline void addPresetsTo(int cat, int n, const std::function<std::string(int)>& name = {}) {
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(Library::addToCategoryQuietly(libraryPreset(i, name ? name(i) : "P" + std::to_string(i)), cat));
}

// Makes row the only selected row, as a plain click does.
inline void selectOnly(ListBox* l, int row) {
    l->selectionModel()->select(l->model()->index(row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Adds row to the selection, as a control click does.
inline void selectAlso(ListBox* l, int row) {
    l->selectionModel()->select(l->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// A library window made directly, whose key handler records each key.
struct KeyedLibraryWindow : LibraryWindow {
    std::vector<std::string> keys;
    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return LibraryWindow::Event_KeyDown(key);
    }
    void openAndShow() {
        open();
        show();
    }
};

// The file dialogs, also noting whether single keys were off while asked.
struct KeyDialogs : coretest::FakeDialogs {
    std::vector<bool> keysOff;
    std::optional<std::string> askOpen(const std::string& t, const std::string& f, const std::string& e) override {
        keysOff.push_back(ComputerKeys::keysDisabled());
        return FakeDialogs::askOpen(t, f, e);
    }
    std::optional<std::string> askSave(const std::string& t, const std::string& f, const std::string& e) override {
        keysOff.push_back(ComputerKeys::keysDisabled());
        return FakeDialogs::askSave(t, f, e);
    }
};

class LibraryWindowTest : public ProtocolTest {
protected:
    coretest::RecordingView main;
    ScopedView<StatusView, PresetListView> mainReg{main};
    std::string prefs;
    QPointer<LibraryWindow> made;

    void SetUp() override {
        ProtocolTest::SetUp();
        controlstest::loadSkin();
        delete LibraryWindow::existing();
        processDeletes();
        prefs = coretest::scratch();
        ASSERT_TRUE(App::setPreferencesFolder(prefs));
    }
    void TearDown() override {
        delete LibraryWindow::existing();
        delete made.data();
        delete RenameDialog::existing();
        // A computer key can make the main window (its switches) or open the
        // value pop-up; left behind, the main window's one-second timer or the
        // pop-up losing the focus would ask the unit for its preset in
        // whatever test runs then.
        delete ValuePopup::current();
        delete MainWindow::existing();
        processDeletes();
        App::setQuitting(false);
        ProtocolTest::TearDown();
    }

    // The window as the program makes it: made, opened and shown.
    LibraryWindow* open() {
        LibraryWindow* w = LibraryWindow::get();
        QApplication::processEvents();
        return w;
    }

    // The row whose hidden column holds item index n.
    static int rowOfItem(const LibraryWindow* w, int n) {
        for (int r = 0; r < w->LbGrid->rowCount(); ++r)
            if (w->LbGrid->Cell(r, 2) == QString::number(n)) return r;
        return -1;
    }

    static void pressHeading(const LibraryWindow* w, int column) {
        QHeaderView* h = w->LbGrid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, 5));
    }

    // Opens the Rename dialog through `start` and, once it shows, runs act in it.
    static void renameAnd(const std::function<void()>& start, const std::function<void(RenameDialog*)>& act) {
        QTimer::singleShot(0, [act] {
            if (RenameDialog* d = RenameDialog::existing()) act(d);
        });
        start();
    }

    static void saveShot(QWidget* w, const char* file) {
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath(file));
    }
};

}  // namespace librarywindowtest
