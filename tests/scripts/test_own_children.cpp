// The scripts that start a helper process and end it after (the JACK server
// of with-jack-server, the emulator of the end-to-end script, the Xvfb of
// on-virtual-display.sh) signal it only while it runs as their child: once
// it has ended, its id may be another process's. Each case runs a script in
// a PID namespace of its own, with a stand-in for the helper that notes its
// id and ends at once; the command the script runs meanwhile waits until that
// id is free, starts a stranger under it (through ns_last_pid) and returns.
// The stranger must still run when the script has ended.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcesses.h"

namespace {

using namespace scripttest;

void writeScript(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    fs::permissions(p, fs::perms::owner_all);
}

struct Script {
    const char* name;
    const char* helper;  // the program on PATH the script starts and ends
    // The command line, with $D the case's folder; $D/takeover is the
    // command to run in the helper's time.
    const char* command;
};

void PrintTo(const Script& s, std::ostream* os) { *os << s.name; }

class ScriptsSignalOnlyTheirOwnChildren : public ::testing::TestWithParam<Script> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "choosing the next process id (ns_last_pid) needs root";
        if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no PID namespace of its own can be made here";
        dir = fs::path("/tmp") / ("kcube-own-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const fs::path source = KCUBE_SOURCE_DIR;
        fs::create_directories(dir / "scripts");
        for (const char* script : {"with-jack-server", "stopping.bash", "run-helper.c"})
            if (fs::exists(source / "scripts" / script))
                fs::create_symlink(source / "scripts" / script, dir / "scripts" / script);
        fs::create_symlink(source / "tools/unitsim/tests/e2e.sh", dir / "e2e.sh");
        fs::create_symlink(source / "tests/app/on-virtual-display.sh", dir / "on-virtual-display.sh");
        // No JACK server ever answers the stand-in probe of with-jack-server;
        // one does the probe of the end-to-end script.
        writeScript(dir / "build/tools/jackprobe/kcube-jack-probe", "#!/bin/sh\nexit 1\n");
        writeScript(dir / "probe-yes", "#!/bin/sh\nexit 0\n");
        // The helper: notes its id (the first one started), says it is ready
        // (the emulator on its output, Xvfb its display on descriptor 3), and
        // ends.
        const std::string helper = "#!/bin/bash\n"
                                   "(set -C; echo $$ >\"$KCUBE_TEST_DIR/helper.pid\") 2>/dev/null\n"
                                   "echo ready\n"
                                   "{ echo 99 >&3; } 2>/dev/null\n"
                                   "exit 0\n";
        for (const char* name : {"jackd", "Xvfb", "sim"}) writeScript(dir / "bin" / name, helper);
        writeScript(dir / "takeover",
                    "#!/bin/bash\n"
                    "# Once the helper's id is free, a stranger takes it.\n"
                    "for _ in $(seq 1200); do [ -s \"$KCUBE_TEST_DIR/helper.pid\" ] && break; sleep 0.05; done\n"
                    "old=$(cat \"$KCUBE_TEST_DIR/helper.pid\")\n"
                    "for _ in $(seq 1200); do [ -e /proc/$old ] || break; sleep 0.05; done\n"
                    "echo $((old - 1)) >/proc/sys/kernel/ns_last_pid\n"
                    "sleep 1000 </dev/null >/dev/null 2>&1 &\n"
                    "echo $! >\"$KCUBE_TEST_DIR/stranger.pid\"\n");
        writeScript(dir / "harness",
                    "#!/bin/bash\n"
                    "export PATH=\"$KCUBE_TEST_DIR/bin:$PATH\" D=\"$KCUBE_TEST_DIR\"\n"
                    "eval \"$1\" >\"$D/script.log\" 2>&1 </dev/null\n"
                    "stranger=$(cat \"$D/stranger.pid\" 2>/dev/null)\n"
                    "if [ -z \"$stranger\" ] || [ \"$stranger\" != \"$(cat \"$D/helper.pid\")\" ]; then\n"
                    "  echo \"the helper's id was not taken: $(cat \"$D/helper.pid\") and $stranger\"\n"
                    "elif kill -0 \"$stranger\" 2>/dev/null; then echo 'the stranger runs on'; kill \"$stranger\"\n"
                    "else echo 'the stranger was ended'; fi\n");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    fs::path dir;
};

TEST_P(ScriptsSignalOnlyTheirOwnChildren, NotAProcessThatTookTheIdOfOneThatEnded) {
    const Script s = GetParam();
    const std::string run = "KCUBE_TEST_DIR='" + dir.string() + "' timeout 300 unshare --pid --fork --mount-proc '" +
                            (dir / "harness").string() + "' '" + s.command + "' >'" + (dir / "result").string() +
                            "' 2>&1";
    const int status = std::system(run.c_str());
    EXPECT_EQ(status, 0) << readFile(dir / "result");
    EXPECT_EQ(readFile(dir / "result"), "the stranger runs on\n") << s.name << ":\n" << readFile(dir / "script.log");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptsSignalOnlyTheirOwnChildren,
    ::testing::Values(Script{"with_jack_server", "jackd", "\"$D/scripts/with-jack-server\" \"$D/jackd.log\" \"$D/takeover\""},
                      Script{"e2e", "sim", "\"$D/e2e.sh\" \"$D/bin/sim\" \"$D/takeover\" \"$D/probe-yes\" \"$D/e2e\""},
                      Script{"on_virtual_display", "Xvfb", "\"$D/on-virtual-display.sh\" \"$D/takeover\""}),
    [](const ::testing::TestParamInfo<Script>& p) { return std::string(p.param.name); });

}  // namespace
