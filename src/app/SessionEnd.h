// SessionEnd: the ends of a run that come from outside the program, met so
// that the user's work is kept. SIGTERM (what a desktop sends at logout and
// shutdown), SIGHUP (the terminal closed) and SIGINT (Ctrl+C) would end the
// process at once, saving nothing; instead their handler only writes a byte
// to a socket that the event loop watches, and the UI thread is told. The
// session manager's request to save the program's work (a logout it may end
// without asking again) and the connection to the display server breaking
// (after which Qt ends the process itself) are told as a request to save now.
#pragma once
#include <functional>

namespace SessionEnd {

// Opens /dev/null on each of standard input, output and error that is closed
// (a launcher or a script that started the program with 2>&-), so that no
// descriptor the program makes later (the signals' socket, the display's
// connection, a file) takes its number and gets the lines meant for it.
// Call first thing in main, before anything opens a descriptor.
void openClosedStandardStreams();

// The program's signals from the first line of main to the process's end
// (a test that runs the program in its own process makes a Watch alone).
// SIGPIPE is ignored from now on: a message written to standard error whose
// reader has gone (a launcher's log that ended) fails, and the program goes
// on with its saves. SIGTERM, SIGHUP and SIGINT, unless ignored at start, are
// caught: one that comes before the run's Watch is made is handed to it
// once it is, and one that comes after runOver ends the process at once.
//
// Only a signal that this process caught counts: one that a child gets
// between its fork and its exec, while it still has this handler, ends that
// child as it would without the handler, and tells this process nothing.
//
// Tests only: with KCUBE_TEST_WAIT_FOR_SIGNAL_AT_START set in the
// environment, the program waits here until one of the three comes, so that
// a test can send one before anything else is done.
void catchSignalsFromStart();
// The run is over and every file written: from now on a signal ends the
// process at once with exitCode, and one that came since the run's Watch
// ended does so now. Where the run allowed it (endAtOnceWhenOver), the
// program owns neither the clipboard nor the selection (which Qt hands to a
// clipboard manager as it ends) and no session manager is connected (whose
// connection Qt closes as it ends), the process then ends at once with
// exitCode, standard output and error flushed: the windows, Qt and the
// program's data are not taken down piece by piece when the process's end
// lets all of them go. Builds with the sanitizers always return, so that
// their leak check at the end still runs. Returns exitCode.
int runOver(int exitCode);
// Whether runOver may end the process at once: the run sets it once its quit
// has closed every window, released the MIDI client and written every file.
void endAtOnceWhenOver(bool allowed);
// Qt's own end would never finish (it waits for a thread of its pool that
// the system refused to start): runOver ends the process at once, whatever
// the build and whatever Qt would have told others as it ended.
void mustEndAtOnceWhenOver();

// What a run holds while these ends are to be met; one at a time.
class Watch {
public:
    // From now on each of the three signals calls onSignal on the UI thread
    // (signals that came together call it once), and the session manager's
    // request to save and a broken connection to the display server call
    // saveNow, on the UI thread too. A signal that was ignored when the
    // program started (nohup ignores SIGHUP) stays ignored. One that came
    // since catchSignalsFromStart calls onSignal as soon as the event loop
    // runs.
    Watch(std::function<void()> onSignal, std::function<void()> saveNow);
    // The signals are handled as before the Watch, and Qt's messages go
    // where they went.
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Whether a signal came that was not handed on yet.
    static bool signalWaiting();
};

// Whether a message that Qt writes just before it ends the process tells
// that the connection to the display server broke ("The X11 connection
// broke ...", "The Wayland connection broke ...").
bool tellsBrokenDisplay(const char* message);

}  // namespace SessionEnd
