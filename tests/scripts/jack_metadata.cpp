// kcube-test-jack-metadata set PORT VALUE | get PORT
//
// Sets, or prints, the pretty name (JACK metadata) of the port PORT on the
// JACK server that JACK_DEFAULT_SERVER names, or the default one: the test
// of the test run sets one on a user's server and reads it after the run.
// Exits 1, saying why on standard error, when the server does not answer,
// the port is not there or (get) it has no pretty name.
#include <jack/jack.h>
#include <jack/metadata.h>
#include <jack/uuid.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool set = argc == 4 && std::strcmp(argv[1], "set") == 0;
    const bool get = argc == 3 && std::strcmp(argv[1], "get") == 0;
    if (!set && !get) {
        std::fprintf(stderr, "usage: kcube-test-jack-metadata set PORT VALUE | get PORT\n");
        return 2;
    }
    jack_status_t status{};
    jack_client_t* client = jack_client_open("kcube-metadata", JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "kcube-test-jack-metadata: no JACK server answers (status 0x%x)\n", status);
        return 1;
    }
    int rc = 0;
    const jack_port_t* port = jack_port_by_name(client, argv[2]);
    if (!port) {
        std::fprintf(stderr, "kcube-test-jack-metadata: no port %s\n", argv[2]);
        rc = 1;
    } else if (set) {
        if (jack_set_property(client, jack_port_uuid(port), JACK_METADATA_PRETTY_NAME, argv[3], nullptr) != 0) {
            std::fprintf(stderr, "kcube-test-jack-metadata: the server did not take the pretty name\n");
            rc = 1;
        }
    } else {
        char* value = nullptr;
        char* type = nullptr;
        if (jack_get_property(jack_port_uuid(port), JACK_METADATA_PRETTY_NAME, &value, &type) != 0) {
            std::fprintf(stderr, "kcube-test-jack-metadata: %s has no pretty name\n", argv[2]);
            rc = 1;
        } else {
            std::printf("%s\n", value);
        }
        jack_free(value);
        jack_free(type);
    }
    jack_client_close(client);
    return rc;
}
