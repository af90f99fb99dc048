// The main window's menu bar: the binding of its items to the handlers, and
// the handlers, each running its item's command and returning false.
#include "editor/LMain.h"

#include "ccmap/CntSetup.h"
#include "controls/ParamLib.h"
#include "controls/StaticText.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/SEPref.h"
#include "core/WindowAccess.h"
#include "drumseq/LSeq.h"
#include "editor/About.h"
#include "editor/KeysSuspended.h"
#include "editor/MenuLMain.h"
#include "editor/Menus_Module.h"
#include "editor/Vorn_FunctionsQt.h"
#include "editor/WebPages.h"
#include "filterseq/SeqFlt.h"
#include "library/Lbank.h"
#include "templates/Templates_ModuleQt.h"

#include <QAction>
#include <QCheckBox>

// A window of another part of the program is shown in front; none is made
// while the program quits.
using WindowAccess::bringToFront;

QAction* LMain::menuItem(const QString& name) const {
    auto* bar = qobject_cast<MenuLMain*>(menuBar());
    return bar ? bar->item(name) : nullptr;
}

// The four mute items of the Keys menu only name their keys: no handler.
void LMain::AddMenuHandlers() {
    const struct {
        const char* item;
        const char* handler;
        bool (LMain::*action)();
    } handlers[] = {
        {"FileLoadUserData", "_FileLoadUserData_Action", &LMain::_FileLoadUserData_Action},
        {"FileSaveUserDataAs", "_FileSaveUserDataAs_Action", &LMain::_FileSaveUserDataAs_Action},
        {"FilePreloadFactoryUserPresets", "_FilePreloadFactoryUserPresets_Action",
         &LMain::_FilePreloadFactoryUserPresets_Action},
        {"LibraryLibrary", "_LibraryLibrary_Action", &LMain::_LibraryLibrary_Action},
        {"FilePreferences", "_FilePreferences_Action", &LMain::_FilePreferences_Action},
        {"FileQuit", "_FileQuit_Action", &LMain::_FileQuit_Action},
        {"EditCopyPreset", "_EditCopyPreset_Action", &LMain::_EditCopyPreset_Action},
        {"EditPastePreset", "_EditPastePreset_Action", &LMain::_EditPastePreset_Action},
        {"EditWrite", "_EditWrite_Action", &LMain::_EditWrite_Action},
        {"EditFilterSequence", "_EditFilterSequence_Action", &LMain::_EditFilterSequence_Action},
        {"EditDrumBeat", "_EditDrumBeat_Action", &LMain::_EditDrumBeat_Action},
        {"MidiMidiSetup", "_MidiMidiSetup_Action", &LMain::_MidiMidiSetup_Action},
        {"MidiReceiveUserData", "_MidiReceiveUserData_Action", &LMain::_MidiReceiveUserData_Action},
        {"TransmitUserPresetData", "_TransmitUserPresetData_Action", &LMain::_TransmitUserPresetData_Action},
        {"MidiReceiveFactoryData", "_MidiReceiveFactoryData_Action", &LMain::_MidiReceiveFactoryData_Action},
        {"MidiReceiveCurrentPreset", "_MidiReceiveCurrentPreset_Action", &LMain::_MidiReceiveCurrentPreset_Action},
        {"MidiTransmitCurrentData", "_MidiTransmitCurrentData_Action", &LMain::_MidiTransmitCurrentData_Action},
        {"MidiCntSetup", "_MidiCntSetup_Action", &LMain::_MidiCntSetup_Action},
        {"TrmplatesAMP", "_TrmplatesAMP_Action", &LMain::_TrmplatesAMP_Action},
        {"TrmplatesFX", "_TrmplatesFX_Action", &LMain::_TrmplatesFX_Action},
        {"TemplatesDelay", "_TemplatesDelay_Action", &LMain::_TemplatesDelay_Action},
        {"TemplatesReverb", "_TemplatesReverb_Action", &LMain::_TemplatesReverb_Action},
        {"KeysComputerKeysOn", "_KeysComputerKeysOn_Action", &LMain::_KeysComputerKeysOn_Action},
        {"KeysAmpModulation", "_KeysAmpModulation_Action", &LMain::_KeysAmpModulation_Action},
        {"KeysAmpOnOff", "_KeysAmpOnOff_Action", &LMain::_KeysAmpOnOff_Action},
        {"KeysFXType", "_KeysFXType_Action", &LMain::_KeysFXType_Action},
        {"KeysFXOnOff", "_KeysFXOnOff_Action", &LMain::_KeysFXOnOff_Action},
        {"KeysDelayOnOff", "_KeysDelayOnOff_Action", &LMain::_KeysDelayOnOff_Action},
        {"KeysReverbOnOff", "_KeysReverbOnOff_Action", &LMain::_KeysReverbOnOff_Action},
        {"KeysSeqOnOff", "_KeysSeqOnOff_Action", &LMain::_KeysSeqOnOff_Action},
        {"KeysToDelay", "_KeysToDelay_Action", &LMain::_KeysToDelay_Action},
        {"KeysToInput", "_KeysToInput_Action", &LMain::_KeysToInput_Action},
        {"KeysToReverb", "_KeysToReverb_Action", &LMain::_KeysToReverb_Action},
        {"EditorWebPage", "_EditorWebPage_Action", &LMain::_EditorWebPage_Action},
        {"HelpOnlineHelp", "_HelpOnlineHelp_Action", &LMain::_HelpOnlineHelp_Action},
        {"AppleAbout", "_AppleAbout_Action", &LMain::_AppleAbout_Action},
    };
    for (const auto& h : handlers)
        if (QAction* item = menuItem(h.item))
            connect(item, &QAction::triggered, this, [this, h] {
                if (traceHandlers) traceHandlers(h.handler, WindowControls::kSingle);
                (this->*h.action)();
            });
}

// ---------------------------------------------------------------- File

bool LMain::_FileLoadUserData_Action() {
    KeysSuspended keysOff;
    Menus_Module::Lmenu_mnuLUD_Click();
    return false;
}

bool LMain::_FileSaveUserDataAs_Action() {
    KeysSuspended keysOff;
    Menus_Module::Lmenu_mnuSUD_Click();
    return false;
}

// Both banks become the built-in presets and drum beats, and the list shows
// the user bank. From the library view the window goes over to the user bank
// view as "User" does, before the list is refilled, so that no row of the
// user bank is taken for a library item.
bool LMain::_FilePreloadFactoryUserPresets_Action() {
    L_File_load::PreLoadKuvoCube("");
    if (catTextVisible()) {
        CatText->setVisible(false);
        UseLoad->setVisible(true);
        UseLoadCap->setVisible(true);
    }
    BankLab_Click(0);
    return false;
}

bool LMain::_LibraryLibrary_Action() {
    bringToFront(Lbank::get());
    return false;
}

bool LMain::_FilePreferences_Action() {
    if (SEPref* prefs = SEPref::get()) prefs->exec();
    return false;
}

// The normal shut-down, as closing the window.
bool LMain::_FileQuit_Action() {
    if (App::quitProgram) App::quitProgram();
    return false;
}

// ---------------------------------------------------------------- Edit

bool LMain::_EditCopyPreset_Action() {
    Menus_Module::Lmenu_mnuCopy_Click();
    return false;
}

bool LMain::_EditPastePreset_Action() {
    Menus_Module::Lmenu_mnuPaste_Click();
    return false;
}

bool LMain::_EditWrite_Action() {
    WriteCommand();
    return false;
}

bool LMain::_EditFilterSequence_Action() {
    bringToFront(SeqFlt::get());
    return false;
}

bool LMain::_EditDrumBeat_Action() {
    bringToFront(LSeq::get());
    return false;
}

// ---------------------------------------------------------------- Midi

bool LMain::_MidiMidiSetup_Action() {
    Menus_Module::Lmenu_mnuMS_Click();
    return false;
}

bool LMain::_MidiReceiveUserData_Action() {
    Menus_Module::Lmenu_mnuRUD_Click();
    return false;
}

bool LMain::_TransmitUserPresetData_Action() {
    Menus_Module::Lmenu_mnuTUDP_Click();
    return false;
}

bool LMain::_MidiReceiveFactoryData_Action() {
    Menus_Module::Lmenu_mnuRFD_Click();
    return false;
}

bool LMain::_MidiReceiveCurrentPreset_Action() {
    Menus_Module::Lmenu_mnuRecC_Click();
    return false;
}

bool LMain::_MidiTransmitCurrentData_Action() {
    Menus_Module::Lmenu_mnuTrnC_Click();
    return false;
}

bool LMain::_MidiCntSetup_Action() {
    bringToFront(CntSetup::get());
    return false;
}

// ---------------------------------------------------------------- Templates

bool LMain::_TrmplatesAMP_Action() {
    Templates_Module::SHOWTempl(2);
    return false;
}

bool LMain::_TrmplatesFX_Action() {
    Templates_Module::SHOWTempl(0);
    return false;
}

bool LMain::_TemplatesDelay_Action() {
    Templates_Module::SHOWTempl(3);
    return false;
}

bool LMain::_TemplatesReverb_Action() {
    Templates_Module::SHOWTempl(4);
    return false;
}

// ---------------------------------------------------------------- Keys

// Switches the single-key control off or on; the mark shows it on. It does
// not go through the control, so it works while the control is off.
bool LMain::_KeysComputerKeysOn_Action() {
    Vorn_Functions::KeyboardOFF = !Vorn_Functions::KeyboardOFF;
    if (QAction* keys = KeysComputerKeysOn()) {
        keys->setCheckable(true);
        keys->setChecked(!Vorn_Functions::KeyboardOFF);
    }
    return false;
}

// Each letter item does what typing its letter does.
bool LMain::_KeysAmpModulation_Action() {
    Vorn_Functions::Komputer("m");
    return false;
}

bool LMain::_KeysAmpOnOff_Action() {
    Vorn_Functions::Komputer("a");
    return false;
}

bool LMain::_KeysFXType_Action() {
    Vorn_Functions::Komputer("x");
    return false;
}

bool LMain::_KeysFXOnOff_Action() {
    Vorn_Functions::Komputer("h");
    return false;
}

bool LMain::_KeysDelayOnOff_Action() {
    Vorn_Functions::Komputer("k");
    return false;
}

bool LMain::_KeysReverbOnOff_Action() {
    Vorn_Functions::Komputer("r");
    return false;
}

bool LMain::_KeysSeqOnOff_Action() {
    Vorn_Functions::Komputer("s");
    return false;
}

bool LMain::_KeysToDelay_Action() {
    Vorn_Functions::Komputer("d");
    return false;
}

bool LMain::_KeysToInput_Action() {
    Vorn_Functions::Komputer("f");
    return false;
}

bool LMain::_KeysToReverb_Action() {
    Vorn_Functions::Komputer("g");
    return false;
}

// ---------------------------------------------------------------- Help

bool LMain::_EditorWebPage_Action() {
    WebPages::Open(WebPages::kEditorPage);
    return false;
}

bool LMain::_HelpOnlineHelp_Action() {
    WebPages::Open(WebPages::kOnlineHelp);
    return false;
}

bool LMain::_AppleAbout_Action() {
    if (About* about = About::get()) about->exec();
    return false;
}
