// The drum beat window's tests: a clean model with sends recorded, the window
// and the library window gone before and after each test, and every key the
// window hands on recorded instead of reaching the single-key control.
#pragma once
#include "../protocol/Dumps.h"
#include "ActiveWindow.h"
#include "../protocol/ProtocolTest.h"

#include "controls/Pictures.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/ComputerKeys.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

// Every key the window hands on, with whether the window was still shown.
struct KeyLog {
    static std::vector<std::pair<std::string, bool>>& keys() {
        static std::vector<std::pair<std::string, bool>> k;
        return k;
    }
    static void record(const std::string& key) {
        const DrumBeatWindow* w = DrumBeatWindow::existing();
        keys().emplace_back(key, w && w->isVisible());
    }
};

inline QWidget* topWindowOf(const char* className) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits(className)) return w;
    return nullptr;
}

inline void processDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class DrumBeatWindowTest : public ProtocolTest {
protected:
    void SetUp() override {
        ProtocolTest::SetUp();
        Pictures::setSource(nullptr);
        delete DrumBeatWindow::existing();
        delete topWindowOf("LibraryWindow");
        processDeletes();
        KeyLog::keys().clear();
        DrumBeatWindow::keyControl = &KeyLog::record;
    }
    void TearDown() override {
        DrumBeatWindow::keyControl = &ComputerKeys::handleKey;
        delete DrumBeatWindow::existing();
        delete topWindowOf("LibraryWindow");
        processDeletes();
        ProtocolTest::TearDown();
    }

    // The window shown and active, so that its shortcuts act. What its first
    // showing asked the unit for is cleared: the tests look at what follows.
    DrumBeatWindow* shownWindow() {
        DrumBeatWindow* w = DrumBeatWindow::get();
        w->show();
        EXPECT_TRUE(testwindows::activate(w)) << "the drum beat window did not become active";
        sink.sent.clear();
        return w;
    }

    static QString className(const QObject* o) { return QString::fromLatin1(o->metaObject()->className()); }
};

// Where the mouse presses a row of the drum beat list (its name column),
// scrolled into view first.
inline QPoint rowPoint(DrumBeatWindow* w, int row) {
    w->PrGrid->scrollTo(w->PrGrid->model()->index(row, 1));
    return w->PrGrid->visualRect(w->PrGrid->model()->index(row, 1)).center();
}

// A click on a row of the drum beat list; the right button is the
// contextual click.
inline void clickRow(DrumBeatWindow* w, int row, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(w->PrGrid->viewport(), button, {}, rowPoint(w, row));
}

// A drum beat record: recognisable packed data (the tempo tells them apart)
// and a name.
inline DrumBeatRef drumRecord(int tempo, const std::string& name) {
    auto rec = newDrumBeatRecord();
    rec->Data = Packing::pack(dumps::drumBlock(0x03, tempo));
    rec->Name = name;
    return rec;
}
