// Hooks the bank Receive and Transmit windows and the Write dialog into the
// unit protocol's views, so that the dump parsers reach them: the Write
// dialog is created when a dump asks for it, the transfer windows are reached
// only while they are open. The program calls install() once at start-up.
#pragma once

namespace BankWindows {

void install();
// Takes the hooks away again (tests).
void uninstall();

}  // namespace BankWindows
