// MainCommands: the command bodies of the main window, shared by its menu bar,
// buttons, timer and pop-ups, and by the library, drum beat and filter
// sequencer windows. Each runs its command at once and reports nothing back;
// a body that cannot act does nothing. The drum beat window's own bodies
// live in the same namespace, declared at the end of this header and defined
// in drumseq/.
#pragma once
#include "core/Clipboards.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"

#include <cstdint>
#include <string>

namespace MainCommands {

// ---- The current preset ----
// Asks the unit for its edit-buffer preset (header 0A F7).
void requestCurrentPreset();
// Sends the current values (CurrentValues::presetValues(), the drum tempo raised to at least
// 30 first) into the unit's edit buffer as a new UnitData::editBufferPreset(); the same
// dump is shown at once and serves the pending requests, as if the unit had
// sent it.
void sendCurrentPreset();
// Asks for the edit-buffer preset with a copy pending: the dump that answers
// becomes the preset clipboard (Clipboards::preset).
void copyCurrentPreset();
// Sends the clipboard into the edit buffer; nothing while it holds no whole
// preset.
void pastePreset();

// ---- The pop-up of a bank list (the preset list's and the drum beat list's) ----
// What an item of the pop-up does: Copy, Paste + Write, Send (to the edit
// buffer). The items carry it (MenuCommand).
enum class BankItemCommand { Copy, PasteAndWrite, Send };

// ---- The user-bank pop-up of the preset list ----
// Each acts on the preset in slot row of bank, the row the pop-up was opened
// on (MainWindow::popupBank, popupRow), and only on a user preset (row 0 to
// 99) while the main window exists and shows the user bank.
// Copy: the clipboard becomes a copy of that preset.
void copyClickedPreset(Bank bank, int32_t row);
// Paste + Write: the clipboard, under its own name, is stored in that slot and
// written into the unit's user preset of the same number.
void pasteOverClickedPreset(Bank bank, int32_t row);
// Send: that preset goes into the unit's edit buffer and is shown.
void sendClickedPreset(Bank bank, int32_t row);

// ---- Parameter groups (the group a window's group pop-up was built for) ----
// A group is the template kind whose templates hold its values
// (Clipboards::isParameterGroup); each does nothing for a kind that is no
// group.
// Copy: the group's current values become its entry of the parameter
// clipboard (Clipboards::parameters).
void copyGroup(TemplateKind group);
// Paste: the group's entry is applied, shown and sent; an empty one does
// nothing.
void pasteGroup(TemplateKind group);
// The group's template window.
void showGroupTemplates(TemplateKind group);
// The filter step editor's tool: 0 slider, 1 draw (with the drawing cursor),
// 2 line.
void setFilterTool(int32_t mode);

// What an item of a group pop-up does: the three group commands and, in the
// filter sequencer window's, the step editor's three tools. The items carry
// it (MenuCommand).
enum class GroupCommand { Copy, Paste, ShowTemplates, SliderTool, DrawTool, LineTool };
// Runs command; the group commands act on group.
void runGroupCommand(GroupCommand command, TemplateKind group);

// What the group commands do with templates: Templates::buildTemplate
// and Templates::applyTemplate for the group's kind. Tests put recorders here.
extern std::string (*templateBuilder)(TemplateKind kind);
extern void (*templateApplier)(TemplateKind kind, const std::string& t);

// ---- Bank transfers: the kind (BankTransfer::choose), then the window ----
void receiveUserData();   // "Receive User Data": user presets, Receive
void receiveFactoryData();   // "Receive Factory Data": factory presets, Receive
void transmitUserPresets();  // "Transmit User Data": user presets, Transmit
// "Transmit User Drum Sequence Data": the Transmit window writes user presets
// only, so this opens nothing, sends nothing and says so on the status line.
void transmitUserDrumBeats();

// ---- Files and set-up ----
void loadUserData();  // "Load User Data": the open dialog, then the load
void saveUserDataAs();  // "Save User Data As": the save dialog, then the save
void showMidiSetup();   // "Midi Setup": shows the window

}  // namespace MainCommands

// ---- The drum beat window's own bodies (drumseq/DrumBeatCommands_*.cpp) ----

namespace MainCommands {

// Step editing (DrumBeatCommands_Steps.cpp).
// Sample n + 1, with the voice's present level, for the voice of drum beat
// value i (4 to 7: the voice whose sample pop-up is open).
void chooseSample(int32_t i, int32_t n);
// Functions > Reset: clears the 32 steps of one voice (0 kick, 1 snare,
// 2 hats, 3 percussion), sending every step value; All Steps: the four voices
// in turn.
void resetVoiceSteps(int32_t voice);
void resetAllVoices();

// The drum beat list and the clipboard (DrumBeatCommands_List.cpp).
// The list's pop-up on a user drum beat: Copy, Paste + Write, Send to buffer.
// Each acts on the drum beat in slot row of bank, the row the pop-up was
// opened on (DrumBeatWindow::popupBank, popupRow), and only on a user drum
// beat (row 0 to 99) while the drum beat window exists and lists the user
// bank.
void copyClickedDrumBeat(Bank bank, int32_t row);
void pasteOverClickedDrumBeat(Bank bank, int32_t row);
void sendClickedDrumBeat(Bank bank, int32_t row);
// Edit > Copy: asks for the edit-buffer drum beat for the clipboard. Edit >
// Paste: sends the clipboard's drum beat into the edit buffer.
void copyCurrentDrumBeat();
void pasteDrumBeat();
// File > Drum Beat Templates.
void showDrumBeatTemplates();
// File > Load User Data and Save Usesr Data As: the open or save dialog for a
// user data file, then the load or save.
void loadUserDataFromDrumBeatWindow();
void saveUserDataAsFromDrumBeatWindow();

}  // namespace MainCommands
