// Menus_Module: the command bodies of the main window, shared by its menu bar,
// buttons, timer and pop-ups, and by the library, drum beat and filter
// sequencer windows. Each runs its command at once and reports nothing back;
// a body that cannot act does nothing. The drum beat window's own bodies
// (LmenuS_...) live in the same namespace, declared at the end of this header
// and defined in drumseq/.
#pragma once
#include <cstdint>
#include <string>

namespace Menus_Module {

// ---- The current preset ----
// Asks the unit for its edit-buffer preset (header 0A F7).
void Lmenu_mnuRecC_Click();
// Sends the current values (A____A::GPVal, the drum tempo raised to at least
// 30 first) into the unit's edit buffer as a new A____A::VORN_PED; the same
// dump is shown at once and serves the pending requests, as if the unit had
// sent it.
void Lmenu_mnuTrnC_Click();
// Asks for the edit-buffer preset with a copy pending: the dump that answers
// becomes the preset clipboard A____A::COPY_PRG.
void Lmenu_mnuCopy_Click();
// Sends the clipboard into the edit buffer; nothing while it holds no whole
// preset.
void Lmenu_mnuPaste_Click();

// ---- The user-bank pop-up of the preset list ----
// Each acts on the user preset of the row the pop-up was opened on
// (LMain::popProg), and only while the main window shows the user bank.
// Copy: the clipboard becomes a copy of that preset.
void Lmenu_mnuPopCopy_Click();
// Paste + Write: the clipboard, under its own name, is stored in that slot and
// written into the unit's user preset of the same number.
void Lmenu_mnuPopPaste_Click();
// Send: that preset goes into the unit's edit buffer and is shown.
void Lmenu_mnuPopSend_Click();

// ---- Parameter groups (the group A____A::COPYPARTYPE) ----
// Copy: the group's current values become its entry of A____A::COPYPAR.
void Lmenu_mnuCopyPar_Click();
// Paste: the group's entry is applied, shown and sent; an empty one does
// nothing.
void Lmenu_mnuPastePar_Click();
// The group's template window.
void Lmenu_mnuTempl_Click();
// The filter step editor's tool: 0 slider, 1 draw (with the drawing cursor),
// 2 line.
void Lmenu_mnuFD_Click(int32_t mode);

// What the group commands do with templates: Templates_Module's CREATETempl
// and SENDTempl. Tests put recorders here.
extern std::string (*createTempl)(int32_t kind);
extern void (*sendTempl)(int32_t kind, const std::string& t);

// ---- Bank transfers: A____A::Receive_TYPE, then the window ----
void Lmenu_mnuRUD_Click();   // "Receive User Data": 1, Receive
void Lmenu_mnuRFD_Click();   // "Receive Factory Data": 3, Receive
void Lmenu_mnuTUDP_Click();  // "Transmit User Data": 1, Transmit
// "Transmit User Drum Sequence Data": the Transmit window writes user presets
// only, so this opens nothing, sends nothing and says so on the status line.
void Lmenu_mnuTUDD_Click();

// ---- Files and set-up ----
void Lmenu_mnuLUD_Click();  // "Load User Data": the open dialog, then the load
void Lmenu_mnuSUD_Click();  // "Save User Data As": the save dialog, then the save
void Lmenu_mnuMS_Click();   // "Midi Setup": shows the window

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
