// Entry point of the widget tests: one QApplication for all tests of the program.
// A program that needs a JACK server (KCUBE_TEST_NEEDS_JACK) runs no test
// without one and says so to ctest as a skip; with one, it watches it
// (tests/support/JackServer.h).
#include <QApplication>
#include <gtest/gtest.h>
#ifdef KCUBE_TEST_NEEDS_JACK
#include "JackServer.h"
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifdef KCUBE_TEST_NEEDS_JACK
    if (!jacktest::watchServer()) return jacktest::noServer();
#endif
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
