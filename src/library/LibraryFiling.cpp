#include "library/LibraryFiling.h"

#include "core/Vorn_Lib_Module.h"
#include "protocol/ProtoTimers.h"

LibraryFiling& LibraryFiling::instance() {
    static LibraryFiling filing;
    return filing;
}

void LibraryFiling::Libra_AddItem(const ProgRef& item, int32_t cat) {
    if (Vorn_Lib_Module::Libra_AddItem(item, cat)) return;
    if (isFull(item) && Vorn_Lib_Module::CategoryFull(cat))
        ProtoTimers::after(0, [cat] { Vorn_Lib_Module::Libra_TellFull(cat, 1); });
}
