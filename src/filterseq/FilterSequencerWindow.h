// The filter sequencer window "Filter Sequencer": the bar editor SFC for the
// 32 filter steps of the current preset, the 32 envelope-trigger lights Gen,
// the rotate slider (track Rectangle1, knob RHSV) and the offset slider
// (track Rectangle2, knob RVSV), the "Edit" label with its pop-up, the running
// step pointer Runner1 with its "Pointer" box, captions, step numbers and the
// frames of the two bars.
//
// One window at a time: the accessor builds it hidden on the first call and
// hands out the same one until it closes. "Close" only hides it; its close
// box and Escape close it (the instance goes, its pointer no longer driven),
// and the next call builds a fresh one in its start state.
//
// While this window is in front the drum beat window's pointer stands still,
// and the other way round (Event_Activate here, drumseq/DrumBeatWindow_Activation.cpp).
//
// The bars show the current preset's steps: they are loaded when the window
// is built and shown, and follow every step stored while the window exists
// (its own tools, paste, templates, a received preset), through the view
// FilterStepsView that the window registers. The sliders start from what the
// bars show.
//
// The handlers sit in files by subject: FilterSequencerWindow.cpp (building, opening,
// closing, keys, activation, the button, the box and the knobs' cursors) and
// FilterSequencerWindow_Steps.cpp (the lights, sliders, pop-up and the bar editor's events).
#pragma once
#include "core/Clipboards.h"
#include "core/TemplateStore.h"
#include "core/Views.h"
#include "core/WindowControls.h"
#include "editor/MainCommands.h"
#include "filterseq/FilterSequencerControls.h"

#include <QColor>
#include <QMainWindow>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class LineShape;
class MainMenuBar;
class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class RectShape;
class StepPointer;
class FilterBarEditor;
class StaticText;

class FilterSequencerWindow : public QMainWindow, public FilterStepsView {
    Q_OBJECT
public:
    // The single filter sequencer window, built hidden on the first call (its
    // opening runs then), and again at the first call after it closed. While
    // the program quits none is built: the call then returns the existing
    // window or nullptr.
    static FilterSequencerWindow* get();
    // The window when it exists, without building it.
    static FilterSequencerWindow* existing();
    ~FilterSequencerWindow() override;

    static constexpr int kContentWidth = 760;
    static constexpr int kContentHeight = 178;

    // The content area below the menu bar: the parent of every control, and
    // the frame of the window coordinates the handlers use.
    QWidget* content() const { return content_; }

    // Where the window hands every key but Escape (ComputerKeys::handleKey;
    // tests put a recorder here).
    static void (*keyControl)(const std::string& key);

    // ---- Window properties ----
    int32_t rotateStep = 0;                // rotate slider position, a step 0 to 31
    std::array<int32_t, 32> levelsAtRotatePress{};    // bar levels saved when a knob is pressed
    int32_t offsetLevel = 0;                // offset slider position, 0 to 99
    int32_t offsetAtPress = 0;                 // offset position when its knob was pressed
    int32_t lastSliderPosition = 0;                     // position last applied by either slider
    // The group the "Edit" pop-up was built for.
    TemplateKind popupGroup = TemplateKind::FilterSteps;
    bool drumPointerWasOn = false;               // the drum window's pointer switch while this one is in front
    // The window's own background colour, and whether it is used (the
    // opening switches it off: the window then shows its surface).
    QColor BackColor{0x00, 0x00, 0x40};
    bool HasBackColor = true;

    // ---- Controls, in creation order; an array is indexed by Index ----
    // Fixed captions: 0 "BAR 1", 1 "BAR 2", 2 "Level", 3 "Envelope Generator->", 37 "Pointer".
    ControlArray<FilterSequencerControls::ParL> ParL;
    ControlArray<FilterSequencerControls::BarLab> BarLab;  // the "Edit" label (0) that opens the pop-up
    ControlArray<FilterSequencerControls::ParGrp> ParGrp;  // the window's heading (0)
    // The envelope-trigger lights, one per step (0 to 31); a click turns the step's trigger over.
    ControlArray<FilterSequencerControls::Gen> Gen;
    ControlArray<FilterSequencerControls::StepNo> StepNo;  // the step numbers above bar 1 (0) and bar 2 (1)
    RectShape* Rectangle1 = nullptr;              // the rotate slider's track, below the bars
    RectShape* RHSV = nullptr;                    // the rotate slider's knob
    RectShape* Rectangle2 = nullptr;              // the offset slider's track, right of the bars
    RectShape* RVSV = nullptr;                    // the offset slider's knob
    // The pop-up of the "Edit" label: the group's copy, paste and templates, and the bar editor's modes.
    QMenu* PopMenuPar = nullptr;
    QPushButton* PushButton1 = nullptr;  // "Close": hides the window
    // The frames of the two bars, 1 pixel cyan lines; bar 1 spans steps 0 to 15, bar 2 steps 16 to 31.
    LineShape* Line6 = nullptr;      // the right edge of bar 1
    LineShape* Line8 = nullptr;      // the top of bar 2, right of "BAR 2"
    LineShape* Line9 = nullptr;      // the left edge of bar 2
    LineShape* Line10 = nullptr;     // the top of bar 2, left of "BAR 2"
    LineShape* Line11 = nullptr;     // the right edge of bar 2
    LineShape* Line12 = nullptr;     // the left edge of bar 1
    LineShape* Line13 = nullptr;     // the top of bar 1, left of "BAR 1"
    LineShape* Line14 = nullptr;     // the top of bar 1, right of "BAR 1"
    LineShape* Line15 = nullptr;     // the bottom of bar 1
    LineShape* Line16 = nullptr;     // the bottom of bar 2
    FilterBarEditor* SFC = nullptr;      // the bar editor of the 32 filter step levels
    LineShape* LineM = nullptr;      // the line tool's line while it is drawn; hidden otherwise
    StaticText* StatV = nullptr;     // the line tool's level read-out ("low : high" while drawing); hidden otherwise
    StepPointer* Runner1 = nullptr;     // the running step pointer above the bars
    QCheckBox* CheckBox1 = nullptr;  // the box of the "Pointer" caption: the running pointer on or off

    // ---- Building ----
    void Layout();
    void createControls();

    // ---- Lights, sliders, pop-up (FilterSequencerWindow_Steps.cpp) ----
    void BarLab_MouseExit(int32_t index);
    void BarLab_MouseEnter(int32_t index);
    bool BarLab_MouseDown(int32_t index, int32_t x, int32_t y);
    bool Gen_MouseDown(int32_t index, int32_t x, int32_t y);
    void Rectangle1_MouseDrag(int32_t x, int32_t y);
    bool Rectangle1_MouseDown(int32_t x, int32_t y);
    void RHSV_Open();
    void Rectangle2_MouseDrag(int32_t x, int32_t y);
    bool Rectangle2_MouseDown(int32_t x, int32_t y);
    void RVSV_Open();
    void PopMenuPar_Action(std::optional<MainCommands::GroupCommand> command);
    // Hides the window; it stays, with its state.
    void PushButton1_Action();

    // ---- The bar editor's events (FilterSequencerWindow_Steps.cpp) ----
    void SFC_ValueChanged(int32_t bar);
    void SFC_Paint();
    void SFC_LineDRAG(int32_t bar, int32_t value);
    void SFC_LineCancel();
    void SFC_LineOFF(int32_t bar, int32_t value);
    void SFC_LineON(int32_t bar, int32_t value);
    void SFC_LinePOINT(int32_t bar, int32_t value);
    void SFC_MouseExit();

    // Runner1's switch := the box's value.
    void CheckBox1_Action();

    // ---- Menu bar ----
    // The window's own main menu bar (MainMenuBar): the main window's menus,
    // items and shortcuts. No item has a handler here, so while this window
    // is in front choosing one does nothing, except File > "Quit", which
    // quits the program.
    MainMenuBar* mainMenuBar() const { return bar_; }
    // The item of a name from the bar (submenus included), or nullptr.
    QAction* menuItem(const QString& name) const;
    // Binds no item handler; only the quit item reaches the program's quit.
    void AddMenuHandlers();

    // ---- Window events ----
    void Event_Open();
    // Escape closes the window; every other key goes to the single-key
    // control. Never takes the key (false).
    bool Event_KeyDown(const std::string& key);
    void Event_Activate();
    void Event_Deactivate();
    void Event_Close();

    // ---- Step commands (FilterSequencerWindow_Steps.cpp) ----
    // Fills the pop-up with the parameter-group rows of a kind (a parameter
    // group, Clipboards::isParameterGroup; any other does nothing).
    void ParGrp_Click(TemplateKind kind);
    // Stores a level into a step, keeping the step's flag, and sends it.
    void storeStepLevel(int32_t step, int32_t level);

    // The bar of a step shows the level of what the step now holds.
    void stepStored(int32_t step, int32_t value) override;
    // Every bar from the preset's steps.
    void loadSteps();

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    FilterSequencerWindow();
    // The controls' openings, then the window's own (run once by the accessor).
    void open();
    // The widget that key presses reach first: the focus widget, else the window.
    QObject* keyReceiver();
    // Runs the deactivation when the window was in front (it is hidden or
    // closed, or another window came to the front).
    void leaveFront();

    QWidget* content_ = nullptr;
    MainMenuBar* bar_ = nullptr;  // the window's menu bar, the main window's menus (mainMenuBar)
    bool inFront_ = false;  // Event_Activate ran and Event_Deactivate not since
    // Whatever stores a step reaches the bars while the window exists.
    ScopedView<FilterStepsView> stepsView_{*this};
};
