// PreferencesLock: one copy of the program at a time on a preferences folder.
// A second copy started on the same folder would read the files the first
// one is changing, and whichever quit last would write over the other's work.
#pragma once
#include <string>

// The lock of a preferences folder, tried when made and held until it goes:
// the run holds it from its start to the end of its quit. It is a lock of the
// system (flock) on the file KuvoCubeSE.lock inside the folder, taken through
// the folder's real path, so that every path that leads to the folder (a
// linked folder among them) meets the same lock, and it can be made wherever
// the folder can be written to. The system drops it when the process that
// holds it ends, however it ends: what a copy leaves behind never keeps the
// next one off. The file stays between runs; its content means nothing.
//
// The file is opened read-only, so a folder made read-only with the file
// already in it still locks. Whatever stands in the file's place that is not
// a file the program can open (a folder, a link, a pipe) is moved aside to
// the first free name of KuvoCubeSE.lock.bad, .bad.1, ... and the lock made
// anew; a file of this user that cannot be read is given its read permission
// back. Both happen while the folder itself is locked, so that two copies
// starting together never each make a lock of their own.
class PreferencesLock {
public:
    enum class State {
        Held,               // this copy holds the folder
        HeldByAnotherCopy,  // a running copy of the program holds it
        NotAvailable,       // no lock could be made (no folder, no file, no lock on it): nothing is held
    };

    explicit PreferencesLock(const std::string& folder);
    ~PreferencesLock();
    PreferencesLock(const PreferencesLock&) = delete;
    PreferencesLock& operator=(const PreferencesLock&) = delete;

    State state() const { return state_; }
    // The lock file, in the folder's real path ("" when the folder has none).
    const std::string& file() const { return file_; }
    // Why no lock could be made (the system's words): "" unless NotAvailable.
    const std::string& failure() const { return failure_; }
    // Where what stood in the lock file's place was moved ("" when nothing was).
    const std::string& movedAside() const { return movedAside_; }

    // The lock file's name inside the folder.
    static constexpr const char* kFileName = "KuvoCubeSE.lock";
    // Where the lock of folder (with or without its trailing "/") lies, along
    // the path as given.
    static std::string pathFor(const std::string& folder);
    // What a second copy tells the user before it ends: the folder as given,
    // then the lock file the running copy holds.
    static std::string alreadyRunningNotice(const std::string& folder, const std::string& lockFile);
    // What a copy that could make no lock on a folder it can write to tells
    // the user before it goes on.
    static std::string notLockedNotice(const std::string& folder, const std::string& lockFile,
                                       const std::string& failure);
    // What the user is told when something that is not a file stood in the
    // lock file's place and was moved aside.
    static std::string movedAsideNotice(const std::string& lockFile, const std::string& movedTo);

private:
    int fd_ = -1;
    State state_ = State::NotAvailable;
    std::string file_;
    std::string failure_;
    std::string movedAside_;
};
