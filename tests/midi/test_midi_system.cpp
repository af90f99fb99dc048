#include "MidiTestKit.h"
#include "ResetAll.h"
#include "StuckReaderGuard.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiSystem.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using MidiSystem::Api;
using MidiSystem::ErrorKind;

TEST(MidiApiChoice, EnvironmentBeforeSetting) {
    const QString home = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/cfg");
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
    {
        QSettings s(QStringLiteral("KuvoCubeSE"), QStringLiteral("KuvoCubeSE"));
        s.setValue(QStringLiteral("midi/api"), QStringLiteral("jack"));
    }
    const std::pair<const char*, Api> cases[] = {
        {"alsa", Api::Alsa}, {" JACK ", Api::Jack}, {"Loopback", Api::Loopback}, {"coreaudio", Api::Auto}};
    for (const auto& [env, api] : cases) {
        qputenv("KCUBE_MIDI_API", env);
        EXPECT_EQ(MidiSystem::chosenApi(), api) << env;
    }
    qunsetenv("KCUBE_MIDI_API");
    EXPECT_EQ(MidiSystem::chosenApi(), Api::Jack);  // from the setting
}

// A named pipe, or a link to one, in the settings file's place is not opened
// (it would hold the start-up): the choice is Auto at once, and said on
// standard error.
TEST(MidiApiChoice, ASettingsFileThatIsNoRegularFileIsNotRead) {
    namespace fs = std::filesystem;
    const fs::path home = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp")).toStdString() + "/cfg-pipe";
    fs::remove_all(home);
    fs::create_directories(home / "KuvoCubeSE");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.string()));
    qunsetenv("KCUBE_MIDI_API");
    const fs::path file = home / "KuvoCubeSE" / "KuvoCubeSE.conf";
    const fs::path pipe = home / "pipe";
    ASSERT_TRUE(makePipe(pipe.string()));
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a pipe" : "a pipe");
        fs::remove(file);
        if (link)
            fs::create_symlink(pipe, file);
        else
            ASSERT_TRUE(makePipe(file.string()));
        StuckReaderGuard guard({pipe.string(), file.string()});
        testing::internal::CaptureStderr();
        EXPECT_EQ(MidiSystem::chosenApi(), Api::Auto);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(guard.freed()) << "the settings file was opened";
        EXPECT_NE(err.find(file.string() + " is not a regular file"), std::string::npos) << err;
    }
}

TEST(MidiApiChoice, LoopbackGivesAClientOfTheInProcessSystem) {
    resetAll();
    MidiLoopback::addDevice("Kuvo Cube", nullptr);
    qputenv("KCUBE_MIDI_API", "loopback");
    auto client = MidiSystem::make();
    ASSERT_TRUE(client->ok());
    ASSERT_EQ(client->sources().size(), 1u);
    EXPECT_EQ(client->sources()[0]->name, "Kuvo Cube");
    qunsetenv("KCUBE_MIDI_API");
    resetAll();
}

// ---- MIDI errors: a trace on standard error, once per kind ----

int tracedLines(const std::string& err) {
    int n = 0;
    for (std::size_t at = err.find("KuvoCubeSE: MIDI error"); at != std::string::npos;
         at = err.find("KuvoCubeSE: MIDI error", at + 1))
        ++n;
    return n;
}

TEST(MidiErrors, EachKindIsReportedOnceARunWithItsPortAndMessage) {
    struct Case {
        ErrorKind kind;
        const char* port;
        const char* message;
        bool written;
    };
    const Case cases[] = {
        {ErrorKind::MemoryError, "inport", "out of memory", true},
        {ErrorKind::MemoryError, "outport to Kuvo Cube:0", "out of memory again", false},
        {ErrorKind::ThreadError, "InportKBD", "no thread", true},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MidiSystem::reportError(c.kind, c.port, c.message), c.written) << c.message;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tracedLines(err), c.written ? 1 : 0) << err;
        if (c.written) {
            EXPECT_NE(err.find(c.port), std::string::npos) << err;
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
}

TEST(MidiErrors, AlsaWithoutASequencerIsReportedOnceAndGivesNoClient) {
    qputenv("KCUBE_MIDI_API", "alsa");
    testing::internal::CaptureStderr();
    auto first = MidiSystem::make();
    auto second = MidiSystem::make();
    const std::string err = testing::internal::GetCapturedStderr();
    qunsetenv("KCUBE_MIDI_API");
    if (first->ok()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    EXPECT_FALSE(second->ok());
    EXPECT_EQ(tracedLines(err), 1) << err;
    EXPECT_NE(err.find("on outport"), std::string::npos) << err;
}

// A client that cannot open names what it found missing: the systems it
// tried. The JACK server asked for is one that does not run.
TEST(MidiErrors, AFailedClientNamesTheSystemsItFoundMissing) {
    using miditest::ScopedEnv;
    {
        ScopedEnv alsa("KCUBE_MIDI_API", "alsa");
        if (MidiSystem::make()->ok()) GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    ScopedEnv server("JACK_DEFAULT_SERVER", "kcube-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    struct Case {
        const char* api;  // "auto" names no system: ALSA, else JACK
        bool alsaSequencer;
        bool jackServer;
    };
    const Case cases[] = {{"alsa", true, false}, {"jack", false, true}, {"auto", true, true}};
    for (const Case& c : cases) {
        ScopedEnv api("KCUBE_MIDI_API", c.api);
        testing::internal::CaptureStderr();
        auto client = MidiSystem::make();
        testing::internal::GetCapturedStderr();
        ASSERT_FALSE(client->ok()) << c.api;
        EXPECT_EQ(client->missing().alsaSequencer, c.alsaSequencer) << c.api;
        EXPECT_EQ(client->missing().jackServer, c.jackServer) << c.api;
    }
}

// Left to choose, the program looks for the ALSA sequencer's device first:
// where there is none, ALSA is not tried and nothing is said of it; JACK is
// tried, and what failed there is said once. With a sequencer asked for by
// name, ALSA is tried all the same.
TEST(MidiErrors, WithoutASequencerAStartSaysNothingOfAlsa) {
    using miditest::ScopedEnv;
    const QString home = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/cfg-none");
    QDir(home).removeRecursively();
    ScopedEnv config("XDG_CONFIG_HOME", home.toLocal8Bit().constData());
    ScopedEnv server("JACK_DEFAULT_SERVER", "kcube-test-no-such-server");
    ScopedEnv noStart("JACK_NO_START_SERVER", "1");
    ScopedEnv api("KCUBE_MIDI_API", "");  // empty: no choice

    testing::internal::CaptureStderr();
    auto client = MidiSystem::makeWithSequencerAt("/nonexistent/kcube-test/snd/seq");
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(client->ok());
    EXPECT_TRUE(client->missing().alsaSequencer);
    EXPECT_TRUE(client->missing().jackServer);
    for (const char* word : {"ALSA", "Alsa", "alsa", "seq"}) EXPECT_EQ(err.find(word), std::string::npos) << err;
    EXPECT_EQ(err.find("Cannot connect to server"), std::string::npos) << "libjack's own complaints: " << err;
}

}  // namespace
