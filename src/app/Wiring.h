// How the program's layers are joined. A lower layer never calls a higher one
// by name: it calls a hook it declares (a std::function) or a view
// (core/Views.h). The hooks are set here, by the start-up, once.
#pragma once

namespace Wiring {

// The logic layers joined as in a run: the MIDI layer hands each SysEx message
// to the unit protocol's receive dispatcher (MidiInput::onSysex) and has the
// protocol ask the unit who it is, again until it answers
// (MidiInput::sendIdentityRequest: UnitLink::askIdentity); a drum beat
// received is stored by the drum beat model (UnitLink::storeDrumBeat); a MIDI start or
// stop received sets the drum transport's run state (DrumTransport::
// setRunning); control changes from the controller port go to the controller
// map (ControllerMap); the edit-buffer dump parser files into the library store
// (LibraryStore). The
// hooks that connectWindows sets (window makers, the template windows'
// factories) are taken away. resetAll() of the tests runs it too.
void connectLogic();

// The hooks only the windows answer, one line each in WiringQt.cpp:
// - the Write dialog is made when a dump asks for it;
// - the mapping window is made when learn mode or the "Activate CC Mapping"
//   box reaches it;
// - the drum beat window is made (hidden) when a received drum beat, a drum
//   beat list name or a drum edit reaches it (the protocol's DrumBeatDisplay answered
//   by DrumBeatViewAdaptor) or the drum transport switches its running pointer;
// - the value pop-up asks for the edit buffer through the main window's
//   command;
// - the template windows answer the template logic of their kinds
//   (TemplateViews);
// - closing the main window ends the program (App::quitProgram);
// - the Help menus' pages open in the browser (WebPages::openUrl).
void connectWindows();

}  // namespace Wiring
