// A dummy JACK server of a test's own, named for this run, and the unit
// emulator program on it, for the tests that stop, stall or restart the
// server the program runs on; the server every other JACK test runs on stays
// as it is. A process that opens a client on this server may have no client
// on another one meanwhile: libjack takes the first server a process reaches
// for the one whose ports it lists for as long as any client of that process
// is open. Each ends with the test program however that ends.
#pragma once
#include "ChildProcess.h"
#include "WaitFor.h"
#include "midi/JackMidi.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace ownjack {

// How long a start may take on a loaded machine before the test fails.
constexpr int kStartDeadlineMs = 120000;

inline QString pid() { return QString::number(QCoreApplication::applicationPid()); }

// The folder for the logs (KCUBE_TEST_TMP, or /tmp).
inline QString tmp() {
    const QString dir = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp"));
    QDir().mkpath(dir);
    return dir;
}

class Server {
public:
    // `purpose` makes the name its own among the test programs that run at
    // the same time ("kcube-<purpose>-<pid>").
    explicit Server(const QString& purpose) : name_(QStringLiteral("kcube-%1-%2").arg(purpose, pid())) {}
    ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const QString& name() const { return name_; }
    // Started, and answering a client (JACK_DEFAULT_SERVER must name it);
    // `portMax`, when given, is the most ports the server holds.
    bool start(int portMax = 0) {
        jackd_.setProgram(QStringLiteral("jackd"));
        QStringList args{"-n", name_, "--no-realtime", "--sync", "--timeout", "400"};
        if (portMax > 0) args << "--port-max" << QString::number(portMax);
        jackd_.setArguments(args + QStringList{"-d", "dummy", "-r", "48000", "-p", "1024"});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_NO_AUDIO_RESERVATION", "1");
        jackd_.setProcessEnvironment(env);
        jackd_.setProcessChannelMode(QProcess::MergedChannels);
        jackd_.setStandardOutputFile(tmp() + "/" + name_ + "-jackd.log", QIODevice::Append);
        // Killed, not terminated, when the test program ends: a server the
        // test stopped takes no other signal.
        const pid_t parent = ::getpid();
        jackd_.setChildProcessModifier([parent] { childside::endsWithParent(parent, SIGKILL); });
        jackd_.start();
        if (!jackd_.waitForStarted(kStartDeadlineMs)) return false;
        return testwait::waitFor(
            [&] {
                std::string error;
                return jackd_.state() == QProcess::Running &&
                       JackMidi::Client::open(("kcube-own-probe " + pid()).toStdString(), {}, {}, error) != nullptr;
            },
            kStartDeadlineMs);
    }
    // Stops the server's process where it is (SIGSTOP): it is there, but
    // runs no period and answers nothing until pause() is undone by resume().
    bool pause() const { return running() && ::kill(static_cast<pid_t>(jackd_.processId()), SIGSTOP) == 0; }
    void resume() const {
        if (running()) ::kill(static_cast<pid_t>(jackd_.processId()), SIGCONT);
    }
    bool running() const { return jackd_.state() == QProcess::Running; }
    qint64 processId() const { return jackd_.processId(); }
    void stop() {
        if (!running()) return;
        resume();
        jackd_.terminate();
        if (!jackd_.waitForFinished(kStartDeadlineMs)) jackd_.kill();
    }

private:
    QString name_;
    QProcess jackd_;
};

// The server stopped where it is (SIGSTOP) for as long as this lives: there,
// but running no period and answering nothing. It runs again at the end,
// however the case ends, so that nothing is left waiting for it.
class Pause {
public:
    explicit Pause(const Server& server) : server_(server), paused_(server.pause()) {}
    ~Pause() { server_.resume(); }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    bool paused() const { return paused_; }

private:
    const Server& server_;
    bool paused_;
};

// Watches a call made while the server is stopped: when the call has not
// come back within `ms`, the server runs again, so that a call that waits
// for it (the fault a case looks for) comes back and the case fails instead
// of waiting for ever.
class ResumeUnlessBack {
public:
    ResumeUnlessBack(const Server& server, int ms)
        : watch_([this, &server, ms] {
              std::unique_lock<std::mutex> hold(lock_);
              if (changed_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return back_; })) return;
              resumed_ = true;
              server.resume();
          }) {}
    ~ResumeUnlessBack() { back(); }
    ResumeUnlessBack(const ResumeUnlessBack&) = delete;
    ResumeUnlessBack& operator=(const ResumeUnlessBack&) = delete;

    // The call is back: true when it came back by itself, with the server
    // still stopped.
    bool back() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            back_ = true;
        }
        changed_.notify_all();
        if (watch_.joinable()) watch_.join();
        return !resumed_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool back_ = false;
    bool resumed_ = false;
    std::thread watch_;  // last: it starts once the rest is there
};

// The unit emulator program on a server of the test's own, its port named
// "Kuvo Cube <purpose> <pid>".
class Unit {
public:
    // log: where it writes what it receives (none when empty).
    Unit(const Server& server, const QString& purpose, const QString& log = {})
        : server_(server), purpose_(purpose), log_(log) {}
    ~Unit() { stop(); }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    bool start() {
        sim_.setProgram(QStringLiteral(KCUBE_UNITSIM));
        QStringList args{"--name", QStringLiteral("Kuvo Cube %1 %2").arg(purpose_, pid()), "--timeout", "1800"};
        if (!log_.isEmpty()) args << "--log" << log_;
        sim_.setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_DEFAULT_SERVER", server_.name());
        env.insert("KCUBE_MIDI_API", "jack");
        sim_.setProcessEnvironment(env);
        childtest::endsWithThisProgram(sim_);
        sim_.start();
        QByteArray out;
        return sim_.waitForStarted(kStartDeadlineMs) &&
               testwait::waitFor([&] { return out.append(sim_.readAllStandardOutput()).contains("ready") ||
                                              sim_.state() != QProcess::Running; },
                                 kStartDeadlineMs) &&
               sim_.state() == QProcess::Running;
    }
    void stop() {
        if (sim_.state() == QProcess::NotRunning) return;
        sim_.terminate();
        if (!sim_.waitForFinished(kStartDeadlineMs)) sim_.kill();
    }

private:
    const Server& server_;
    QString purpose_;
    QString log_;
    QProcess sim_;
};

}  // namespace ownjack
