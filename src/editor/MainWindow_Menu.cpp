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

QAction* MainWindow::menuItem(const QString& name) const {
    auto* bar = qobject_cast<MainMenuBar*>(menuBar());
    return bar ? bar->item(name) : nullptr;
}

// The four mute items of the Keys menu only name their keys: no handler.
void MainWindow::AddMenuHandlers() {
    const struct {
        const char* item;
        const char* handler;
        bool (MainWindow::*action)();
    } handlers[] = {
        {"FileLoadUserData", "_FileLoadUserData_Action", &MainWindow::_FileLoadUserData_Action},
        {"FileSaveUserDataAs", "_FileSaveUserDataAs_Action", &MainWindow::_FileSaveUserDataAs_Action},
        {"FilePreloadFactoryUserPresets", "_FilePreloadFactoryUserPresets_Action",
         &MainWindow::_FilePreloadFactoryUserPresets_Action},
        {"LibraryLibrary", "_LibraryLibrary_Action", &MainWindow::_LibraryLibrary_Action},
        {"FilePreferences", "_FilePreferences_Action", &MainWindow::_FilePreferences_Action},
        {"FileQuit", "_FileQuit_Action", &MainWindow::_FileQuit_Action},
        {"EditCopyPreset", "_EditCopyPreset_Action", &MainWindow::_EditCopyPreset_Action},
        {"EditPastePreset", "_EditPastePreset_Action", &MainWindow::_EditPastePreset_Action},
        {"EditWrite", "_EditWrite_Action", &MainWindow::_EditWrite_Action},
        {"EditFilterSequence", "_EditFilterSequence_Action", &MainWindow::_EditFilterSequence_Action},
        {"EditDrumBeat", "_EditDrumBeat_Action", &MainWindow::_EditDrumBeat_Action},
        {"MidiMidiSetup", "_MidiMidiSetup_Action", &MainWindow::_MidiMidiSetup_Action},
        {"MidiReceiveUserData", "_MidiReceiveUserData_Action", &MainWindow::_MidiReceiveUserData_Action},
        {"TransmitUserPresetData", "_TransmitUserPresetData_Action", &MainWindow::_TransmitUserPresetData_Action},
        {"MidiReceiveFactoryData", "_MidiReceiveFactoryData_Action", &MainWindow::_MidiReceiveFactoryData_Action},
        {"MidiReceiveCurrentPreset", "_MidiReceiveCurrentPreset_Action", &MainWindow::_MidiReceiveCurrentPreset_Action},
        {"MidiTransmitCurrentData", "_MidiTransmitCurrentData_Action", &MainWindow::_MidiTransmitCurrentData_Action},
        {"MidiCntSetup", "_MidiCntSetup_Action", &MainWindow::_MidiCntSetup_Action},
        {"TrmplatesAMP", "_TrmplatesAMP_Action", &MainWindow::_TrmplatesAMP_Action},
        {"TrmplatesFX", "_TrmplatesFX_Action", &MainWindow::_TrmplatesFX_Action},
        {"TemplatesDelay", "_TemplatesDelay_Action", &MainWindow::_TemplatesDelay_Action},
        {"TemplatesReverb", "_TemplatesReverb_Action", &MainWindow::_TemplatesReverb_Action},
        {"KeysComputerKeysOn", "_KeysComputerKeysOn_Action", &MainWindow::_KeysComputerKeysOn_Action},
        {"KeysAmpModulation", "_KeysAmpModulation_Action", &MainWindow::_KeysAmpModulation_Action},
        {"KeysAmpOnOff", "_KeysAmpOnOff_Action", &MainWindow::_KeysAmpOnOff_Action},
        {"KeysFXType", "_KeysFXType_Action", &MainWindow::_KeysFXType_Action},
        {"KeysFXOnOff", "_KeysFXOnOff_Action", &MainWindow::_KeysFXOnOff_Action},
        {"KeysDelayOnOff", "_KeysDelayOnOff_Action", &MainWindow::_KeysDelayOnOff_Action},
        {"KeysReverbOnOff", "_KeysReverbOnOff_Action", &MainWindow::_KeysReverbOnOff_Action},
        {"KeysSeqOnOff", "_KeysSeqOnOff_Action", &MainWindow::_KeysSeqOnOff_Action},
        {"KeysToDelay", "_KeysToDelay_Action", &MainWindow::_KeysToDelay_Action},
        {"KeysToInput", "_KeysToInput_Action", &MainWindow::_KeysToInput_Action},
        {"KeysToReverb", "_KeysToReverb_Action", &MainWindow::_KeysToReverb_Action},
        {"EditorWebPage", "_EditorWebPage_Action", &MainWindow::_EditorWebPage_Action},
        {"HelpOnlineHelp", "_HelpOnlineHelp_Action", &MainWindow::_HelpOnlineHelp_Action},
        {"AppleAbout", "_AppleAbout_Action", &MainWindow::_AppleAbout_Action},
    };
    for (const auto& h : handlers)
        if (QAction* item = menuItem(h.item))
            connect(item, &QAction::triggered, this, [this, h] {
                if (traceHandlers) traceHandlers(h.handler, WindowControls::kSingle);
                (this->*h.action)();
            });
}

// ---------------------------------------------------------------- File

bool MainWindow::_FileLoadUserData_Action() {
    KeysSuspended keysOff;
    MainCommands::loadUserData();
    return false;
}

bool MainWindow::_FileSaveUserDataAs_Action() {
    KeysSuspended keysOff;
    MainCommands::saveUserDataAs();
    return false;
}

// Both banks become the built-in presets and drum beats, and the list shows
// the user bank. From the library view the window goes over to the user bank
// view as "User" does, before the list is refilled, so that no row of the
// user bank is taken for a library item.
bool MainWindow::_FilePreloadFactoryUserPresets_Action() {
    SectionFiles::loadBanks("");
    if (catTextVisible()) {
        CatText->setVisible(false);
        UseLoad->setVisible(true);
        UseLoadCap->setVisible(true);
    }
    BankLab_Click(0);
    return false;
}

bool MainWindow::_LibraryLibrary_Action() {
    bringToFront(LibraryWindow::get());
    return false;
}

bool MainWindow::_FilePreferences_Action() {
    if (PreferencesWindow* prefs = PreferencesWindow::get()) prefs->exec();
    return false;
}

// The normal shut-down, as closing the window.
bool MainWindow::_FileQuit_Action() {
    if (App::quitProgram) App::quitProgram();
    return false;
}

// ---------------------------------------------------------------- Edit

bool MainWindow::_EditCopyPreset_Action() {
    MainCommands::copyCurrentPreset();
    return false;
}

bool MainWindow::_EditPastePreset_Action() {
    MainCommands::pastePreset();
    return false;
}

bool MainWindow::_EditWrite_Action() {
    WriteCommand();
    return false;
}

bool MainWindow::_EditFilterSequence_Action() {
    bringToFront(FilterSequencerWindow::get());
    return false;
}

bool MainWindow::_EditDrumBeat_Action() {
    bringToFront(DrumBeatWindow::get());
    return false;
}

// ---------------------------------------------------------------- Midi

bool MainWindow::_MidiMidiSetup_Action() {
    MainCommands::showMidiSetup();
    return false;
}

bool MainWindow::_MidiReceiveUserData_Action() {
    MainCommands::receiveUserData();
    return false;
}

bool MainWindow::_TransmitUserPresetData_Action() {
    MainCommands::transmitUserPresets();
    return false;
}

bool MainWindow::_MidiReceiveFactoryData_Action() {
    MainCommands::receiveFactoryData();
    return false;
}

bool MainWindow::_MidiReceiveCurrentPreset_Action() {
    MainCommands::requestCurrentPreset();
    return false;
}

bool MainWindow::_MidiTransmitCurrentData_Action() {
    MainCommands::sendCurrentPreset();
    return false;
}

bool MainWindow::_MidiCntSetup_Action() {
    bringToFront(ControllerMappingWindow::get());
    return false;
}

// ---------------------------------------------------------------- Templates

bool MainWindow::_TrmplatesAMP_Action() {
    Templates::showTemplateWindow(TemplateKind::Amp);
    return false;
}

bool MainWindow::_TrmplatesFX_Action() {
    Templates::showTemplateWindow(TemplateKind::Effect);
    return false;
}

bool MainWindow::_TemplatesDelay_Action() {
    Templates::showTemplateWindow(TemplateKind::Delay);
    return false;
}

bool MainWindow::_TemplatesReverb_Action() {
    Templates::showTemplateWindow(TemplateKind::Reverb);
    return false;
}

// ---------------------------------------------------------------- Keys

// Switches the single-key control off or on; the mark shows it on. It does
// not go through the control, so it works while the control is off.
bool MainWindow::_KeysComputerKeysOn_Action() {
    ComputerKeys::keysSwitchedOff = !ComputerKeys::keysSwitchedOff;
    if (QAction* keys = KeysComputerKeysOn()) {
        keys->setCheckable(true);
        keys->setChecked(!ComputerKeys::keysSwitchedOff);
    }
    return false;
}

// Each letter item does what typing its letter does.
bool MainWindow::_KeysAmpModulation_Action() {
    ComputerKeys::handleKey("m");
    return false;
}

bool MainWindow::_KeysAmpOnOff_Action() {
    ComputerKeys::handleKey("a");
    return false;
}

bool MainWindow::_KeysFXType_Action() {
    ComputerKeys::handleKey("x");
    return false;
}

bool MainWindow::_KeysFXOnOff_Action() {
    ComputerKeys::handleKey("h");
    return false;
}

bool MainWindow::_KeysDelayOnOff_Action() {
    ComputerKeys::handleKey("k");
    return false;
}

bool MainWindow::_KeysReverbOnOff_Action() {
    ComputerKeys::handleKey("r");
    return false;
}

bool MainWindow::_KeysSeqOnOff_Action() {
    ComputerKeys::handleKey("s");
    return false;
}

bool MainWindow::_KeysToDelay_Action() {
    ComputerKeys::handleKey("d");
    return false;
}

bool MainWindow::_KeysToInput_Action() {
    ComputerKeys::handleKey("f");
    return false;
}

bool MainWindow::_KeysToReverb_Action() {
    ComputerKeys::handleKey("g");
    return false;
}

// ---------------------------------------------------------------- Help

bool MainWindow::_EditorWebPage_Action() {
    WebPages::Open(WebPages::kEditorPage);
    return false;
}

bool MainWindow::_HelpOnlineHelp_Action() {
    WebPages::Open(WebPages::kOnlineHelp);
    return false;
}

bool MainWindow::_AppleAbout_Action() {
    if (About* about = About::get()) about->exec();
    return false;
}
