// The program itself, started by a test as a process of its own on a
// configuration folder the test gives it, so that what a user's system does
// to it (a signal, a second copy, the display going away) is done to the real
// program. It ends with the test program (ChildProcess.h).
#pragma once
#include "ChildProcess.h"
#include "WaitFor.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace programtest {

namespace fs = std::filesystem;

// How long a copy of the program may take to start or to end on a busy
// machine (the sanitized build among them) before its test fails.
constexpr int kProgramDeadlineMs = 180000;

// The processes that hold the system's lock (flock) on file now, as the
// system lists them (/proc/locks): looked at without touching the lock, so
// that a copy starting meanwhile never meets the test's own look.
inline std::vector<long> lockHolders(const fs::path& file) {
    std::vector<long> pids;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return pids;
    char id[64];
    std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        std::istringstream words(line);
        std::string number, kind, advisory, mode, device;
        long pid = 0;
        if (!(words >> number >> kind)) continue;
        if (kind == "->") words >> kind;  // a lock waiting for this one
        if (kind == "FLOCK" && words >> advisory >> mode >> pid >> device && device == id) pids.push_back(pid);
    }
    return pids;
}

inline bool lockHeld(const fs::path& file) { return !lockHolders(file).empty(); }

// How a copy's process starts, besides its environment.
struct StartedAs {
    // Which of SIGTERM, SIGHUP, SIGINT and SIGPIPE it finds ignored, as
    // nohup leaves SIGHUP.
    std::vector<int> ignoring;
    // Its standard error is a pipe whose reader has gone (a launcher's log
    // that ended): what it writes there fails, or ends it by SIGPIPE.
    bool errorsToAClosedPipe = false;
    // These of its standard streams (0, 1, 2) are closed, as a launcher or
    // a script that starts it with 2>&- leaves them.
    std::vector<int> closedStreams;
    // The program started: the program itself, or one built like it for a
    // test (the program short of memory).
    std::string program = KCUBE_PROGRAM;
};

// How a process meets a signal now.
enum class Disposition { Default, Ignored, Caught };
inline std::ostream& operator<<(std::ostream& out, Disposition d) {
    return out << (d == Disposition::Caught ? "caught" : d == Disposition::Ignored ? "ignored" : "default");
}

class ProgramCopy {
public:
    // Starts the program with XDG_CONFIG_HOME at configHome, on the offscreen
    // platform and the in-process MIDI loopback unless env says otherwise
    // (each entry NAME=VALUE; an empty VALUE removes NAME). It meets the
    // signals as a program started from a terminal does, whatever this test
    // program ignores, but for those that startedAs ignores.
    explicit ProgramCopy(const fs::path& configHome, const std::vector<std::pair<QString, QString>>& env = {},
                         const StartedAs& startedAs = {}) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome.string()));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("KCUBE_MIDI_API", "loopback");
        for (const auto& [name, value] : env) {
            if (value.isEmpty())
                e.remove(name);
            else
                e.insert(name, value);
        }
        process_.setProcessEnvironment(e);
        int closedPipe[2] = {-1, -1};
        if (startedAs.errorsToAClosedPipe && ::pipe2(closedPipe, O_CLOEXEC) == 0) ::close(closedPipe[0]);
        const int errorsTo = closedPipe[1];
        const pid_t parent = ::getpid();
        // The child shares this process's memory until it starts the
        // program: it reads plain values only, held inside the function
        // (16 bytes at most, which std::function keeps in place).
        std::uint32_t ignoring = 0;  // the signals here are all below 32
        for (int sig : startedAs.ignoring) ignoring |= 1U << (sig - 1);
        std::uint32_t closed = 0;
        for (int fd : startedAs.closedStreams) closed |= 1U << fd;
        // What the child does goes through childside alone (ChildProcess.h).
        process_.setChildProcessModifier([parent, errorsTo, ignoring, closed] {
            childside::endsWithParent(parent, SIGTERM);
            childside::meetSignal(SIGTERM, (ignoring >> (SIGTERM - 1)) & 1);
            childside::meetSignal(SIGHUP, (ignoring >> (SIGHUP - 1)) & 1);
            childside::meetSignal(SIGINT, (ignoring >> (SIGINT - 1)) & 1);
            childside::meetSignal(SIGPIPE, (ignoring >> (SIGPIPE - 1)) & 1);
            childside::blockNone();
            if (errorsTo >= 0) childside::moveDescriptor(errorsTo, STDERR_FILENO);
            for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
                if ((closed >> fd) & 1) childside::closeDescriptor(fd);
        });
        process_.start(QString::fromStdString(startedAs.program), {});
        started_ = process_.waitForStarted(kProgramDeadlineMs) && (!startedAs.errorsToAClosedPipe || errorsTo >= 0);
        if (errorsTo >= 0) ::close(errorsTo);
    }
    ~ProgramCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(kProgramDeadlineMs);
        }
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    bool started() const { return started_; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // Waits until the copy holds the lock file lockFile, or has ended.
    bool waitUntilItHolds(const fs::path& lockFile) {
        const auto holds = [&] {
            const std::vector<long> holders = lockHolders(lockFile);
            return std::find(holders.begin(), holders.end(), long(pid())) != holders.end();
        };
        return started_ && testwait::waitFor([&] { return holds() || !running(); }, kProgramDeadlineMs) && holds();
    }
    // Waits until the copy has written text to standard error, or has ended.
    bool waitUntilItSays(const std::string& text) {
        const auto said = [&] {
            err_ += process_.readAllStandardError().toStdString();
            return err_.find(text) != std::string::npos;
        };
        return started_ && testwait::waitFor([&] { return said() || !running(); }, kProgramDeadlineMs) && said();
    }
    // What an interrupted save leaves in a preferences folder, which the
    // program's start-up removes as it begins to read the files there.
    static constexpr const char* kLeftByAnInterruptedSave = "kcubed.ini.tmp0badcafe";
    static void leaveInterruptedSave(const fs::path& prefs) {
        fs::create_directories(prefs);
        std::ofstream(prefs / kLeftByAnInterruptedSave) << "half a settings file";
    }
    // Waits until the copy's start-up has begun to read the files in prefs,
    // seen as it removes what leaveInterruptedSave left there before the
    // copy started; false when the copy ended first.
    bool waitUntilItReads(const fs::path& prefs) {
        const fs::path left = prefs / kLeftByAnInterruptedSave;
        return started_ && testwait::waitFor([&] { return !fs::exists(left) || !running(); }, kProgramDeadlineMs) &&
               running();
    }

    bool signal(int sig) const { return running() && ::kill(static_cast<pid_t>(pid()), sig) == 0; }
    // How the copy meets sig now, as the system tells (/proc/PID/status);
    // Default when it has ended.
    Disposition disposition(int sig) const {
        std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
        const unsigned long long bit = 1ULL << (sig - 1);
        Disposition found = Disposition::Default;
        for (std::string line; running() && std::getline(status, line);) {
            const auto mask = [&line] { return std::stoull(line.substr(line.find(':') + 1), nullptr, 16); };
            if (line.rfind("SigIgn:", 0) == 0 && (mask() & bit)) found = Disposition::Ignored;
            if (line.rfind("SigCgt:", 0) == 0 && (mask() & bit)) found = Disposition::Caught;
        }
        return found;
    }
    bool waitForEnd() {
        return testwait::waitFor([&] { return !running(); }, kProgramDeadlineMs);
    }
    // Ended by itself, with this exit code (not by a signal).
    bool exitedWith(int code) const {
        return !running() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == code;
    }
    // What the copy wrote to standard error so far, and how it ended, for a
    // failing case to show.
    std::string said() {
        err_ += process_.readAllStandardError().toStdString();
        std::string how;
        if (!running())
            how = process_.exitStatus() == QProcess::NormalExit
                      ? "exit code " + std::to_string(process_.exitCode())
                      : "ended by signal " + std::to_string(process_.exitCode()) + " (" +
                            process_.errorString().toStdString() + ")";
        else
            how = "still running";
        return "[the program: " + how + "; its standard error: " + err_ + "]";
    }

private:
    QProcess process_;
    bool started_ = false;
    std::string err_;
};

}  // namespace programtest
