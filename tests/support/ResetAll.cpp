#include "ResetAll.h"

#include "app/Wiring.h"
#include "ccmap/ControllerMap.h"
#include "controls/ControllerMapTables.h"
#include "controls/ValueLabels.h"
#include "core/App.h"
#include "core/BankTransfer.h"
#include "core/CategoryNames.h"
#include "core/Clipboards.h"
#include "core/CurrentValues.h"
#include "core/Files.h"
#include "core/Library.h"
#include "core/PortChoice.h"
#include "core/SectionFiles.h"
#include "core/Selection.h"
#include "core/TemplateStore.h"
#include "core/UnitData.h"
#include "drumseq/DrumBeat.h"
#include "editor/ComputerKeys.h"
#include "editor/DrumTransport.h"
#include "editor/WindowOpacity.h"
#include "midi/EchoGuard.h"
#include "midi/MidiInput.h"
#include "midi/MidiLoopback.h"
#include "midi/MidiPorts.h"
#include "midi/Transport.h"
#include "protocol/ParameterChange.h"
#include "protocol/PendingRequests.h"
#include "protocol/RequestTimers.h"
#include "protocol/TransferWait.h"
#include "protocol/UnitCodes.h"
#include "protocol/UnitLink.h"
#include "protocol/UnitMsg.h"
#include "templates/Templates.h"

void resetAll() {
    // One line per module with state; a new module adds its own here.
    UnitData::reset();
    CurrentValues::reset();
    Selection::reset();
    CategoryNames::reset();
    App::reset();
    Clipboards::reset();
    SectionFiles::reset();
    TemplateStore::reset();
    Templates::reset();
    Files::FileDialogs::set(nullptr);
    Library::reset();
    PortChoice::reset();
    BankTransfer::reset();
    Transport::reset();
    MidiPorts::reset();
    MidiLoopback::reset();
    MidiInput::reset();
    EchoGuard::reset();
    ParameterChange::reset();
    UnitLink::reset();
    PendingRequests::reset();
    UnitMsg::reset();
    RequestTimers::setRunner(nullptr);
    TransferWait::reset();
    UnitCodes::reset();
    ValueLabels::reset();
    ControllerMapTables::reset();
    ControllerMap::resetMap();
    DrumTransport::reset();
    DrumBeat::reset();
    ComputerKeys::resetKeys();
    WindowOpacity::reset();

    // The hooks as a run has them before its windows: MidiInput hands SysEx to
    // the receive dispatcher and sends the protocol's identity request, the
    // controller port's control changes reach the controller map.
    Wiring::connectLogic();
}
