#include "app/Wiring.h"

#include "ccmap/ControllerMap.h"
#include "ccmap/ControllerMappingView.h"
#include "core/App.h"
#include "core/Views.h"
#include "drumseq/DrumBeat.h"
#include "drumseq/DrumBeatView.h"
#include "drumseq/DrumBeatViewAdaptor.h"
#include "editor/DrumTransport.h"
#include "editor/WebPages.h"
#include "library/LibraryFiling.h"
#include "midi/MidiInput.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitLink.h"
#include "templates/TemplateViews.h"

namespace Wiring {

void connectLogic() {
    MidiInput::onSysex = UnitLink::handleMessage;
    UnitLink::storeDrumBeat = DrumBeat::storeReceivedDrumBeat;
    MidiInput::sendIdentityRequest = UnitLink::askIdentity;
    // What the MIDI client lost, or may have lost, of the unit's answers is
    // asked for again soon by a running bank transfer.
    MidiInput::onPossibleLoss = TransferWait::linkMayHaveLost;
    // A MIDI start or stop from the unit sets the drum transport's run state.
    MidiInput::onDrumRunState = DrumTransport::setRunning;
    ControllerMap::installMapping();
    // "Add Current": the edit-buffer dump parser files into the library store.
    LibraryStore::set(&LibraryFiling::instance());
    WriteDialogView::setMaker(nullptr);
    ControllerMappingView::setMaker(nullptr);
    DrumBeatViewAdaptor::uninstall();
    DrumBeatView::setMaker(nullptr);
    DrumStepPointerView::setMaker(nullptr);
    App::quitProgram = nullptr;
    WebPages::openUrl = nullptr;
    TemplateViews::clearFactories();
}

}  // namespace Wiring
