#include "app/Wiring.h"

#include "ccmap/CNtMapModuleQt.h"
#include "ccmap/CntSetupView.h"
#include "core/App.h"
#include "core/Views.h"
#include "drumseq/LSeqView.h"
#include "drumseq/SeqViewAdaptor.h"
#include "editor/L_Menu_Module.h"
#include "editor/WebPages.h"
#include "library/LibraryFiling.h"
#include "midi/Module2.h"
#include "protocol/UnitMsg.h"
#include "protocol/VORN_MIDI_Module.h"
#include "templates/TemplateViews.h"

namespace Wiring {

void connectLogic() {
    Module2::onSysex = VORN_MIDI_Module::MidiExclRec;
    Module2::sendIdentityRequest = [] { VORN_MIDI_Module::Send_sysex(UnitMsg::IdentityRequest()); };
    // A MIDI start or stop from the unit sets the drum transport's run state.
    Module2::onParLedSeqOn = [](int32_t on) { L_Menu_Module::ParLedSeqOn = on; };
    CNtMapModule::installMapping();
    // "Add Current": the edit-buffer dump parser files into the library store.
    LibraryStore::set(&LibraryFiling::instance());
    WriteSndView::setMaker(nullptr);
    CntSetupView::setMaker(nullptr);
    SeqViewAdaptor::uninstall();
    LSeqView::setMaker(nullptr);
    RunnerSView::setMaker(nullptr);
    App::quitProgram = nullptr;
    WebPages::openUrl = nullptr;
    TemplateViews::clearFactories();
}

}  // namespace Wiring
