// kcube-test-jack-view NAME
//
// A JACK client of a test's own, in a process of its own, that looks at the
// server for the test and connects ports as a patchbay does: the client
// library keeps what it knows of a process's clients once for the whole
// process, so a client of the test must not live in the test's process
// while the program's client closes and opens there (Reset).
//
// It opens the client NAME (no ports, never activated) on the running JACK
// server, prints "ready", and then answers each line on its standard input
// with one line on its standard output. Fields are separated by tabs, as
// client and port names hold spaces:
//   clients<TAB>NAME...      how many of these clients are on the server: "N"
//   connect<TAB>FROM<TAB>TO  "ok", or "failed<TAB>CODE"
//   connections<TAB>PORT     "none" while the server shows it no such port,
//                            else "ports" and a tab and a name for each port
//                            connected to it
//   ports<TAB>PREFIX         "ports" and a tab and a name for each port on
//                            the server whose name begins with PREFIX
// A line it cannot read is answered "error<TAB>WHAT". It exits 0 once its
// standard input ends (the test program ended, in any way), and 1, saying
// why on standard error, when there is no server or once the server goes.
#include <jack/jack.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string::size_type from = 0;
    for (;;) {
        const auto tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) return out;
        from = tab + 1;
    }
}

std::string answer(jack_client_t* client, const std::vector<std::string>& f) {
    if (f[0] == "clients" && f.size() >= 2) {
        int n = 0;
        for (std::size_t i = 1; i < f.size(); ++i)
            if (char* uuid = jack_get_uuid_for_client_name(client, f[i].c_str())) {
                ++n;
                jack_free(uuid);
            }
        return std::to_string(n);
    }
    if (f[0] == "connect" && f.size() == 3) {
        const int code = jack_connect(client, f[1].c_str(), f[2].c_str());
        return code == 0 ? "ok" : "failed\t" + std::to_string(code);
    }
    if (f[0] == "ports" && f.size() == 2) {
        std::string line = "ports";
        if (const char** names = jack_get_ports(client, nullptr, nullptr, 0)) {
            for (const char** n = names; *n; ++n)
                if (std::string(*n).rfind(f[1], 0) == 0) line += std::string("\t") + *n;
            jack_free(names);
        }
        return line;
    }
    if (f[0] == "connections" && f.size() == 2) {
        const jack_port_t* port = jack_port_by_name(client, f[1].c_str());
        if (!port) return "none";
        std::string line = "ports";
        if (const char** names = jack_port_get_all_connections(client, port)) {
            for (const char** n = names; *n; ++n) line += std::string("\t") + *n;
            jack_free(names);
        }
        return line;
    }
    return "error\tunknown command \"" + f[0] + "\" or wrong number of fields";
}

void serverGone(void*) {
    static const char notice[] = "kcube-test-jack-view: the JACK server went away\n";
    const ssize_t written = write(STDERR_FILENO, notice, sizeof notice - 1);
    (void)written;
    _exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kcube-test-jack-view NAME\n");
        return 2;
    }
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, nullptr);
    if (!client) {
        std::fprintf(stderr, "kcube-test-jack-view: no JACK server\n");
        return 1;
    }
    jack_on_shutdown(client, serverGone, nullptr);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) std::cout << answer(client, fields(line)) << std::endl;
    jack_client_close(client);
    return 0;
}
