// The server as a patchbay sees it, for the tests that look at the program's
// clients and connections while it closes and opens its client (Reset): a
// client of the test's own in a process of its own (kcube-test-jack-view,
// whose path the test program gets as KCUBE_JACK_VIEW). The client library
// keeps what it knows of a process's clients (their wake-up words among it)
// once for the whole process, and a client of the test's process that
// handled late the notice of the program's old client leaving would clear
// the word just given to its new one.
//
// Each question is a line to the process and its answer the next line it
// prints, waited for (kAnswerMs at most). A process that has ended or does
// not answer in time fails the case once, with what it said on standard
// error; every question after that is answered "no" at once. The process
// ends when the object goes (its standard input ends), and with the test
// program when that crashes.
#pragma once
#include "ChildProcess.h"
#include "WaitFor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace jackview {

class ServerView {
public:
    ServerView() {
        process_.setProgram(QStringLiteral(KCUBE_JACK_VIEW));
        process_.setArguments({QStringLiteral("kcube-e2e-probe %1").arg(QCoreApplication::applicationPid())});
        childtest::endsWithThisProgram(process_);
        process_.start();
        ok_ = process_.waitForStarted(kAnswerMs) && ask("", kStartMs) == "ready";
    }
    ~ServerView() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kAnswerMs)) {
            process_.kill();  // by its own id
            process_.waitForFinished(kAnswerMs);
        }
    }
    ServerView(const ServerView&) = delete;
    ServerView& operator=(const ServerView&) = delete;
    bool ok() const { return ok_; }

    // Whether a client of exactly this name is on the server.
    bool clientNamed(const char* client) const { return ask(QByteArray("clients\t") + client) == "1"; }
    // The same, waited for: the view is told of a client opened a moment ago
    // a little later (PipeWire's JACK later than the JACK server).
    bool showsClient(const char* client) const {
        return comesTrue([&] { return clientNamed(client); });
    }
    // How many JACK clients the program holds: all would be named
    // "KuvoCubeSE", which the server makes unique with "-01", "-02", ...
    int programClients() const {
        QByteArray line("clients\tKuvoCubeSE");
        for (int i = 1; i < 100; ++i) line += QStringLiteral("\tKuvoCubeSE-%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        bool number = false;
        const int n = ask(line).toInt(&number);
        return number ? n : -1;
    }
    // Whether the program holds exactly one JACK client, waited for: the
    // view is told of a client opened or closed a moment ago a little later
    // (PipeWire's JACK later than the JACK server), and a client left behind
    // never goes.
    bool oneProgramClient() const {
        return comesTrue([&] { return programClients() == 1; });
    }
    // Connects two ports, as a patchbay does.
    bool connect(const char* from, const std::string& to) const {
        return ask(QByteArray("connect\t") + from + '\t' + QByteArray::fromStdString(to)) == "ok";
    }
    // Whether one of the program's ports ("KuvoCubeSE:InportKBD") is
    // connected to these ports alone, waited for: a change shows from the
    // server's next period on.
    bool connects(const char* port, const std::vector<std::string>& want) const {
        return comesTrue([&] { return connectionsOf(port) == want; });
    }
    // The ports connected to one of the program's ports; none while the
    // server shows the view's client no port of that name (PipeWire's JACK
    // shows it a port another client made a moment ago a little later).
    std::optional<std::vector<std::string>> connectionsOf(const char* port) const {
        const QByteArray answer = ask(QByteArray("connections\t") + port);
        const QList<QByteArray> fields = answer.split('\t');
        if (fields.front() != "ports") return std::nullopt;
        std::vector<std::string> list;
        for (qsizetype i = 1; i < fields.size(); ++i) list.push_back(fields[i].toStdString());
        return list;
    }

    // The ports on the server whose names begin with this prefix.
    std::vector<std::string> portsStartingWith(const std::string& prefix) const {
        const QList<QByteArray> fields = ask("ports\t" + QByteArray::fromStdString(prefix)).split('\t');
        std::vector<std::string> list;
        for (qsizetype i = 1; i < fields.size(); ++i) list.push_back(fields[i].toStdString());
        return list;
    }
    // Whether `holds` comes true within the bound only a hang passes; false
    // at once once the process has failed.
    template <typename Holds>
    bool comesTrue(Holds holds) const {
        return testwait::waitFor([&] { return broken_ || holds(); }, kDeadlineMs) && !broken_;
    }

private:
    // Only a process that failed waits that long.
    static constexpr int kAnswerMs = 60000;
    static constexpr int kStartMs = 120000;
    static constexpr int kDeadlineMs = 120000;

    // Sends `question` (none: only reads) and returns the next line printed;
    // empty, after failing the case once, when none came.
    QByteArray ask(const QByteArray& question, int ms = kAnswerMs) const {
        if (broken_) return {};
        if (!question.isEmpty()) {
            process_.write(question + '\n');
            process_.waitForBytesWritten(ms);
        }
        const QDeadlineTimer deadline(ms);
        while (!process_.canReadLine() && process_.state() == QProcess::Running && !deadline.hasExpired())
            process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        if (process_.canReadLine()) return process_.readLine().chopped(1);
        broken_ = true;
        process_.waitForFinished(0);
        ADD_FAILURE() << "kcube-test-jack-view gave no answer to \"" << question.toStdString() << "\" ("
                      << (process_.state() == QProcess::Running ? "still running" : "ended, status " + std::to_string(process_.exitCode()))
                      << "); it said: " << process_.readAllStandardError().toStdString();
        return {};
    }

    mutable QProcess process_;
    mutable bool broken_ = false;
    bool ok_ = false;
};

}  // namespace jackview
