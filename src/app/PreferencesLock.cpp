#include "app/PreferencesLock.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace {

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string PreferencesLock::pathFor(const std::string& folder) { return withoutTrailingSlash(folder) + ".lock"; }

std::string PreferencesLock::alreadyRunningNotice(const std::string& folder) {
    return "KuvoCubeSE is already running with the files in " + withoutTrailingSlash(folder) +
           ".\n\nThis copy closes without reading or saving any of them, so that it cannot write over the work "
           "of the copy that is running. Go on in that copy, or quit it before you start the program again.";
}

PreferencesLock::PreferencesLock(const std::string& folder) {
    if (withoutTrailingSlash(folder).empty() || withoutTrailingSlash(folder) == "/") return;
    const QString path = QString::fromStdString(pathFor(folder));
    // The place beside the folder, which the start-up makes anyway on a
    // first run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    file_ = std::make_unique<QLockFile>(path);
    // Held for as long as the program runs: only a lock whose process is gone
    // is stale, never one that is merely old.
    file_->setStaleLockTime(0);
    if (file_->tryLock(0)) {
        state_ = State::Held;
        return;
    }
    state_ = file_->error() == QLockFile::LockFailedError ? State::HeldByAnotherCopy : State::NotAvailable;
    file_.reset();
}
