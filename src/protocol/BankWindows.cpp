/*
 * Plugs WriteSnd::get in as the maker behind WriteSndView, and unplugs it with a null maker.
 */
#include "protocol/BankWindows.h"

#include "core/Views.h"
#include "protocol/WriteSnd.h"

namespace BankWindows {

void install() {
    WriteSndView::setMaker([]() -> WriteSndView* { return WriteSnd::get(); });
}

void uninstall() { WriteSndView::setMaker(nullptr); }

}  // namespace BankWindows
