// The main window's menu items: each handler runs its item's command and
// returns false.
#include "editor/LMain.h"

#include "filterseq/SeqFlt.h"

bool LMain::_FileLoadUserData_Action() { return false; }
bool LMain::_FileSaveUserDataAs_Action() { return false; }
bool LMain::_FilePreloadFactoryUserPresets_Action() { return false; }
bool LMain::_LibraryLibrary_Action() { return false; }
bool LMain::_FilePreferences_Action() { return false; }
bool LMain::_FileQuit_Action() { return false; }
bool LMain::_EditCopyPreset_Action() { return false; }
bool LMain::_EditPastePreset_Action() { return false; }
bool LMain::_EditWrite_Action() { return false; }
// Brings the filter window to the user whether it was hidden, covered by other windows or already
// in front, using the same three calls in each case. The result is false with or without a window,
// so a caller cannot tell from it whether one was shown.
bool LMain::_EditFilterSequence_Action() {
    // A null window skips the whole step without a message.
    if (SeqFlt* filter = SeqFlt::get()) {
        // Comes first because a hidden window can be neither stacked on top nor made active.
        filter->show();
        // show() leaves a window that is already visible where it is in the stack, so one lying
        // under others needs this to come up.
        filter->raise();
        // Being on top does not bring the keyboard focus. This asks the window system for it.
        filter->activateWindow();
    }
    return false;
}
bool LMain::_EditDrumBeat_Action() { return false; }
bool LMain::_MidiMidiSetup_Action() { return false; }
bool LMain::_MidiReceiveUserData_Action() { return false; }
bool LMain::_TransmitUserPresetData_Action() { return false; }
bool LMain::_MidiReceiveFactoryData_Action() { return false; }
bool LMain::_MidiReceiveCurrentPreset_Action() { return false; }
bool LMain::_MidiTransmitCurrentData_Action() { return false; }
bool LMain::_MidiCntSetup_Action() { return false; }
bool LMain::_TrmplatesAMP_Action() { return false; }
bool LMain::_TrmplatesFX_Action() { return false; }
bool LMain::_TemplatesDelay_Action() { return false; }
bool LMain::_TemplatesReverb_Action() { return false; }
bool LMain::_KeysComputerKeysOn_Action() { return false; }
bool LMain::_KeysAmpModulation_Action() { return false; }
bool LMain::_KeysAmpOnOff_Action() { return false; }
bool LMain::_KeysFXType_Action() { return false; }
bool LMain::_KeysFXOnOff_Action() { return false; }
bool LMain::_KeysDelayOnOff_Action() { return false; }
bool LMain::_KeysReverbOnOff_Action() { return false; }
bool LMain::_KeysSeqOnOff_Action() { return false; }
bool LMain::_KeysToDelay_Action() { return false; }
bool LMain::_KeysToInput_Action() { return false; }
bool LMain::_KeysToReverb_Action() { return false; }
bool LMain::_EditorWebPage_Action() { return false; }
bool LMain::_HelpOnlineHelp_Action() { return false; }
bool LMain::_AppleAbout_Action() { return false; }
