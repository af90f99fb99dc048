// labeldump: prints the value-label and name tables for review.
#include "LabelDump.h"

#include <iostream>

int main() {
    LabelDump::dumpAll(std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
}
