// A disk whose folders cannot be synced, as one that reports an error (EIO)
// when a folder's new names are to be made durable: while a FailingFolderSync
// lives, every fsync of a folder by the program's own code fails, and every
// other sync goes through as before. A test program gets it by linking
// FailingFolderSync.cpp with -Wl,--wrap=fsync, which sends the program's own
// calls of fsync through it.
#pragma once

class FailingFolderSync {
public:
    FailingFolderSync();
    ~FailingFolderSync();
    FailingFolderSync(const FailingFolderSync&) = delete;
    FailingFolderSync& operator=(const FailingFolderSync&) = delete;

    // The syncs of folders that failed since it was made.
    int failed() const;
};
