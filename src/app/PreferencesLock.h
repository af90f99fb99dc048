// PreferencesLock: one copy of the program at a time on a preferences folder.
// A second copy started on the same folder would read the files the first
// one is changing, and whichever quit last would write over the other's work.
#pragma once
#include <QLockFile>

#include <memory>
#include <string>

// The lock of a preferences folder, tried when made and held until it goes:
// the run holds it from its start to the end of its quit. It is a lock file
// (QLockFile) beside the folder, named after it with ".lock" added
// (~/.config/KuvoCubeSE.lock for ~/.config/KuvoCubeSE/), so that it never
// stands among the program's own files and a folder made read-only while the
// program runs does not keep it there. The file names the process that holds
// it; a lock whose process no longer runs (a copy that crashed or was
// killed) is taken over.
class PreferencesLock {
public:
    enum class State {
        Held,               // this copy holds the folder
        HeldByAnotherCopy,  // a running copy of the program holds it
        NotAvailable,       // no lock could be made (no folder, a read-only place): nothing is held
    };

    explicit PreferencesLock(const std::string& folder);
    State state() const { return state_; }

    // Where the lock of folder (with or without its trailing "/") lies.
    static std::string pathFor(const std::string& folder);
    // What a second copy tells the user before it ends.
    static std::string alreadyRunningNotice(const std::string& folder);

private:
    std::unique_ptr<QLockFile> file_;
    State state_ = State::NotAvailable;
};
