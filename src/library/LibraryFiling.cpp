/*
 * Files an item into a library category and puts off the message about a full one with a
 * zero-delay timer.
 */
#include "library/LibraryFiling.h"

#include "core/Library.h"
#include "protocol/RequestTimers.h"

LibraryFiling& LibraryFiling::instance() {
    static LibraryFiling filing;
    return filing;
}

void LibraryFiling::addToCategory(const PresetRef& item, int32_t cat) {
    if (Library::addToCategory(item, cat)) return;
    // A refusal for any other reason passes without a message.
    if (isFull(item) && Library::isCategoryFull(cat))
        RequestTimers::after(0, [cat] { Library::tellCategoryFull(cat, 1); });
}
