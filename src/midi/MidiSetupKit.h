// What both "Midi Setup" windows (MidiSetupWindow and MidiDeviceSetupWindow) share: their
// frame, controls, port lists and the steps of a scan that do not depend on
// the MIDI path.
#pragma once
#include "midi/MidiPorts.h"

#include <QString>
#include <Qt>

#include <string>
#include <vector>

class QCheckBox;
class QDialog;
class QFont;
class QLabel;
class QMessageBox;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace MidiSetupKit {

// The frame both set-up windows share: title "Midi Setup", a plain non-modal
// window with close and minimise boxes, fixed at the given size.
void frame(QDialog* window, int width, int height);
// Controls as laid out: place and size in pixels, type size in pixels.
QFont pixelFont(int size);
QLabel* statusText(QWidget* parent, int x, int y, int w, int h, Qt::Alignment align, const char* colour, int size);
QCheckBox* checkBox(QWidget* parent, const char* text, int x, int y, int w, int h, int size, const char* tip);
QPushButton* button(QWidget* parent, const char* text, int x, int y, const char* tip);
// A port list: two columns (row number, label); one row selected at most.
QTreeWidget* makeList(QWidget* parent, const QString& heading, int x, int y, int w, int h);
// Selected row of a list, -1 for none.
int selectedRow(QTreeWidget* list);
// Selects a row; a row the list does not have clears the selection.
void selectRow(QTreeWidget* list, int row);
// Adds a row for each label 1 to count (element 0 is not used).
void fill(QTreeWidget* list, const std::vector<std::string>& labels, int count);
// First row whose column-1 text, lower-cased, contains "kuvo cube"; -1 when none.
int findUnit(QTreeWidget* list);
// The automatic choice of a scan once the lists are filled: the unit's rows
// by name (PortChoice::chooseUnitInput, chooseUnitOutput), selected and PortChoice::unitPortsFound set
// when both are found, which the main window shows (StatusView); the saved
// controller row selected, or "Activate" unticked (its handler not told) when
// that row is not in the list.
void chooseUnitPorts(QTreeWidget* cbi, QTreeWidget* Cbo, QTreeWidget* cbk, QCheckBox* ChKbd);
// Tells once that no MIDI system could be opened: a box beside the window
// that does not block it and hides none of its buttons (whenever the window
// is shown or moved, the box moves beside it), and "Kuvo Cube NOT connected"
// in the main window's status line. While a modal window is up (a transfer
// window, Preferences) the box stands beside that one instead, hiding none
// of it, and can be closed meanwhile. Below the notice the box says what was
// missing and what to do. The window closes the box once a later scan opens
// a MIDI system.
QMessageBox* tellNoMidiSystem(QWidget* parent, const MidiPorts::Missing& why);
// That explanation: why (what was missing), then what to do.
QString noMidiSystemHelp(const MidiPorts::Missing& why);
// Tells that the JACK server in use has stopped, and what to do, in a box
// placed as tellNoMidiSystem's, with "Kuvo Cube NOT connected" on the main
// window's status line. The window closes the box once a later scan opens a
// MIDI system.
QMessageBox* tellMidiSystemLost(QWidget* parent);
// Tells that the JACK server in use has paused the program (it runs no
// period for the client: the server stopped where it is or hung, or it waits
// for a client held in its graph), that a transfer under way waits and stops
// only if the pause outlasts its tries, and that the program goes on by
// itself once the pause ends, in a box placed as tellNoMidiSystem's, with
// "Kuvo Cube NOT connected" on the main window's status line; and (not
// paused) that it answers again, with "Kuvo Cube connected again" there.
QMessageBox* tellServerPaused(QWidget* parent, bool paused);
// Tells that messages that came in on an input were lost, and that a message
// that came only in part was not used, in a box placed as tellNoMidiSystem's.
QMessageBox* tellInputLost(QWidget* parent, MidiPorts::InputPort port);
// The window became active: the two switches show their state (the mapping
// switch's handler not told), then the identity request goes out.
void activated(QCheckBox* CheckMS, QCheckBox* MidiClockCheck);
}  // namespace MidiSetupKit
