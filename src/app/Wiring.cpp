#include "app/Wiring.h"

#include "core/App.h"
#include "core/Views.h"
#include "library/LibraryFiling.h"
#include "midi/Module2.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"

namespace Wiring {

void connectLogic() {
    Module2::onSysex = VORN_MIDI_Module::MidiExclRec;
    Module2::sendIdentityRequest = [] { VORN_MIDI_Module::Send_sysex(UnitMsg::IdentityRequest()); };
    // "Add Current": the edit-buffer dump parser files into the library store.
    LibraryStore::set(&LibraryFiling::instance());
    WriteSndView::setMaker(nullptr);
    App::quitProgram = nullptr;
}

}  // namespace Wiring
