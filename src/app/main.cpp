#include "app/AppQt.h"
#include "app/SessionEnd.h"

#include <memory>
#include <vector>

int main(int argc, char** argv) {
    SessionEnd::openClosedStandardStreams();
    SessionEnd::catchSignalsFromStart();
    // The arguments as given: Qt takes those it knows (-display, say) out of
    // argv, and an application made anew needs them again.
    int argcAsGiven = argc;
    std::vector<char*> argvAsGiven(argv, argv + argc + 1);
    auto app = std::make_unique<App::Application>(argc, argv);
    const int rc = app->qtHasItsThreads() ? App::runProgram()
                                          : App::tellThreadsRefused(app, argcAsGiven, argvAsGiven.data());
    return SessionEnd::runOver(rc);
}
