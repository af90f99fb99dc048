// App, the application's own properties and its settings file "kcubed.ini";
// the application object, start-up and shut-down are in app/AppQt.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// Platform switch: which "Midi Setup" window the open step makes; 0 for this
// build's MIDI path, which the open step sets and nothing else changes.
int32_t platformSwitch();
void setPlatformSwitch(int32_t platform);

// The user's preferences folder, ending in "/"; every automatic file is this
// path followed by its file name. Empty while no folder is known, and then no
// automatic file is read or written.
const std::string& preferencesFolder();

// Sets the preferences folder from folder (adding the trailing "/") and
// creates the folder when it does not exist. An empty folder, or one that
// cannot be created, leaves no preferences folder. Returns whether a usable
// folder was set.
bool setPreferencesFolder(const std::string& folder);

// Every file the program keeps in the preferences folder, by name: the
// settings, the data file, the library, the four knob template files and the
// default controller map. The start-up tidies the folder for these names only.
inline constexpr std::array<std::string_view, 8> kOwnFiles = {
    "kcubed.ini", "kcub.dat",    "kcubplib.dat", "kcubfx.dat",
    "kcubamp.dat", "kcubdly.dat", "kcubrev.dat",  "defult._cc",
};

// The start-up's care of the preferences folder, once it is set: the
// temporaries that an interrupted write of one of kOwnFiles left behind are
// removed, then the folder is checked to take a new file (a probe temporary
// is created and removed). When it cannot, folderNotice() tells the user so,
// once. Returns whether the folder takes new files; false without a folder.
bool preparePreferencesFolder();
// Set at start-up when the preferences folder cannot take new files or could
// not be made: names the folder and says that settings and presets will not
// be saved there. "" while all is well.
const std::string& folderNotice();
// The start-up found that folder cannot be made or written to: folderNotice()
// says so (unwritableFolderNotice).
void noteUnwritableFolder(const std::string& folder);
// The text of folderNotice() for folder.
std::string unwritableFolderNotice(const std::string& folder);

// Reads the settings file into the settings values (parseSettings); true also
// when there is no file or no preferences folder. A file that cannot be read
// is kept aside and settingsNotice() says so; memory that runs out while it
// is read or taken apart leaves it as it is, never saved over in this run,
// and settingsNotice() says that (Files::shortOfMemoryNotice).
bool readSettings();
// Rewrites the settings file from the settings values (buildSettings),
// through Files::AutomaticFile::save: a file that changed on disk since it
// was read is kept aside first, and a file kept aside whose replacement
// cannot be written stays where the next start reads it. Returns false when
// the write failed or was refused (the old file is then left as it was), and
// without a preferences folder.
bool writeSettings();
// Set by readSettings when the settings file exists but cannot be read (a link
// that leads to no file among them), or is not
// of the shape the program writes (hasSettingsShape): it is then kept aside
// (Files::AutomaticFile::keepDamagedAside: a copy as "kcubed.ini.bad" or the
// next free name, the file staying in its place until the settings are
// saved there; moved there when it cannot be read at all), nothing of it
// is read, and this text, naming the copy, tells the user so, once. When it
// cannot be kept aside, writeSettings leaves it in place and returns false.
// "" while no such file was met.
const std::string& settingsNotice();

// The preferences, lines 53 to 56 of the settings file. Each holds the number
// its line gave (0 when absent); the preferences window ticks a box for 1
// only and stores 1 or 0.
enum class Preference {
    ReceiveAtStartup,     // "Receive User Data On start up"
    DelayBugFix,          // "Delay parameters OS Ver 2.3 sysex command bug fix "
    SaveLibraryOnExit,    // "Save Librarian on exit"
    SaveTemplatesOnExit,  // "Save AMP / FX / Delay and Reverb templates on exit on exit"
};
int32_t preference(Preference which);
void setPreference(Preference which, int32_t value);

// The number of lines the program writes.
constexpr int kSettingsLines = 56;
// The longest line the program writes: a category name, typed into the
// library window's field, which takes at most 32767 characters of one byte
// each (a template file path, which opened a file, is shorter than PATH_MAX).
constexpr std::size_t kLongestSettingsLine = 32767;

// Whether content could be the beginning of a settings file the program
// writes: at most kSettingsLines lines of text (no control byte but the tab),
// none longer than kLongestSettingsLine, each number line a decimal int32 as
// the program writes it (an optional minus and one to ten digits). An older
// file of fewer lines has this shape, and so has a file cut short, whose last
// line, without its line end, may stop inside a number ("-" then starts one).
// What a text editor adds to such a file keeps its shape: blanks and tabs
// after a number, blank lines (empty or of blanks and tabs) at the end, past
// the 56 too, and a UTF-8 byte-order mark before the first line.
bool hasSettingsShape(std::string_view content);

// Splits content into lines (LF, CR LF or CR ends a line) into settingsLines(),
// at most 101 lines, and converts lines 3 to 56 into the settings values. A
// byte-order mark before the first line is no part of it; a number line reads
// the number it starts with (parseLineNumber), and a blank one reads as 0, as
// a line the file does not hold.
void parseSettings(const std::string& content);
// The lines parseSettings last read ("" past the last one); lines 1 and 2,
// which the program does not use, are written back as they were read.
constexpr std::size_t kSettingsLinesRead = 101;
const std::array<std::string, kSettingsLinesRead>& settingsLines();
// The 56 lines of the settings file, each ended by LF. A CR or LF inside a
// stored text is written as a blank, so it cannot shift the lines after it;
// so is any other control byte but the tab, and a text longer than
// kLongestSettingsLine is cut to it: what the program writes always has the
// shape it reads (hasSettingsShape).
std::string buildSettings();
// The integer at the start of a number line: optional blanks, an optional
// sign and digits; a fraction is dropped and the value is held to the int32
// range. 0 when the line does not start with a number.
int32_t parseLineNumber(const std::string& line);

// The application's long version text, shown by the splash and About windows.
std::string longVersion();

// True from the first quit until the next run: window accessors must not
// create their windows again while the program quits (core/WindowAccess.h).
bool isQuitting();
// Set by the quit, cleared when a run starts.
void setQuitting(bool quitting);

// Ends the program, as closing the main window does. The start-up wiring
// points it at App::closeAllAndQuit (app/AppQt.h); while it is empty (tests that make
// windows without a whole run) closing the main window ends nothing.
extern std::function<void()> quitProgram;

// The files whose save failed while the program quits, each once, in the
// order they failed. Every write of AtomicFile that fails while isQuitting() adds
// its path, and so does the close step for a file it would not write (one
// kept in place because it could not be read). Emptied by a run's start and
// by takeNotSavedAtQuit.
void noteNotSavedAtQuit(const std::string& path);
std::vector<std::string> takeNotSavedAtQuit();
// The files saved while the program quits whose save may not last: each was
// written in its place, but syncing its folder failed, so that a crash or a
// power cut may still bring back the file it replaced (AtomicFile). Each
// once, in the order noted; emptied as the files not saved are. Outside the
// quit the user is told at once, with mayNotLastNotice.
void noteMayNotLastAtQuit(const std::string& path);
std::vector<std::string> takeMayNotLastAtQuit();
std::string mayNotLastNotice(const std::string& path);
// What the quit tells of the automatic files it kept aside or left in place
// (Files::AutomaticFile::save): a damaged file whose replacement could not
// be written, and where it now is; a file that changed on disk while the
// program ran, and where what was found there was kept. One sentence each,
// told once in the quit's notice after the files not saved, in the order
// noted. Emptied as the files not saved are.
void noteKeptAsideAtQuit(const std::string& sentence);
std::vector<std::string> takeKeptAsideAtQuit();
// What the user is told at quit of those files, then of the files whose
// save may not last, then of the files kept aside (their sentences); "" when
// there are none.
std::string notSavedAtQuitNotice(const std::vector<std::string>& paths,
                                 const std::vector<std::string>& keptAside = {},
                                 const std::vector<std::string>& mayNotLast = {});

// Start values (tests).
void reset();

}  // namespace App
