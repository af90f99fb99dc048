#include "core/Module1.h"

#include "core/A____A.h"

namespace Module1 {

void copy_program_from(const ProgRef& prog) {
    auto copy = newProg();
    if (prog) {
        copy->Data = prog->Data;
        copy->Cat = prog->Cat;
        copy->Name = prog->Name;
    }
    A____A::COPY_PRG = copy;
}

}  // namespace Module1
