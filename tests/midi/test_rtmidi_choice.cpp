/*
 * Checks that the environment variable KCUBE_MIDI_API decides the MIDI system before the saved
 * setting does, and that the loopback choice yields a working client. The environment belongs to
 * the whole process, so both tests unset that variable at their end.
 */
#include "ResetAll.h"
#include "midi/MidiLoopback.h"
#include "midi/RtMidiClient.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using RtMidiClient::Api;

TEST(MidiApiChoice, EnvironmentBeforeSetting) {
    const QString home = qEnvironmentVariable("KCUBE_TEST_TMP", QStringLiteral("/tmp")) + QStringLiteral("/cfg");
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
    {
        // The inner scope destroys the object, which writes the setting out before it is read
        // back.
        QSettings s(QStringLiteral("KuvoCubeSE"), QStringLiteral("KuvoCubeSE"));
        s.setValue(QStringLiteral("midi/api"), QStringLiteral("jack"));
    }
    // Case and outer spaces do not matter; an unknown name gives Auto, not the saved jack.
    const std::pair<const char*, Api> cases[] = {
        {"alsa", Api::Alsa}, {" JACK ", Api::Jack}, {"Loopback", Api::Loopback}, {"coreaudio", Api::Auto}};
    for (const auto& [env, api] : cases) {
        qputenv("KCUBE_MIDI_API", env);
        EXPECT_EQ(RtMidiClient::chosenApi(), api) << env;
    }
    qunsetenv("KCUBE_MIDI_API");
    EXPECT_EQ(RtMidiClient::chosenApi(), Api::Jack);  // from the setting
}

TEST(MidiApiChoice, LoopbackGivesAClientOfTheInProcessSystem) {
    resetAll();
    MidiLoopback::addDevice("Kuvo Cube", nullptr);
    qputenv("KCUBE_MIDI_API", "loopback");
    auto client = RtMidiClient::make();
    ASSERT_TRUE(client->ok());
    ASSERT_EQ(client->sources().size(), 1u);
    EXPECT_EQ(client->sources()[0]->name, "Kuvo Cube");
    qunsetenv("KCUBE_MIDI_API");
    resetAll();
}

}  // namespace
