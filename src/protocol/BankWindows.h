// The Write dialog is made when a dump asks for it. The program calls
// install() once at start-up.
#pragma once

namespace BankWindows {

void install();
// Takes the maker away again (tests).
void uninstall();

}  // namespace BankWindows
