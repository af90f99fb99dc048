#include "app/AppQt.h"

int main(int argc, char** argv) {
    App::Application app(argc, argv);
    return App::runProgram();
}
