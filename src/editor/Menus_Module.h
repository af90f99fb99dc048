// Menus_Module: the command bodies of the main window, shared by its menu bar,
// buttons, timer and pop-ups, and by the library, drum beat and filter
// sequencer windows. Each runs its command at once and reports nothing back.
// The drum beat window's own bodies (LmenuS_...) live in the same namespace,
// declared at the end of this header and defined in drumseq/.
#pragma once
#include <cstdint>

namespace Menus_Module {

// ---- The current preset ----
void Lmenu_mnuRecC_Click();   // request the unit's edit-buffer preset
void Lmenu_mnuTrnC_Click();   // send the current values into the edit buffer
void Lmenu_mnuCopy_Click();   // copy the current preset into COPY_PRG
void Lmenu_mnuPaste_Click();  // send COPY_PRG into the edit buffer

// ---- The user-bank pop-up of the preset list (row LMain::popProg) ----
void Lmenu_mnuPopCopy_Click();
void Lmenu_mnuPopPaste_Click();
void Lmenu_mnuPopSend_Click();

// ---- Parameter groups (A____A::COPYPARTYPE) ----
void Lmenu_mnuCopyPar_Click();
void Lmenu_mnuPastePar_Click();
void Lmenu_mnuTempl_Click();
// The filter step editor's tool: 0 slider, 1 draw, 2 line.
void Lmenu_mnuFD_Click(int32_t mode);

// ---- Bank transfers ----
void Lmenu_mnuRUD_Click();   // "Receive User Data"
void Lmenu_mnuRFD_Click();   // "Receive Factory Data"
void Lmenu_mnuTUDP_Click();  // "Transmit User Data"
void Lmenu_mnuTUDD_Click();  // "Transmit User Drum Sequence Data"

// ---- Files and set-up ----
void Lmenu_mnuLUD_Click();  // "Load User Data"
void Lmenu_mnuSUD_Click();  // "Save User Data As"
void Lmenu_mnuMS_Click();   // "Midi Setup"

}  // namespace Menus_Module

// ---- The drum beat window's own bodies (drumseq/Menus_ModuleS_*.cpp) ----

namespace Menus_Module {

// Step editing (Menus_ModuleS_Steps.cpp).
// Sample n + 1, with the voice's present level, for the voice whose sample
// pop-up is open (A____A::MenuTag).
void LmenuS_mnuSAM_Click(int32_t n);
// Functions > Reset: clears the 32 steps of one voice (0 kick, 1 snare,
// 2 hats, 3 percussion), sending every step value; All Steps: the four voices
// in turn.
void LmenuS_mnuDrst_Click(int32_t voice);
void LmenuS_mnuDrstA_Click();

// The drum beat list and the clipboard (Menus_ModuleS_List.cpp).
// The list's pop-up on a user drum beat: Copy, Paste + Write, Send to buffer.
void LmenuS_mnuPopCopy_Click();
void LmenuS_mnuPopPaste_Click();
void LmenuS_mnuPopSend_Click();
// Edit > Copy: asks for the edit-buffer drum beat for the clipboard. Edit >
// Paste: sends the clipboard's drum beat into the edit buffer.
void LmenuS_mnuSCopy_Click();
void LmenuS_mnuSPaste_Click();
// File > Drum Beat Templates.
void LmenuS_mnuDBT_Click();
// File > Load User Data and Save Usesr Data As: the open or save dialog for a
// user data file, then the load or save.
void LmenuS_mnuLUD_Click();
void LmenuS_mnuSUD_Click();

}  // namespace Menus_Module
