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

// What a run holds while these ends are to be met; one at a time.
class Watch {
public:
    // From now on each of the three signals calls onSignal on the UI thread
    // (signals that came together call it once), and the session manager's
    // request to save and a broken connection to the display server call
    // saveNow, on the UI thread too. A signal that was ignored when the
    // program started (nohup ignores SIGHUP) stays ignored.
    Watch(std::function<void()> onSignal, std::function<void()> saveNow);
    // The signals are handled as before the Watch, and Qt's messages go
    // where they went.
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    // Drops the signals that came and were not handed on yet.
    static void forgetPending();
};

// Whether a message that Qt writes just before it ends the process tells
// that the connection to the display server broke ("The X11 connection
// broke ...", "The Wayland connection broke ...").
bool tellsBrokenDisplay(const char* message);

}  // namespace SessionEnd
