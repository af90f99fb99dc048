// Entry point of the JACK layer's tests that need a server, without Qt: no
// test runs without a server (ctest reports a skip), and with one it is
// watched (tests/support/JackServer.h).
#include "JackServer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!jacktest::watchServer()) return jacktest::noServer();
    return RUN_ALL_TESTS();
}
