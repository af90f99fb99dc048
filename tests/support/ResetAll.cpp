#include "ResetAll.h"

#include "app/Wiring.h"
#include "ccmap/CNtMapModuleQt.h"
#include "controls/CNtMapModule.h"
#include "controls/Labels_Module.h"
#include "core/A____A.h"
#include "core/App.h"
#include "core/L_File_load.h"
#include "core/Templates_Module.h"
#include "core/VTQ_FileM_Module.h"
#include "core/Vorn_Lib_Module.h"
#include "core/ZZZZZ.h"
#include "editor/L_Menu_Module.h"
#include "editor/Vorn_FunctionsQt.h"
#include "midi/MidiLoopback.h"
#include "midi/Midi_Module.h"
#include "midi/Module2.h"
#include "midi/Transport.h"
#include "protocol/Cube_Param_Module.h"
#include "protocol/ProtoTimers.h"
#include "protocol/VORN_MIDI_Module.h"
#include "protocol/Vorn_Functions.h"
#include "templates/Templates_ModuleQt.h"

void resetAll() {
    // One line per module with state; a new module adds its own here.
    A____A::reset();
    App::reset();
    L_File_load::reset();
    Templates_Module::reset();
    Templates_Module::resetStore();
    VTQ_FileM_Module::FileDialogs::set(nullptr);
    Vorn_Lib_Module::reset();
    Transport::reset();
    Midi_Module::reset();
    MidiLoopback::reset();
    Module2::reset();
    Cube_Param_Module::reset();
    VORN_MIDI_Module::reset();
    ProtoTimers::setRunner(nullptr);
    Vorn_Functions::reset();
    Labels_Module::reset();
    CNtMapModule::reset();
    CNtMapModule::resetMap();
    L_Menu_Module::reset();
    Vorn_Functions::resetKeys();
    ZZZZZ::reset();

    // The hooks as a run has them before its windows: Module2 hands SysEx to
    // the receive dispatcher and sends the protocol's identity request, the
    // controller port's control changes reach the controller map.
    Wiring::connectLogic();
}
