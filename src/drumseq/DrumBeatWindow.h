// The drum beat window "Drum Beat": the current drum beat's 32 steps of kick,
// snare, hats and percussion on four lanes of step lights, each voice's name,
// sample, level digit and level thumb at the left, the running step pointer
// over the lanes, and the list of the user or factory drum beats at the right.
//
// One window for the whole run: the accessor builds it hidden on the first
// call, and closing it (close box, Escape, File > Close) only hides it, with
// everything it shows kept, until the program quits.
//
// The window's handlers sit in files by subject: DrumBeatWindow.cpp (building, opening,
// closing, keys, menu bar), DrumBeatWindow_Steps.cpp (lanes, thumbs, sample pop-up,
// and what the drum beat model shows through DrumBeatView),
// DrumBeatWindow_List.cpp (drum beat list, bank buttons, Write, Pointer) and
// DrumBeatWindow_Activation.cpp (activation).
#pragma once
#include "controls/ListBox.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeatView.h"
#include "drumseq/DrumBeatWindowControls.h"
#include "editor/MainCommands.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QMenu;
class QPainter;
class QPushButton;
class StepPointer;
class DrumBeatMenuBar;

class DrumBeatWindow : public QMainWindow, public DrumBeatView {
    Q_OBJECT
public:
    // The single drum beat window, built hidden on the first call (its
    // opening runs then). While the program quits none is built: the call
    // then returns the existing window or nullptr.
    static DrumBeatWindow* get();
    // The window when it exists, without building it.
    static DrumBeatWindow* existing();
    ~DrumBeatWindow() override;

    static constexpr int kContentWidth = 992;
    static constexpr int kContentHeight = 204;

    // The content area below the menu bar: the parent of every control, and
    // the frame of the window coordinates the handlers use.
    QWidget* content() const { return content_; }

    // The control of a name and Index (0 for a control that is no array
    // member), or nullptr.
    QObject* control(const QString& name, int index = 0) const;

    // Where the window hands every key (ComputerKeys::handleKey; tests put a
    // recorder here).
    static void (*keyControl)(const std::string& key);

    // ---- Window properties ----
    bool SliderOn = false;    // a level thumb is being dragged
    int32_t SliderIndex = 0;  // the thumb under the drag (4 to 7)
    int32_t lastSentLevel = 0;  // the level the drag sent last (at the press: the voice's own)
    int32_t sampleMenuValue = 0;  // the drum beat value (4 to 7) of the voice whose sample pop-up was opened last
    int32_t popupRow = 0;      // list row of the last contextual click
    Bank popupBank = Bank::User;  // its bank (always the user bank)
    bool filterPointerWasOn = false;   // the filter window's pointer switch while this one is active
    // The step geometry the opening lays out, in lane coordinates: the left
    // of each step's column (0 to 31) and the top of each row of step lights
    // (0 the top one to 3); a press on a lane finds its step and level by them.
    const std::array<int32_t, 32>& stepColumnX() const { return stepColumnX_; }
    const std::array<int32_t, 4>& levelRowY() const { return levelRowY_; }

    // ---- Controls; an array is indexed by its members' Index ----
    std::array<DrumBeatWindowControls::CnT*, 4> CnT{};       // the lanes of the step grid: 0 kick, 1 snare, 2 hats, 3 percussion
    // The panel of the four voices over the lanes and the voice names: it draws the step lights (one
    // per voice and step), and the level digits, sample names and level thumbs that lie above it.
    DrumBeatWindowControls::BeatPanel* BeatPanel = nullptr;
    // The voice names "Kick" (1), "Snare" (4), "Hats" (5), "Percussion" (6).
    std::array<DrumBeatWindowControls::ParGrp*, 7> ParGrp{};
    // 4 to 7 the voices' level digits; 14 to 17 their sample names, a click on one opens the sample pop-up.
    std::array<DrumBeatWindowControls::ParV*, 18> ParV{};
    // Fixed captions: 0 "BAR 1", 1 "BAR 2", 27 "Drum Sequence Banks", 37 "Pointer".
    std::array<DrumBeatWindowControls::ParL*, 38> ParL{};
    std::array<DrumBeatWindowControls::StepNo*, 2> StepNo{};  // the step numbers above bar 1 (0) and bar 2 (1)
    std::array<DrumBeatWindowControls::ParSVT*, 8> ParSVT{};  // the voices' level thumbs (4 to 7), dragged with the mouse
    std::array<DrumBeatWindowControls::BevelB*, 3> BevelB{};  // the bank buttons: 0 "User", 1 "Factory", 2 "Library"
    ListBox* PrGrid = nullptr;                      // the list of the user or factory drum beats
    // The user drum beat list's pop-up: copy, paste + write, send to the buffer.
    QMenu* PopBankMenu = nullptr;
    QPushButton* PushButton1 = nullptr;  // "Write": fetches the unit's edit-buffer drum beat into the Write dialog
    // The bar brackets, black lines 1 pixel wide; bar 1 spans steps 0 to 15, bar 2 steps 16 to 31.
    DrumBeatWindowControls::Line* Line1 = nullptr;  // the top of bar 1, left of "BAR 1"
    DrumBeatWindowControls::Line* Line2 = nullptr;  // the left end of bar 1
    DrumBeatWindowControls::Line* Line3 = nullptr;  // the top of bar 1, right of "BAR 1"
    DrumBeatWindowControls::Line* Line4 = nullptr;  // the top of bar 2, left of "BAR 2"
    DrumBeatWindowControls::Line* Line5 = nullptr;  // the right end of bar 2
    DrumBeatWindowControls::Line* Line6 = nullptr;  // the right end of bar 1
    DrumBeatWindowControls::Line* Line7 = nullptr;  // the left end of bar 2
    DrumBeatWindowControls::Line* Line8 = nullptr;  // the top of bar 2, right of "BAR 2"
    QMenu* PopSam = nullptr;              // the sample pop-up of a voice: samples 1 to 9
    StepPointer* RunnerS = nullptr;       // the running step pointer above the lanes
    QCheckBox* CheckBox1 = nullptr;       // the box of the "Pointer" caption: the running pointer on or off

    // ---- Building ----
    void Layout();
    void createControls();

    // ---- Lanes, step lights, thumbs and samples (DrumBeatWindow_Steps.cpp) ----
    void CnT_Open(int32_t index);
    bool CnT_MouseDown(int32_t index, int32_t x, int32_t y);
    bool ParV_MouseDown(int32_t index, int32_t x, int32_t y);
    void PopSam_Action(std::optional<int32_t> sample);
    bool Event_MouseDown(int32_t x, int32_t y);
    void Event_MouseDrag(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    void toggleStep(int32_t voice, int32_t x, int32_t y);
    // Gives thumb i (4 to 7) a picture (released or held).
    void showThumbPicture(int32_t i, std::shared_ptr<QImage> picture);

    // ---- What the drum beat model and the unit protocol show (DrumBeatView) ----
    void showLevel(int32_t i, int32_t level) override;
    void setParVText(int32_t i, const std::string& text) override;
    int32_t CnTTop(int32_t voice) const override;
    int32_t levelRowTop(int32_t row) const override;
    void setLight(int32_t voice, int32_t step, bool visible, int32_t top) override;
    void showListedName(int32_t row, const std::string& name) override;
    void enableEditPaste() override;

    // ---- Drum beat list, bank buttons, Write, Pointer (DrumBeatWindow_List.cpp) ----
    bool PrGrid_CellClick(int32_t row, int32_t column, int32_t x, int32_t y);
    bool PrGrid_CellTextPaint(QPainter& g, int32_t row, int32_t column, int32_t x, int32_t y);
    bool PrGrid_CellBackgroundPaint(QPainter& g, int32_t row, int32_t column);
    void PrGrid_Change();
    void PrGrid_DoubleClick();
    void PopBankMenu_Action(std::optional<MainCommands::BankItemCommand> command);
    void PushButton1_Action();
    void BevelB_Action(int32_t index);
    void CheckBox1_Action();
    // Fills the list with the bank; a value of no bank does nothing.
    void showBank(Bank bank);
    void selectDrumBeatOfRow(int32_t row);

    // ---- Window events ----
    void Event_Open();
    // True keeps the window: while the program runs, closing only hides it.
    bool Event_CancelClose(bool quitting);
    void Event_Close();
    // Every key goes to the single-key control first; Escape then hides the
    // window. Never takes the key (false).
    bool Event_KeyDown(const std::string& key);
    void Event_Activate();    // DrumBeatWindow_Activation.cpp
    void Event_Deactivate();  // DrumBeatWindow_Activation.cpp
    // The window's first showing in the run: unless a drum beat has come from
    // the unit, asks the unit for its edit-buffer drum beat.
    void Event_FirstShow();

    // ---- Menu bar ----
    // The item of a name from the window's bar (submenus included), or nullptr.
    QAction* menuItem(const QString& name) const;
    QAction* FileMenu() const { return menuItem("FileMenu"); }
    QAction* FileLoadUserData() const { return menuItem("FileLoadUserData"); }
    QAction* FileSaveUserDataAs() const { return menuItem("FileSaveUserDataAs"); }
    QAction* UntitledMenu2() const { return menuItem("UntitledMenu2"); }
    QAction* FileLibrary() const { return menuItem("FileLibrary"); }
    QAction* FileDrumBeatTemplates() const { return menuItem("FileDrumBeatTemplates"); }
    QAction* UntitledMenu1() const { return menuItem("UntitledMenu1"); }
    QAction* FileClose() const { return menuItem("FileClose"); }
    QAction* EditMenu() const { return menuItem("EditMenu"); }
    QAction* EditCopy() const { return menuItem("EditCopy"); }
    QAction* EditPaste() const { return menuItem("EditPaste"); }
    QAction* UntitledMenu0() const { return menuItem("UntitledMenu0"); }
    QAction* EditWrite() const { return menuItem("EditWrite"); }
    QAction* MidiMenu() const { return menuItem("MidiMenu"); }
    QAction* MidiMidiSetup() const { return menuItem("MidiMidiSetup"); }
    QAction* MidiTransmitUserDrumSequenceData() const { return menuItem("MidiTransmitUserDrumSequenceData"); }
    QAction* MidiReceiveUserData() const { return menuItem("MidiReceiveUserData"); }
    QAction* FunctionsMenu() const { return menuItem("FunctionsMenu"); }
    QAction* FunctionsReset() const { return menuItem("FunctionsReset"); }
    QAction* ResetAllSteps() const { return menuItem("ResetAllSteps"); }
    QAction* ResetKick() const { return menuItem("ResetKick"); }
    QAction* ResetSnare() const { return menuItem("ResetSnare"); }
    QAction* ResetHats() const { return menuItem("ResetHats"); }
    QAction* ResetPerc() const { return menuItem("ResetPerc"); }
    QAction* FunctionsExpert() const { return menuItem("FunctionsExpert"); }
    QAction* SongArrangerMenu() const { return menuItem("SongArrangerMenu"); }

    // Binds each item that has a handler to the method ItemName_Action.
    void AddMenuHandlers();

    // The item handlers; each returns false (the command is not consumed).
    bool FileLoadUserData_Action();
    bool FileSaveUserDataAs_Action();
    bool FileLibrary_Action();
    bool FileDrumBeatTemplates_Action();
    bool FileClose_Action();
    bool EditCopy_Action();
    bool EditPaste_Action();
    bool EditWrite_Action();
    bool MidiMidiSetup_Action();
    bool MidiTransmitUserDrumSequenceData_Action();
    bool MidiReceiveUserData_Action();
    bool ResetAllSteps_Action();
    bool ResetKick_Action();
    bool ResetSnare_Action();
    bool ResetHats_Action();
    bool ResetPerc_Action();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DrumBeatWindow();
    // The controls' openings, then the window's own (run once by the accessor).
    void open();
    // The widget that key presses reach first: the focus widget, else the window.
    QObject* keyReceiver();

    QWidget* content_ = nullptr;
    DrumBeatMenuBar* bar_ = nullptr;  // the window's menu bar
    bool shownBefore_ = false;        // the window has been shown in this run
    std::array<int32_t, 32> stepColumnX_{};  // stepColumnX()
    std::array<int32_t, 4> levelRowY_{};     // levelRowY()
    // Registered as the DrumBeatView from its building to its end.
    ScopedView<DrumBeatView> asView_{*this};
};
