// The main window's menu bar: the binding of its items to the handlers, and
// the handlers, each running its item's command and returning false.
#include "editor/MainWindow.h"

#include "ccmap/ControllerMappingWindow.h"
#include "controls/CategorySelector.h"
#include "controls/StaticText.h"
#include "core/App.h"
#include "core/PreferencesWindow.h"
#include "core/SectionFiles.h"
#include "core/WindowAccess.h"
#include "drumseq/DrumBeatWindow.h"
#include "editor/About.h"
#include "editor/ComputerKeys.h"
#include "editor/KeysSuspended.h"
#include "editor/MainCommands.h"
#include "editor/MainMenuBar.h"
#include "editor/WebPages.h"
#include "filterseq/FilterSequencerWindow.h"
#include "library/LibraryWindow.h"
#include "templates/Templates.h"

#include <QAction>
#include <QCheckBox>

// A window of another part of the program is shown in front; none is made
// while the program quits.
using WindowAccess::bringToFront;

// Gives null both when the window's menu bar is not a MainMenuBar (the qobject_cast fails) and
// when the bar finds no item of that name, so a caller has to test the result before using it.
QAction* MainWindow::menuItem(const QString& name) const {
    auto* bar = qobject_cast<MainMenuBar*>(menuBar());
    return bar ? bar->item(name) : nullptr;
}

// The four mute items of the Keys menu only name their keys: no handler.
void MainWindow::AddMenuHandlers() {
    // One row binds one item: the name menuItem looks up, the handler's name as text for
    // traceHandlers, and the member function to run. The text is needed because a member pointer
    // carries no printable name. A row whose item name the bar does not know is skipped without a
    // message, so a misspelt name shows only as a menu item that does nothing.
    const struct {
        const char* item;
        const char* handler;
        // Every handler shares this signature so that one table can hold them all. The call below
        // drops the returned value, so returning true instead would change nothing for a menu
        // choice.
        bool (MainWindow::*action)();
    } handlers[] = {
        {"FileLoadUserData", "FileLoadUserData_Action", &MainWindow::FileLoadUserData_Action},
        {"FileSaveUserDataAs", "FileSaveUserDataAs_Action", &MainWindow::FileSaveUserDataAs_Action},
        {"FilePreloadFactoryUserPresets", "FilePreloadFactoryUserPresets_Action",
         &MainWindow::FilePreloadFactoryUserPresets_Action},
        {"LibraryLibrary", "LibraryLibrary_Action", &MainWindow::LibraryLibrary_Action},
        {"FilePreferences", "FilePreferences_Action", &MainWindow::FilePreferences_Action},
        {"FileQuit", "FileQuit_Action", &MainWindow::FileQuit_Action},
        {"EditCopyPreset", "EditCopyPreset_Action", &MainWindow::EditCopyPreset_Action},
        {"EditPastePreset", "EditPastePreset_Action", &MainWindow::EditPastePreset_Action},
        {"EditWrite", "EditWrite_Action", &MainWindow::EditWrite_Action},
        {"EditFilterSequence", "EditFilterSequence_Action", &MainWindow::EditFilterSequence_Action},
        {"EditDrumBeat", "EditDrumBeat_Action", &MainWindow::EditDrumBeat_Action},
        {"MidiMidiSetup", "MidiMidiSetup_Action", &MainWindow::MidiMidiSetup_Action},
        {"MidiReceiveUserData", "MidiReceiveUserData_Action", &MainWindow::MidiReceiveUserData_Action},
        {"TransmitUserPresetData", "TransmitUserPresetData_Action", &MainWindow::TransmitUserPresetData_Action},
        {"MidiReceiveFactoryData", "MidiReceiveFactoryData_Action", &MainWindow::MidiReceiveFactoryData_Action},
        {"MidiReceiveCurrentPreset", "MidiReceiveCurrentPreset_Action", &MainWindow::MidiReceiveCurrentPreset_Action},
        {"MidiTransmitCurrentData", "MidiTransmitCurrentData_Action", &MainWindow::MidiTransmitCurrentData_Action},
        {"MidiCntSetup", "MidiCntSetup_Action", &MainWindow::MidiCntSetup_Action},
        {"TemplatesAMP", "TemplatesAMP_Action", &MainWindow::TemplatesAMP_Action},
        {"TemplatesFX", "TemplatesFX_Action", &MainWindow::TemplatesFX_Action},
        {"TemplatesDelay", "TemplatesDelay_Action", &MainWindow::TemplatesDelay_Action},
        {"TemplatesReverb", "TemplatesReverb_Action", &MainWindow::TemplatesReverb_Action},
        {"KeysComputerKeysOn", "KeysComputerKeysOn_Action", &MainWindow::KeysComputerKeysOn_Action},
        {"KeysAmpModulation", "KeysAmpModulation_Action", &MainWindow::KeysAmpModulation_Action},
        {"KeysAmpOnOff", "KeysAmpOnOff_Action", &MainWindow::KeysAmpOnOff_Action},
        {"KeysFXType", "KeysFXType_Action", &MainWindow::KeysFXType_Action},
        {"KeysFXOnOff", "KeysFXOnOff_Action", &MainWindow::KeysFXOnOff_Action},
        {"KeysDelayOnOff", "KeysDelayOnOff_Action", &MainWindow::KeysDelayOnOff_Action},
        {"KeysReverbOnOff", "KeysReverbOnOff_Action", &MainWindow::KeysReverbOnOff_Action},
        {"KeysSeqOnOff", "KeysSeqOnOff_Action", &MainWindow::KeysSeqOnOff_Action},
        {"KeysToDelay", "KeysToDelay_Action", &MainWindow::KeysToDelay_Action},
        {"KeysToInput", "KeysToInput_Action", &MainWindow::KeysToInput_Action},
        {"KeysToReverb", "KeysToReverb_Action", &MainWindow::KeysToReverb_Action},
        {"EditorWebPage", "EditorWebPage_Action", &MainWindow::EditorWebPage_Action},
        {"HelpOnlineHelp", "HelpOnlineHelp_Action", &MainWindow::HelpOnlineHelp_Action},
        {"AppleAbout", "AppleAbout_Action", &MainWindow::AppleAbout_Action},
    };
    // The lambda copies the row, since the table is a local array and is gone when this method
    // returns; a captured reference would dangle at the first menu choice. With the window as
    // context object, the connections end with it. Call this once only: connections to lambdas are
    // not merged, so after a second call each choice would run its handler twice, and
    // KeysComputerKeysOn would switch over and straight back.
    for (const auto& h : handlers)
        if (QAction* item = menuItem(h.item))
            connect(item, &QAction::triggered, this, [this, h] {
                // Reported before the handler runs, so one that stays inside a dialog's exec() is
                // traced when it starts and not when the dialog closes.
                if (traceHandlers) traceHandlers(h.handler, WindowControls::kSingle);
                (this->*h.action)();
            });
}

// ---------------------------------------------------------------- File

bool MainWindow::FileLoadUserData_Action() {
    // The guard has to be a named local: it then lives until the method returns and spans the
    // whole command, while an unnamed temporary would be destroyed before the command began. The
    // save handler below relies on the same scope.
    KeysSuspended keysOff;
    MainCommands::loadUserData();
    return false;
}

bool MainWindow::FileSaveUserDataAs_Action() {
    KeysSuspended keysOff;
    MainCommands::saveUserDataAs();
    return false;
}

// Both banks become the built-in presets and drum beats, and the list shows
// the user bank. From the library view the window goes over to the user bank
// view as "User" does, before the list is refilled, so that no row of the
// user bank is taken for a library item.
bool MainWindow::FilePreloadFactoryUserPresets_Action() {
    // Comes before showBank, which copies the preset names into the list at once; in the other
    // order the list would keep the names of the replaced presets.
    SectionFiles::loadBanks("");
    if (showsLibraryCategory()) {
        // CatText being hidden is what the list's handlers test to tell the two views apart:
        // hidden, PrGrid_Change hands the row to makePresetCurrent; shown, it looks the row up in
        // the library category.
        CatText->setVisible(false);
        UseLoad->setVisible(true);
        UseLoadCap->setVisible(true);
    }
    // Reaches the unit as well as the list, because showBank ends in makePresetCurrent. With
    // current preset 7 and UseLoad unticked, CurPNo shows "U-07", the unit is told to select it
    // and ReqTimer is started; with UseLoad ticked, the stored preset 7 goes into the edit buffer
    // instead.
    showBank(Bank::User);
    return false;
}

bool MainWindow::LibraryLibrary_Action() {
    bringToFront(LibraryWindow::get());
    return false;
}

bool MainWindow::FilePreferences_Action() {
    if (PreferencesWindow* prefs = PreferencesWindow::get()) prefs->exec();
    return false;
}

// The normal shut-down, as closing the window.
bool MainWindow::FileQuit_Action() {
    // The shut-down is a hook set elsewhere; while it is unset the item does nothing.
    if (App::quitProgram) App::quitProgram();
    return false;
}

// ---------------------------------------------------------------- Edit

bool MainWindow::EditCopyPreset_Action() {
    MainCommands::copyCurrentPreset();
    return false;
}

bool MainWindow::EditPastePreset_Action() {
    MainCommands::pastePreset();
    return false;
}

bool MainWindow::EditWrite_Action() {
    // Shares the path of command button 0, so the refusal while a Write dialog is open holds for
    // the menu too.
    WriteCommand();
    return false;
}

bool MainWindow::EditFilterSequence_Action() {
    bringToFront(FilterSequencerWindow::get());
    return false;
}

bool MainWindow::EditDrumBeat_Action() {
    bringToFront(DrumBeatWindow::get());
    return false;
}

// ---------------------------------------------------------------- Midi

bool MainWindow::MidiMidiSetup_Action() {
    MainCommands::showMidiSetup();
    return false;
}

bool MainWindow::MidiReceiveUserData_Action() {
    MainCommands::receiveUserData();
    return false;
}

bool MainWindow::TransmitUserPresetData_Action() {
    MainCommands::transmitUserPresets();
    return false;
}

bool MainWindow::MidiReceiveFactoryData_Action() {
    MainCommands::receiveFactoryData();
    return false;
}

bool MainWindow::MidiReceiveCurrentPreset_Action() {
    MainCommands::requestCurrentPreset();
    return false;
}

bool MainWindow::MidiTransmitCurrentData_Action() {
    MainCommands::sendCurrentPreset();
    return false;
}

bool MainWindow::MidiCntSetup_Action() {
    bringToFront(ControllerMappingWindow::get());
    return false;
}

// ---------------------------------------------------------------- Templates

bool MainWindow::TemplatesAMP_Action() {
    Templates::showTemplateWindow(TemplateKind::Amp);
    return false;
}

bool MainWindow::TemplatesFX_Action() {
    // The menu's "FX" is the kind Effect, the one behind "Edit" label 8. Opening templates from
    // the menu leaves popupGroup alone.
    Templates::showTemplateWindow(TemplateKind::Effect);
    return false;
}

bool MainWindow::TemplatesDelay_Action() {
    Templates::showTemplateWindow(TemplateKind::Delay);
    return false;
}

bool MainWindow::TemplatesReverb_Action() {
    Templates::showTemplateWindow(TemplateKind::Reverb);
    return false;
}

// ---------------------------------------------------------------- Keys

// Switches the single-key control off or on; the mark shows it on. It does
// not go through the control, so it works while the control is off.
bool MainWindow::KeysComputerKeysOn_Action() {
    // The stored flag means "off", so it is negated for the mark: from off (true), the call passes
    // false and the item ends up ticked.
    ComputerKeys::switchKeysOff(!ComputerKeys::keysSwitchedOff());
    if (QAction* keys = KeysComputerKeysOn()) {
        keys->setCheckable(true);
        // Set from the flag, not left to Qt, which flips a checkable action by itself before it
        // emits triggered. setChecked raises toggled but not triggered, so this handler is not
        // entered again.
        keys->setChecked(!ComputerKeys::keysSwitchedOff());
    }
    return false;
}

// Each letter item does what typing its letter does.
bool MainWindow::KeysAmpModulation_Action() {
    ComputerKeys::handleKey("m");
    return false;
}

bool MainWindow::KeysAmpOnOff_Action() {
    ComputerKeys::handleKey("a");
    return false;
}

bool MainWindow::KeysFXType_Action() {
    ComputerKeys::handleKey("x");
    return false;
}

bool MainWindow::KeysFXOnOff_Action() {
    // "x" belongs to the effect type above, so on/off has a letter of its own.
    ComputerKeys::handleKey("h");
    return false;
}

bool MainWindow::KeysDelayOnOff_Action() {
    ComputerKeys::handleKey("k");
    return false;
}

bool MainWindow::KeysReverbOnOff_Action() {
    ComputerKeys::handleKey("r");
    return false;
}

bool MainWindow::KeysSeqOnOff_Action() {
    ComputerKeys::handleKey("s");
    return false;
}

bool MainWindow::KeysToDelay_Action() {
    ComputerKeys::handleKey("d");
    return false;
}

bool MainWindow::KeysToInput_Action() {
    ComputerKeys::handleKey("f");
    return false;
}

bool MainWindow::KeysToReverb_Action() {
    // "g", as "r" already switches the reverb on and off; likewise "d" is the send to the delay
    // and "k" its switch.
    ComputerKeys::handleKey("g");
    return false;
}

// ---------------------------------------------------------------- Help

bool MainWindow::EditorWebPage_Action() {
    WebPages::Open(WebPages::kEditorPage);
    return false;
}

bool MainWindow::HelpOnlineHelp_Action() {
    WebPages::Open(WebPages::kOnlineHelp);
    return false;
}

bool MainWindow::AppleAbout_Action() {
    if (About* about = About::get()) about->exec();
    return false;
}
