// ControllerMap: the controller map and its files; the controller names and
// the target table it reads are in controls/ControllerMapTables.h.
//
// The controller map turns control changes from an external MIDI controller
// into edits of the 24 controller targets: applyControlChange applies every received
// control change (or, in learn mode, hands it to the mapping window), and the
// map is kept in map files of one fixed layout:
//     00, "Controller Map ", then 128 records of 7 bytes
//     (controller, channel, target slots 0 to 3, on/off), 912 bytes in all.
// The mapping window (ControllerMappingWindow) is reached through ControllerMappingView; its File
// menu, opening and close call the file operations below.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ControllerMap {

inline constexpr int kRows = 128;       // rows in memory and in a file
inline constexpr int kAppliedRows = 24; // rows 0 to 23 are shown and applied
inline constexpr int kSlots = 4;        // target slots per row; only slot 0 is applied
inline constexpr int kMaxSlot = 24;     // slot value n (1 to 24) = target n - 1, 0 = none

// The map, row 0 to 127: controller number (0 to 127), MIDI channel (0 to 15),
// target slots 0 to 3 (0 to 24), on/off (0 or 1). All 0 at start. A row or
// slot outside the map reads 0.
int32_t rowController(int32_t row);
int32_t rowChannel(int32_t row);
int32_t rowTarget(int32_t row, int32_t slot);
int32_t rowOn(int32_t row);

// The mapping window's edits of one row. A row or slot outside the map, or a
// value outside its field's range, changes nothing; nothing is redrawn.
void setRowController(int32_t row, int32_t controller);
void setRowChannel(int32_t row, int32_t channel);
void setRowTarget(int32_t row, int32_t slot, int32_t target);
void setRowOn(int32_t row, bool on);
// Switches the row off when it is on, on when it is off.
void toggleRowOn(int32_t row);

// The mapping is switched on ("Activate CC Mapping"). Not saved anywhere.
bool mappingOn();
// Switches the mapping on or off; the window's box is left as it is (the
// ControllerMapping of core/Views.h changes both).
void setMappingOn(bool on);
// Learn mode: the mapping window's "Learn" box is ticked while that window is
// in front. Off until then.
bool learnMode();
void setLearnMode(bool on);

// One received control change (channel 0 to 15, controller number, value 0 to
// 127). In learn mode (learnMode()) the controller and the channel go to
// the row the mapping window edits and nothing is sent. Otherwise, while the
// mapping is on, every row 0 to 23 with that controller and channel, switched
// on and with a target in slot 0 fires, in row order: the value is scaled
// onto the target's range (truncated) and set through sendGlobalSetting (targets 0
// to 2) or sendPresetParameter.
void applyControlChange(int32_t channel, int32_t cc, int32_t value);

// ---- Map files ----

inline constexpr char kMapHeader[] = "Controller Map ";
inline constexpr std::size_t kMapHeaderLen = sizeof(kMapHeader) - 1;   // 15
inline constexpr std::size_t kRecordLen = 7;
inline constexpr std::size_t kRecordsLen = kRecordLen * kRows;         // 896
inline constexpr std::size_t kMapContentLen = kMapHeaderLen + kRecordsLen;  // 911
// The default map in the preferences folder.
inline constexpr char kDefaultMapName[] = "defult._cc";

// The map's content: the header and the 128 records (911 bytes). The file
// writers put one 00 byte before it.
std::string MapContent();
// Takes the map from content, whole or not at all: it needs the header
// (found anywhere, so a leading 00 byte is skipped) and all 896 record bytes
// after it, every field in its range; bytes after the last record are
// ignored. True when the map was replaced.
bool ReadMap(const std::string& content);

// The whole file at path: "" for a missing or empty file, nullopt when it
// cannot be read.
std::optional<std::string> readWholeFile(const std::string& path);

// Loads the map file at path and redraws the window. A file that holds no
// map is refused with a message and changes nothing. The default map's path
// loads as LoadDefaultMap does.
bool loadMapFile(const std::string& path);
// Open dialog (Files::FileDialog::LoadControllerMap), then loadMapFile of the chosen file.
void loadMapFileAs();
// Writes the map file at path; a failure shows "File not saved: " and the
// path on the status line (on standard error while the program quits), and
// the old file stays. The default map's path saves as SaveDefaultMap does.
bool saveMapFile(const std::string& path);
// Save dialog (Files::FileDialog::SaveControllerMap, which adds ".ccm"), then the map
// file at the chosen path.
void saveMapFileAs();
// The mapping window's File menu: 0 "Load CC Map", 1 "Save CC Map", 2 "New CC
// Map" (every field of every row 0, no file touched); others do nothing.
void runFileCommand(int32_t command);

// The default map file: App::preferencesFolder() + "defult._cc", or "" while there is
// no preferences folder (then it is neither read nor written).
std::string DefaultMapPath();
// The mapping window's opening: reads the default map. A missing or empty
// file is a first run and changes nothing. One that cannot be read or holds
// no map is kept aside (Files::AutomaticFile::keepDamagedAside: a copy, the
// file staying where the next start reads it until a map is saved there;
// moved aside when it cannot be read at all) and the user told, once; when
// it cannot be kept aside, it is never saved over. One that there is not
// enough memory to read is left as it is, never saved over in this run, and
// the user told that (Files::shortOfMemoryNotice). True when a map was read.
bool LoadDefaultMap();
// The mapping window's close: writes the default map, through
// Files::AutomaticFile::save: a file that changed on disk since it was read
// is kept aside first; when the write was to take the place of a damaged
// file kept aside in this run and fails, that file stays where the next
// start reads it and no later call writes over it.
bool SaveDefaultMap();

// ---- Wiring ----

// Makes this map the ControllerMapping (core/Views.h) that the MIDI transport
// and the "Midi Setup" window use; the start-up wiring calls it. uninstallMapping
// takes it away again.
void installMapping();
void uninstallMapping();

// The map, the switch and the default file's state back to their start values
// (tests). The tables of controls/ControllerMapTables.h keep theirs.
void resetMap();

}  // namespace ControllerMap
