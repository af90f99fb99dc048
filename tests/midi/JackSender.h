// A JACK MIDI source of the test's own in a process of its own
// (kcube-test-jack-sender, whose path the test program gets as
// KCUBE_JACK_SENDER): the source of control changes and clocks that a test
// sends to the program's inputs while the program's client closes and opens
// (Reset). The client library keeps what it knows of a process's clients
// once for the whole process: a source in the test's own process could
// still signal, from its process thread, the wake-up word of the program's
// client that the same process had just closed, as no real device can.
//
// Its ports are "pedal" and "clock". Steady, it sends a burst of control
// changes (B3 07 i) from "pedal" and of clocks from "clock" on every period
// of the server, so that messages keep arriving while the test's thread
// closes and opens the program's inputs; quiet, it sends only what the test
// gives it. The process is ended by its own id when the object goes, also
// when the case fails, and ends with the test program when that crashes.
#pragma once
#include "ChildProcess.h"
#include "WaitFor.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace jacksender {

class Sender {
public:
    enum class Mode { Quiet, Steady };
    // Messages of each kind a period while steady.
    static constexpr int kBurst = 32;

    Sender(const QString& name, Mode mode) {
        process_.setProgram(QStringLiteral(KCUBE_JACK_SENDER));
        process_.setArguments(mode == Mode::Steady ? QStringList{name, QStringLiteral("--steady")} : QStringList{name});
        childtest::endsWithThisProgram(process_);
        process_.start();
        if (!process_.waitForStarted(kDeadlineMs)) return;
        QByteArray out;
        testwait::waitFor(
            [&] {
                out += process_.readAllStandardOutput();
                return out.contains("ready\n") || process_.state() != QProcess::Running;
            },
            kDeadlineMs);
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3 && fields[0] == "ports") {
                pedal_ = QString::fromUtf8(fields[1]);
                clock_ = QString::fromUtf8(fields[2]);
            }
        }
        running_ = out.contains("ready\n") && !pedal_.isEmpty() && process_.state() == QProcess::Running;
    }
    ~Sender() { end(); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool running() const { return running_; }
    // What it said on standard error, for a start that failed.
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
    // The names of its ports as the program lists them ("client:port").
    QString pedalName() const { return pedal_; }
    QString clockName() const { return clock_; }

    // Sends a message from "pedal" in the server's next period or soon after.
    void sendFromPedal(const std::vector<unsigned char>& message) {
        QByteArray line("pedal");
        for (const unsigned char b : message) line += ' ' + QByteArray::number(b, 16);
        process_.write(line + '\n');
        process_.waitForBytesWritten(kDeadlineMs);
    }

    // Ends the process (SIGTERM to its own id; it closes its client) and
    // waits for it; killed, by the same id, when it has not ended by then.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(kDeadlineMs)) {
            process_.kill();
            process_.waitForFinished(kDeadlineMs);
        }
    }

private:
    // Only a start or an end that failed waits that long.
    static constexpr int kDeadlineMs = 120000;

    QProcess process_;
    QString pedal_, clock_;
    bool running_ = false;
};

}  // namespace jacksender
