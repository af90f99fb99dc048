#include "app/AppQt.h"
#include "app/SessionEnd.h"

int main(int argc, char** argv) {
    SessionEnd::openClosedStandardStreams();
    SessionEnd::catchSignalsFromStart();
    App::Application app(argc, argv);
    return SessionEnd::runOver(App::runProgram());
}
