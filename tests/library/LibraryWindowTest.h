// Shared by the library window's tests: the window made, opened and shown as
// the program does it, a recording main window, fake file dialogs, sends
// recorded, and helpers to fill categories and select rows.
#pragma once
#include "../controls/ControlsTest.h"
#include "../core/CoreTestSupport.h"
#include "../protocol/Dumps.h"

#include "controls/EditField.h"
#include "controls/KCRenEdit.h"
#include "controls/ListBox.h"
#include "controls/PictureCanvas.h"
#include "controls/PopupArrow.h"
#include "core/A____A.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/Vorn_Lib_Module.h"
#include "core/WindowControls.h"
#include "editor/Menus_Module.h"
#include "editor/Vorn_FunctionsQt.h"
#include "library/Lbank.h"
#include "library/LbankControls.h"
#include "protocol/RenameX.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"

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

namespace lbanktest {

using Vorn_Lib_Module::LIB_SIZE;
using Vorn_Lib_Module::VORN_LIB;

inline void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// A library item as the unit would send it: a preset block named by its codes.
inline ProgRef libPreset(int seed, const std::string& name) {
    auto p = newProg();
    p->Data = VORN_Code_Module::PackVorn(dumps::presetBlock(seed));
    p->Name = name;
    return p;
}

// Files n presets behind what category cat holds, named by `name(i)`.
inline void fillCat(int cat, int n, const std::function<std::string(int)>& name = {}) {
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(Vorn_Lib_Module::AddPresetToLibLg(libPreset(i, name ? name(i) : "P" + std::to_string(i)), cat));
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
struct KeyedLbank : Lbank {
    std::vector<std::string> keys;
    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return Lbank::Event_KeyDown(key);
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
        keysOff.push_back(Vorn_Functions::KeyDis);
        return FakeDialogs::askOpen(t, f, e);
    }
    std::optional<std::string> askSave(const std::string& t, const std::string& f, const std::string& e) override {
        keysOff.push_back(Vorn_Functions::KeyDis);
        return FakeDialogs::askSave(t, f, e);
    }
};

class LbankTest : public ProtoTest {
protected:
    coretest::RecordingView main;
    ScopedView<StatusView, PresetListView> mainReg{main};
    std::string prefs;
    QPointer<Lbank> made;

    void SetUp() override {
        ProtoTest::SetUp();
        ctest::loadSkin();
        delete Lbank::existing();
        processDeletes();
        prefs = coretest::scratch();
        App::Pref_Path = prefs;
    }
    void TearDown() override {
        delete Lbank::existing();
        delete made.data();
        delete RenameX::existing();
        processDeletes();
        App::setQuitting(false);
        ProtoTest::TearDown();
    }

    // The window as the program makes it: made, opened and shown.
    Lbank* open() {
        Lbank* w = Lbank::get();
        QApplication::processEvents();
        return w;
    }

    // The row whose hidden column holds item index n.
    static int rowOfItem(const Lbank* w, int n) {
        for (int r = 0; r < w->LbGrid->rowCount(); ++r)
            if (w->LbGrid->Cell(r, 2) == QString::number(n)) return r;
        return -1;
    }

    static void pressHeading(const Lbank* w, int column) {
        QHeaderView* h = w->LbGrid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, 5));
    }

    // Opens the Rename dialog through `start` and, once it shows, runs act in it.
    static void renameAnd(const std::function<void()>& start, const std::function<void(RenameX*)>& act) {
        QTimer::singleShot(0, [act] {
            if (RenameX* d = RenameX::existing()) act(d);
        });
        start();
    }

    static void saveShot(QWidget* w, const char* file) {
        const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP");
        if (!dir.isEmpty() && QDir().mkpath(dir)) w->grab().save(QDir(dir).filePath(file));
    }
};

}  // namespace lbanktest
