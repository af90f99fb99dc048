// The main editor window: a document window with a fixed content area on which
// the preset display and every control of the editor sit. Closing it ends the
// program.
#pragma once
#include "core/Views.h"

#include <QMainWindow>

class QPainter;

// It answers the five main-window views (core/Views.h) while it exists.
class LMain : public QMainWindow,
              public StatusView,
              public PresetControlsView,
              public CurrentItemView,
              public PresetListView,
              public DrumTransportView {
    Q_OBJECT
public:
    // The single main window, created (visible) on the first call. While the
    // program quits it is never created again: the call then returns the
    // existing window or nullptr.
    static LMain* get();
    ~LMain() override;

    static constexpr int kContentWidth = 887;
    static constexpr int kContentHeight = 569;
    static QColor backgroundColour();

    // The content area: parent of the window's controls.
    QWidget* content() const { return content_; }

    // Paints the content area's background.
    void Event_Paint(QPainter& g);
    // The window's close: asks the program to quit (App::quitProgram).
    void Event_Close();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    LMain();
    QWidget* content_ = nullptr;
    MainWindowViews views_{*this};
};
