// A JACK server of the test's own that the test can stop where it is
// (SIGSTOP), with the unit emulator program on it, for whole runs of the
// program; and a look at the connections on it. Skipped where there is no
// jackd to start it with. A test program holds one whole run in its own
// process on such a server: a second one there, on the next server, opens no
// client (a program's quit ends its process).
#pragma once
#include "../midi/JackServerKind.h"
#include "OwnJackServer.h"
#include "ResetAll.h"
#include "WaitFor.h"
#include "core/App.h"

#include <QString>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <functional>
#include <string>

namespace stoppable {

using testwait::waitFor;

// How long a wait lasts before what it waits for is taken as lost for good
// (the program's start on a loaded machine among them).
constexpr int kStoppableDeadlineMs = 180000;

// A client of the test's own on the server, to see the program's
// connections; closed before the server stops, as its close would wait for
// the server.
class ServerLook {
public:
    ServerLook()
        : look_(jack_client_open(("kcube-stalled-look " + ownjack::pid()).toLatin1().constData(), JackNoStartServer,
                                 nullptr)) {}
    ~ServerLook() {
        if (look_) jack_client_close(look_);
    }
    ServerLook(const ServerLook&) = delete;
    ServerLook& operator=(const ServerLook&) = delete;

    // Whether the port is connected to `peer`.
    bool connected(const char* port, const std::string& peer) const {
        const jack_port_t* p = look_ ? jack_port_by_name(look_, port) : nullptr;
        if (!p) return false;
        bool found = false;
        if (const char** names = jack_port_get_all_connections(look_, p)) {
            for (const char** n = names; *n; ++n) found = found || peer == *n;
            jack_free(names);
        }
        return found;
    }

private:
    jack_client_t* look_;
};

class OnStoppableServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = jackkind::whyNoServerOfItsOwn(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_NE(App::instance(), nullptr);
        qputenv("KCUBE_MIDI_API", "jack");
        qputenv("JACK_NO_START_SERVER", "1");
        qputenv("JACK_DEFAULT_SERVER", server.name().toLatin1());
        ASSERT_TRUE(server.start()) << "the test's own JACK server did not start";
        ASSERT_TRUE(unit.start());
        resetAll();
    }
    void TearDown() override { resetAll(); }

    // Waits until the program's output is connected to the unit's input.
    bool programOnTheUnit(const std::function<bool()>& gaveUp) const {
        const ServerLook look;
        const std::string unitIn =
            QStringLiteral("Kuvo Cube stalled %1:Kuvo Cube stalled %1").arg(ownjack::pid()).toStdString();
        return waitFor([&] { return look.connected("KuvoCubeSE:outport", unitIn) || gaveUp(); }, kStoppableDeadlineMs) &&
               !gaveUp();
    }

    ownjack::Server server{QStringLiteral("stalled")};
    ownjack::Unit unit{server, QStringLiteral("stalled")};
};

}  // namespace stoppable
