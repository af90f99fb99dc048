// The main editor window: a document window with a fixed content area on which
// the preset display and every control of the editor sit. Closing it ends the
// program.
//
// Its controls are made once, from one layout table, when the window is made
// (MainWindow.cpp); each carries its name and member number (core/WindowControls.h)
// and is also held here as a member of its name (an array as ParC[i]). The
// events of each control reach the handlers below, named control_event; an
// array's handler receives the member number of the control that raised the
// event. The handlers live by role in MainWindow.cpp (window events, timers),
// MainWindow_Edit.cpp (parameter editing, preset list and bank views),
// MainWindow_Commands.cpp (command buttons, group pop-ups, drum transport) and
// MainWindow_Menu.cpp (menu items).
#pragma once
#include "core/Clipboards.h"
#include "core/TemplateStore.h"
#include "core/Views.h"
#include "core/WindowControls.h"
#include "editor/MainCommands.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class RoundButton;
class ListBox;
class CategorySelector;
class Parameter;
class GlobalParameter;
class EffectSwitch;
class PictureCanvas;
class QAction;
class QCheckBox;
class QMenu;
class QPainter;
class QPushButton;
class QTimer;
class StaticText;

// It answers the five main-window views (core/Views.h) while it exists.
class MainWindow : public QMainWindow,
              public StatusView,
              public PresetControlsView,
              public CurrentItemView,
              public PresetListView,
              public DrumTransportView {
    Q_OBJECT
public:
    // The single main window. The first call makes it (Layout, createControls),
    // runs Event_Open and shows it before it returns. While the program quits
    // it is never made again: the call then returns the existing window or
    // nullptr.
    static MainWindow* get();
    // The window when the accessor has made it, without making it.
    static MainWindow* existing();
    ~MainWindow() override;

    static constexpr int kContentWidth = 887;
    static constexpr int kContentHeight = 569;
    static QColor backgroundColour();

    // The content area: parent of the window's controls.
    QWidget* content() const { return content_; }

    // ---- The window's own state ----
    int32_t activeControl = 0;   // the control the arrow keys step (ParC i, 100 + ParM i, 0 none)
    Bank popupBank = Bank::User;  // bank and row of the last contextual click in the preset list
    int32_t popupRow = 0;
    int32_t lastSentValue = 0;  // the value the last knob change sent
    TemplateKind popupGroup = TemplateKind::Effect;  // the group the group pop-up was built for

    // ---- Controls (placed, in their layout's creation order) ----
    // BarLab: the "Edit" labels that open a group's pop-up: 5 drum beat (shows the drum beat window instead),
    //   8 effect, 9 amp, 10 delay, 11 reverb.
    // CurDName: the current drum beat's name, two hidden copies (0, 1); a click shows the drum beat window.
    // CurDNo: the current drum beat's number ("U-00"), two hidden copies (0, 1); a click shows the drum beat window.
    // ParL: fixed captions: 26 "Preset Banks", 201 "To Delay", 31 "To Input", 32 "To Reverb".
    // Label2: the program's notice line at the bottom left (member 0).
    // DesC: the group headings: 0 "Amp", 1 "FX", 2 "Delay", 3 "Preset", 4 "Compressor", 5 "Reverb", 6 "Drumbeat",
    //   7 "Global Settings".
    // LabC: the knob captions: one knob's (0, 1, 5) or a row of captions centred over several knobs (2, 3, 6, 7).
    // LabFX: the effect knobs' captions (5, 6, 7), following the effect type.
    ControlArray<StaticText> BarLab, CurDName, CurDNo, ParL, Label2, DesC, LabC, LabFX;
    // ParLedQ: the drum send LEDs: 0 "To Delay", 1 "To Input", 2 "To Reverb".
    // SeqBut: the drum sequencer's picture buttons: 0 Start, 1 Pause, 2 Continue.
    ControlArray<PictureCanvas> ParLedQ, SeqBut;
    // ParC: the preset parameter controls (knobs and value texts); member number = preset parameter.
    // ParM: the global setting controls (knobs, value texts, switches); member number = global setting.
    // ParFX: the effect blocks' LED on/off switches: 0 Amp, 1 FX, 2 Delay, 3 Reverb.
    ControlArray<Parameter> ParC;
    ControlArray<GlobalParameter> ParM;
    ControlArray<EffectSwitch> ParFX;
    // The round command buttons: 0 "Write", 1 "Get Global", 2 "Get Preset", 3 "Sensing", 4 "Send Preset",
    // 5 "Full Screen".
    ControlArray<RoundButton> ButtonCM;
    ControlArray<QPushButton> PushB;   // the preset list's bank buttons: 0 "User", 1 "Factory", 2 "Library"
    StaticText* StatB = nullptr;       // a second status text, hidden and unused
    StaticText* CurPName = nullptr;    // the current preset's name; a click opens the Rename dialog
    StaticText* CurPNo = nullptr;      // the current preset's number ("U-00", "F-00")
    StaticText* Stat = nullptr;        // the status line
    StaticText* UseLoadCap = nullptr;  // the caption "Use Loaded Presets" of UseLoad; a click toggles the box
    StaticText* StatKC = nullptr;      // "Kuvo Cube NOT connected", shown while no unit was found
    ListBox* PrGrid = nullptr;         // the preset list: the user or factory bank, or a library category
    // A one-column list placed out of sight that takes the arrow keys for the knob under the mouse.
    ListBox* ArrowK = nullptr;
    QCheckBox* UseLoad = nullptr;            // the "Use Loaded Presets" box: a chosen row sends its stored preset
    CategorySelector* CatText = nullptr;             // the library category selector over the preset list
    PictureCanvas* ChangeTrans11 = nullptr;  // the window-transparency button (top left)
    // Contextual menus, built each time one is shown.
    QMenu* PopMenuPar = nullptr;   // the group pop-up of the "Edit" labels (copy, paste, templates)
    QMenu* PopMenuBank = nullptr;  // the user bank's pop-up of the preset list (copy, paste + write, send)
    QMenu* CatMenu = nullptr;      // the category menu of CatText
    // Timers (modes: WindowControls::setMode).
    QTimer* ReqTimer = nullptr;   // 150 ms, off: the edit buffer after a preset selection
    QTimer* ReqTimer1 = nullptr;  // 1000 ms, once from creation; repeating while "Sensing" is latched
    QTimer* TimerReqD = nullptr;  // 200 ms, off: the edit buffer after an effect-type change

    // ---- Window events ----
    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Paint(QPainter& g);
    // The typed key goes to the single-key control; never reported handled.
    virtual bool Event_KeyDown(const std::string& key);
    // Asks the program to quit (App::quitProgram).
    void Event_Close();

    // ---- Timers ----
    void ReqTimer_Action();
    void ReqTimer1_Action();
    void TimerReqD_Action();

    // ---- Parameter editing ----
    void ParC_Paint(int index);
    void ParC_ShowMenu(int index);
    void ParC_ValueChanged(int index);
    void ParC_MouseEnter(int index);
    void ParM_Paint(int index);
    void ParM_ValueChanged(int index);
    void ParM_ShowMenu(int index);
    void ParM_MouseEnter(int index);
    void ParFX_ValueChanged(int index);
    void ParFX_Paint(int index);
    bool ParLedQ_MouseDown(int index, int x, int y);
    void ParLedQ_MouseUp(int index, int x, int y);
    void ArrowK_Change();
    bool ChangeTrans11_MouseDown(int x, int y);

    // ---- Preset list and bank views ----
    bool PrGrid_CellClick(int row, int column, int x, int y);
    bool PrGrid_HeaderPressed(int column);
    bool PrGrid_CellTextPaint(QPainter& g, int row, int column, int x, int y);
    bool PrGrid_CellBackgroundPaint(QPainter& g, int row, int column);
    void PrGrid_Change();
    void PrGrid_DoubleClick();
    void PrGrid_MouseEnter();
    void PopMenuBank_Action(std::optional<MainCommands::BankItemCommand> command);
    bool UseLoadCap_MouseDown(int x, int y);
    void CatText_ShowMenu();
    void CatText_ValueChanged();
    void CatMenu_Action(std::optional<int32_t> category);
    void PushB_Action(int index);
    void showBank(Bank bank) override;
    void makePresetCurrent(int index);

    // ---- Commands and drum transport ----
    bool BarLab_MouseDown(int index, int x, int y);
    void BarLab_MouseUp(int index, int x, int y);
    void BarLab_MouseEnter(int index);
    void BarLab_MouseExit(int index);
    bool CurDName_MouseDown(int index, int x, int y);
    bool CurDNo_MouseDown(int index, int x, int y);
    bool CurPName_MouseDown(int x, int y);
    void PopMenuPar_Action(std::optional<MainCommands::GroupCommand> command);
    void ButtonCM_Click(int index);
    void ButtonCM_OnReset(int index);
    bool SeqBut_MouseDown(int index, int x, int y);
    void SeqBut_MouseUp(int index, int x, int y);
    void ParGrp_Click(TemplateKind kind);
    // The Write command of the "Write" button and Edit > Write: a pending
    // preset write, then the edit-buffer request; without a unit the current
    // values are sent as well, whose local echo opens the Write dialog at once.
    static void WriteCommand();

    // ---- Menu items (each returns false) ----
    bool FileLoadUserData_Action();
    bool FileSaveUserDataAs_Action();
    bool FilePreloadFactoryUserPresets_Action();
    bool LibraryLibrary_Action();
    bool FilePreferences_Action();
    bool FileQuit_Action();
    bool EditCopyPreset_Action();
    bool EditPastePreset_Action();
    bool EditWrite_Action();
    bool EditFilterSequence_Action();
    bool EditDrumBeat_Action();
    bool MidiMidiSetup_Action();
    bool MidiReceiveUserData_Action();
    bool TransmitUserPresetData_Action();
    bool MidiReceiveFactoryData_Action();
    bool MidiReceiveCurrentPreset_Action();
    bool MidiTransmitCurrentData_Action();
    bool MidiCntSetup_Action();
    bool TemplatesAMP_Action();
    bool TemplatesFX_Action();
    bool TemplatesDelay_Action();
    bool TemplatesReverb_Action();
    bool KeysComputerKeysOn_Action();
    bool KeysAmpModulation_Action();
    bool KeysAmpOnOff_Action();
    bool KeysFXType_Action();
    bool KeysFXOnOff_Action();
    bool KeysDelayOnOff_Action();
    bool KeysReverbOnOff_Action();
    bool KeysSeqOnOff_Action();
    bool KeysToDelay_Action();
    bool KeysToInput_Action();
    bool KeysToReverb_Action();
    bool EditorWebPage_Action();
    bool HelpOnlineHelp_Action();
    bool AppleAbout_Action();

    // ---- The menu bar (MainMenuBar) ----
    // The item of a name from the window's bar, or nullptr.
    QAction* menuItem(const QString& name) const;
    QAction* FileMenu() const { return menuItem("FileMenu"); }
    QAction* FileLoadUserData() const { return menuItem("FileLoadUserData"); }
    QAction* FileSaveUserDataAs() const { return menuItem("FileSaveUserDataAs"); }
    QAction* UntitledMenu3() const { return menuItem("UntitledMenu3"); }
    QAction* FilePreloadFactoryUserPresets() const { return menuItem("FilePreloadFactoryUserPresets"); }
    QAction* UntitledSeparator4() const { return menuItem("UntitledSeparator4"); }
    QAction* LibraryLibrary() const { return menuItem("LibraryLibrary"); }
    QAction* UntitledMenu2() const { return menuItem("UntitledMenu2"); }
    QAction* FilePreferences() const { return menuItem("FilePreferences"); }
    QAction* UntitledSeparator5() const { return menuItem("UntitledSeparator5"); }
    QAction* FileQuit() const { return menuItem("FileQuit"); }
    QAction* EditMenu() const { return menuItem("EditMenu"); }
    QAction* EditCopyPreset() const { return menuItem("EditCopyPreset"); }
    QAction* EditPastePreset() const { return menuItem("EditPastePreset"); }
    QAction* UntitledMenu1() const { return menuItem("UntitledMenu1"); }
    QAction* EditWrite() const { return menuItem("EditWrite"); }
    QAction* UntitledSeparator3() const { return menuItem("UntitledSeparator3"); }
    QAction* EditFilterSequence() const { return menuItem("EditFilterSequence"); }
    QAction* EditDrumBeat() const { return menuItem("EditDrumBeat"); }
    QAction* MidiMenu() const { return menuItem("MidiMenu"); }
    QAction* MidiMidiSetup() const { return menuItem("MidiMidiSetup"); }
    QAction* MidiReceiveUserData() const { return menuItem("MidiReceiveUserData"); }
    QAction* TransmitUserPresetData() const { return menuItem("TransmitUserPresetData"); }
    QAction* MidiReceiveFactoryData() const { return menuItem("MidiReceiveFactoryData"); }
    QAction* UntitledMenu0() const { return menuItem("UntitledMenu0"); }
    QAction* MidiReceiveCurrentPreset() const { return menuItem("MidiReceiveCurrentPreset"); }
    QAction* MidiTransmitCurrentData() const { return menuItem("MidiTransmitCurrentData"); }
    QAction* UntitledSeparator() const { return menuItem("UntitledSeparator"); }
    QAction* MidiCntSetup() const { return menuItem("MidiCntSetup"); }
    QAction* TemplatesMenu() const { return menuItem("TemplatesMenu"); }
    QAction* TemplatesAMP() const { return menuItem("TemplatesAMP"); }
    QAction* TemplatesFX() const { return menuItem("TemplatesFX"); }
    QAction* TemplatesDelay() const { return menuItem("TemplatesDelay"); }
    QAction* TemplatesReverb() const { return menuItem("TemplatesReverb"); }
    QAction* KeysMenu() const { return menuItem("KeysMenu"); }
    QAction* KeysComputerKeysOn() const { return menuItem("KeysComputerKeysOn"); }
    QAction* UntitledSeparator0() const { return menuItem("UntitledSeparator0"); }
    QAction* KeysAmpModulation() const { return menuItem("KeysAmpModulation"); }
    QAction* KeysAmpOnOff() const { return menuItem("KeysAmpOnOff"); }
    QAction* KeysFXType() const { return menuItem("KeysFXType"); }
    QAction* KeysFXOnOff() const { return menuItem("KeysFXOnOff"); }
    QAction* KeysDelayOnOff() const { return menuItem("KeysDelayOnOff"); }
    QAction* KeysReverbOnOff() const { return menuItem("KeysReverbOnOff"); }
    QAction* UntitledSeparator2() const { return menuItem("UntitledSeparator2"); }
    QAction* KeysSeqOnOff() const { return menuItem("KeysSeqOnOff"); }
    QAction* KeysToDelay() const { return menuItem("KeysToDelay"); }
    QAction* KeysToInput() const { return menuItem("KeysToInput"); }
    QAction* KeysToReverb() const { return menuItem("KeysToReverb"); }
    QAction* UntitledSeparator1() const { return menuItem("UntitledSeparator1"); }
    QAction* KeysKickMuteOnOFF() const { return menuItem("KeysKickMuteOnOFF"); }
    QAction* KeysSnareMuteOnOFF() const { return menuItem("KeysSnareMuteOnOFF"); }
    QAction* KeysHatsMuteOnOFF() const { return menuItem("KeysHatsMuteOnOFF"); }
    QAction* KeysPercMuteOnOFF() const { return menuItem("KeysPercMuteOnOFF"); }
    QAction* HelpMenu() const { return menuItem("HelpMenu"); }
    QAction* EditorWebPage() const { return menuItem("EditorWebPage"); }
    QAction* HelpOnlineHelp() const { return menuItem("HelpOnlineHelp"); }
    QAction* AppleAbout() const { return menuItem("AppleAbout"); }
    // Binds each item that has a handler to the method ItemName_Action.
    void AddMenuHandlers();

    // ---- The views ----
    void setStatus(const std::string& text) override;
    void showMessage(const std::string& text) override;
    void showUnitPortsFound(bool found) override;
    void showPresetValue(int i, int v) override;
    void setPresetValueRange(int i, int min, int max) override;
    void setPresetValueLabelRow(int i, int row) override;
    void setPresetControlVisible(int i, bool visible) override;
    void setPresetControlStyle(int i, int style) override;
    void showEffectKnobCaption(int i, const std::string& text) override;
    void setEffectKnobCaptionVisible(int i, bool visible) override;
    void showSectionSwitch(int i, int v) override;
    int sectionSwitchState(int i) const override;
    void showDrumSendLed(int i, bool on) override;
    void showGlobalValue(int g, int v) override;
    void showCurrentPresetNumber(const std::string& text) override;
    void showCurrentPresetName(const std::string& text) override;
    void showCurrentDrumBeatNumber(int i, const std::string& text) override;
    void showCurrentDrumBeatName(int i, const std::string& text) override;
    std::string shownPresetName() const override;
    bool showsLibraryCategory() const override;
    void showListedName(int row, const std::string& name) override;
    void libraryCategoryChanged(int32_t cat) override;
    void setTransportButtonPicture(int index, const std::string& picture) override;

    // One row of the window's layout table (MainWindow.cpp).
    struct Row;

    // Tests: called with the handler's name and the member number (kSingle for
    // a single control) each time a bound event enters its handler.
    static std::function<void(const char* handler, int index)> traceHandlers;

protected:
    // Tests make their own window; the program uses get().
    MainWindow();

    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Puts ArrowK back on its resting row before each key it receives.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Layout();
    void createControls();
    void create(const Row& row);
    void bind(QObject* control);
    // Applies the StatKC rule: shown exactly while no unit was found.
    void showConnection();
    // The preset list filled with the bank; Selection::shownPresetBank() := bank.
    void fillBank(Bank bank);
    // The preset list filled with library category CatText->Value.
    void fillLibrary();

    QWidget* content_ = nullptr;
    // The items of the library rows, as the list was last filled.
    std::vector<PresetRef> libRows_;
    MainWindowViews views_{*this};
};
