// The views: every way the lower layers reach a window (or a subsystem above
// them) goes through one of the small interfaces below.
//
// A view holds just the operations its callers need, each with an empty
// default. Whoever answers it (a window, mostly) derives from the view and
// registers itself while it exists:
//     V::set(this) when it is made, V::unset(this) when it goes
// (or holds a ScopedView<V...> member that does both). The callers ask
// V::get(), which is never null: while nothing is registered a do-nothing view
// answers, so the logic runs the same with or without its windows. A window
// that the logic must be able to open when it does not exist yet has a maker,
// installed by the start-up wiring (app/Wiring.h); the logic then asks
// V::open() instead. Tests register recording fakes with a ScopedView.
//
// Platform services that the program installs once (the transport's sink and
// clock, the protocol's timers, the MIDI client factory, the file dialogs)
// are no views; they keep their own set functions.
#pragma once
#include "core/Records.h"
#include "core/UnitData.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>

namespace MidiPorts {
enum class InputPort;
}

template <class V> class RegisteredView {
public:
    // The registered view, or the do-nothing view while none is registered.
    static V* get() {
        V* view = slot();
        return view ? view : &nothing();
    }
    // Registers view; nullptr goes back to a fresh do-nothing view.
    static void set(V* view) {
        slot() = view;
        if (!view) nothing() = V();
    }
    // Takes view away again, unless another one has been registered since.
    static void unset(V* view) {
        if (slot() == view) set(nullptr);
    }
    // How to make the window when the logic opens it and none is registered;
    // an empty maker: none.
    static void setMaker(std::function<V*()> maker) { makerSlot() = std::move(maker); }
    // The registered view, else the one the maker makes, else the do-nothing view.
    static V* open() {
        if (V* view = slot()) return view;
        if (makerSlot())
            if (V* made = makerSlot()()) return made;
        return &nothing();
    }

private:
    static V*& slot() {
        static V* s = nullptr;
        return s;
    }
    static V& nothing() {
        static V n;
        return n;
    }
    static std::function<V*()>& makerSlot() {
        static std::function<V*()> m;
        return m;
    }
};

// Registers one object as each of the views V... for its own lifetime.
template <class... V> class ScopedView {
public:
    template <class T> explicit ScopedView(T& view) : views_{static_cast<V*>(&view)...} {
        (V::set(std::get<V*>(views_)), ...);
    }
    ~ScopedView() { (V::unset(std::get<V*>(views_)), ...); }
    ScopedView(const ScopedView&) = delete;
    ScopedView& operator=(const ScopedView&) = delete;

private:
    std::tuple<V*...> views_;
};

// ---- The main window MainWindow ----

// The status line at the bottom of the main window, the notice "Kuvo Cube
// NOT connected" beside it, and a message box the user must acknowledge (a
// refused file, a data file kept aside).
class StatusView : public RegisteredView<StatusView> {
public:
    virtual ~StatusView() = default;
    virtual void setStatus(const std::string& text) { (void)text; }
    virtual void showMessage(const std::string& text) { (void)text; }
    // Whether the latest scan of the MIDI ports found the unit's ports: the
    // notice shows while they were not found.
    virtual void showUnitPortsFound(bool found) { (void)found; }
};

// The parameter controls, as the parameter setters and the dump parsers show
// them. Behind them stand the window's controls: ParC(i) for preset
// parameter i, LabFX(i) for the effect knobs' captions, ParFX(i) for the
// section switches, ParLedQ(i) for the drum send LEDs, ParM(g) for global
// setting g.
class PresetControlsView : public RegisteredView<PresetControlsView> {
public:
    virtual ~PresetControlsView() = default;
    // Preset parameter i's value on its control.
    virtual void showPresetValue(int i, int v) { (void)i; (void)v; }
    // Its range (the value is not clamped), its row of the value-label
    // table, whether it is visible, and its text style (2 normal bold green,
    // 22 darker green) with a repaint.
    virtual void setPresetValueRange(int i, int min, int max) { (void)i; (void)min; (void)max; }
    virtual void setPresetValueLabelRow(int i, int row) { (void)i; (void)row; }
    virtual void setPresetControlVisible(int i, bool visible) { (void)i; (void)visible; }
    virtual void setPresetControlStyle(int i, int style) { (void)i; (void)style; }
    // The caption above effect knob i (5 to 7), and whether it shows.
    virtual void showEffectKnobCaption(int i, const std::string& text) { (void)i; (void)text; }
    virtual void setEffectKnobCaptionVisible(int i, bool visible) { (void)i; (void)visible; }
    // The Amp, FX, Delay and Reverb switches (0 to 3): shown on or off, and
    // what they show.
    virtual void showSectionSwitch(int i, int v) { (void)i; (void)v; }
    virtual int sectionSwitchState(int i) const { (void)i; return 0; }
    // The drum send LEDs "To Delay", "To Input", "To Reverb".
    virtual void showDrumSendLed(int i, bool on) { (void)i; (void)on; }
    // Global setting g's value (2 to 12) on its control.
    virtual void showGlobalValue(int g, int v) { (void)g; (void)v; }
};

// The current preset's number and name; the current drum beat's number and
// name (displays 0 and 1).
class CurrentItemView : public RegisteredView<CurrentItemView> {
public:
    virtual ~CurrentItemView() = default;
    virtual void showCurrentPresetNumber(const std::string& text) { (void)text; }
    virtual void showCurrentPresetName(const std::string& text) { (void)text; }
    virtual void showCurrentDrumBeatNumber(int i, const std::string& text) { (void)i; (void)text; }
    virtual void showCurrentDrumBeatName(int i, const std::string& text) { (void)i; (void)text; }
    // The current preset's name as the window shows it (the user may have
    // renamed it there).
    virtual std::string shownPresetName() const { return {}; }
};

// The preset list PrGrid and what it shows.
class PresetListView : public RegisteredView<PresetListView> {
public:
    virtual ~PresetListView() = default;
    // Whether the library category selector CatText is visible (the list
    // shows a library category instead of a bank).
    virtual bool showsLibraryCategory() const { return false; }
    // Fills the list with the bank and selects the current preset again, as
    // a click on the bank's button does.
    virtual void showBank(Bank bank) { (void)bank; }
    // Name column of row `row`; a row the list does not have is left alone.
    virtual void showListedName(int row, const std::string& name) { (void)row; (void)name; }
    // Category cat of the preset library changed (items filed, removed,
    // moved or renamed, or the category renamed); -1: any category. A
    // library view showing it shows it again.
    virtual void libraryCategoryChanged(int32_t cat) { (void)cat; }
};

// The drum transport buttons, the control array SeqBut.
class DrumTransportView : public RegisteredView<DrumTransportView> {
public:
    virtual ~DrumTransportView() = default;
    // Gives button `index` the named picture (e.g. "kc_butround_playon" for
    // the Start button while the drum machine runs).
    virtual void setTransportButtonPicture(int index, const std::string& picture) { (void)index; (void)picture; }
};

// The main window registers as all five.
using MainWindowViews = ScopedView<StatusView, PresetControlsView, CurrentItemView, PresetListView, DrumTransportView>;

// ---- The "Midi Setup" window (MidiSetupWindow, or MidiDeviceSetupWindow) ----

class MidiSetupView : public RegisteredView<MidiSetupView> {
public:
    virtual ~MidiSetupView() = default;
    // Its status text Stat.
    virtual void showConnectionStatus(const std::string& text) { (void)text; }
    // The MIDI system in use went away (MidiPorts::systemLost): the window
    // shows no ports, the unit not connected, and tells the user once.
    virtual void showMidiSystemLost() {}
    // Messages that came in on this input were lost (MidiPorts::inputLost):
    // the window tells the user.
    virtual void showInputLost(MidiPorts::InputPort port) { (void)port; }
};

// ---- The running step pointers of the two sequencer windows ----

// A pointer as the MIDI clock drives it. It is only driven while its window
// is open (driven(): from the window's opening to its closing).
class RunningPointer {
public:
    virtual ~RunningPointer() = default;
    virtual void moveToStep(int32_t step) { (void)step; }
    virtual void setVisible(bool visible) { (void)visible; }
    virtual bool driven() const { return false; }
};
// "Runner1" of the filter sequencer window FilterSequencerWindow.
class FilterStepPointerView : public RunningPointer, public RegisteredView<FilterStepPointerView> {};
// "RunnerS" of the drum beat window DrumBeatWindow.
class DrumStepPointerView : public RunningPointer, public RegisteredView<DrumStepPointerView> {};

// ---- The drum beat window DrumBeatWindow ----

class DrumBeatDisplay : public RegisteredView<DrumBeatDisplay> {
public:
    virtual ~DrumBeatDisplay() = default;
    // Shows an unpacked drum beat (44 values; already stored as the drum beat
    // being edited, UnitLink::storeDrumBeat) without sending anything.
    virtual void showDrumBeat(const std::string& block) { (void)block; }
    // Name column of row `row` of the drum beat list.
    virtual void showListedName(int row, const std::string& name) { (void)row; (void)name; }
    // Enables Edit > Paste.
    virtual void enableEditPaste() {}
};

// ---- The filter sequencer window FilterSequencerWindow ----

// The bars of the filter sequencer window, which show the current preset's 32
// filter steps (preset parameters 32 to 63). Whatever stores a step tells
// them, while the window exists.
class FilterStepsView : public RegisteredView<FilterStepsView> {
public:
    virtual ~FilterStepsView() = default;
    // CurrentValues::presetValues()[32 + step] now holds value (step 0 to 31).
    virtual void stepStored(int32_t step, int32_t value) { (void)step; (void)value; }
};

// ---- The protocol's windows ----

// The Write dialog WriteDialog. It has a maker: a dump that asks for it opens it.
class WriteDialogView : public RegisteredView<WriteDialogView> {
public:
    virtual ~WriteDialogView() = default;
    virtual bool isOpen() const { return false; }
    // Opens it for a preset, as a sheet of the main window, with `name` in its
    // name field RenTxT.
    virtual void showForPreset(const std::string& name) { (void)name; }
    // Opens it for a drum beat, as a sheet of the drum beat window.
    virtual void showForDrum() {}
};

// The bank Receive window ReceiveWindow, reached only while it is open.
class ReceiveWindowView : public RegisteredView<ReceiveWindowView> {
public:
    virtual ~ReceiveWindowView() = default;
    virtual bool isOpen() const { return false; }
    virtual void showProgress(int value) { (void)value; }
    virtual void showReceiveStatus(const std::string& text) { (void)text; }
    // Sends requestDump(command, firstArg, secondArg) once, after the window's interval
    // (at once when it is 0).
    virtual void requestLater(int32_t command, int32_t firstArg, int32_t secondArg) { (void)command; (void)firstArg; (void)secondArg; }
    virtual void Close() {}
    // The last item of the bank has been stored: the window makes sure of
    // what the receive brought, then closes (by default it closes at once).
    virtual void bankReceived() { Close(); }
    // The MIDI ports were scanned again while the receive ran: it stops, says
    // so, and the window waits for Start.
    virtual void stopForPortScan() {}
};

// The bank Transmit window TransmitWindow, reached only while it is open.
class TransmitWindowView : public RegisteredView<TransmitWindowView> {
public:
    virtual ~TransmitWindowView() = default;
    virtual bool isOpen() const { return false; }
    // Writes the next user preset (called for each write acknowledgement).
    virtual void transmitNext() {}
    // The MIDI ports were scanned again while the transmit ran: it stops,
    // says so, and the window waits for Start.
    virtual void stopForPortScan() {}
};

// ---- The library (src/library) ----

// The preset library store's filing, as the edit-buffer dump parser uses it
// for "Add Current". The start-up wiring registers the store's own answer
// (library/LibraryFiling.h).
class LibraryStore : public RegisteredView<LibraryStore> {
public:
    virtual ~LibraryStore() = default;
    // Files a copy of item (its Data and Name) at the end of category cat.
    virtual void addToCategory(const PresetRef& item, int32_t cat) { (void)item; (void)cat; }
};

// The library window LibraryWindow as the library store shows it (core/Library.h):
// the category name labels CatN(0 to 31), the count labels CatNu(0 to 31),
// the marker arrow CatArr and the list LbGrid of the current category. While
// no window is registered the store changes and nothing is shown.
class LibraryView : public RegisteredView<LibraryView> {
public:
    virtual ~LibraryView() = default;
    // CatN(i): bold or not, text size in points.
    virtual void setCategoryNameStyle(int i, bool bold, int size) { (void)i; (void)bold; (void)size; }
    // The top of CatN(i) in window coordinates.
    virtual int categoryNameTop(int i) const { (void)i; return 0; }
    virtual void setCategoryMarkerTop(int top) { (void)top; }
    // The text of CatNu(i): "-" or "(count)".
    virtual void showCategoryCount(int i, const std::string& text) { (void)i; (void)text; }
    // LbGrid is hidden while the store rebuilds it.
    virtual void setItemListVisible(bool visible) { (void)visible; }
    // Removes every row (and with them the selection).
    virtual void clearItemList() {}
    // Appends a row: the number ("001"), the name as stored, and the item's
    // index in the hidden third column.
    virtual void addItemListRow(const std::string& number, const std::string& name, const std::string& index) {
        (void)number; (void)name; (void)index;
    }
    // Appends one row per item of items[0] to items[count - 1], in order, as
    // addItemListRow appends it: number i + 1 in three digits at least, the
    // item's name ("" for no record), its index i.
    virtual void addItemListRows(const PresetRef* items, int count) {
        for (int i = 0; i < count; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%03d", i + 1);
            addItemListRow(number, items[i] ? std::string(items[i]->Name) : std::string(), std::to_string(i));
        }
    }
    // The list's height in pixels, and whether it shows a vertical scroll bar.
    virtual void setItemListHeight(int height, bool scrollBar) { (void)height; (void)scrollBar; }
};

// The library window's list as the Rename dialog uses it: the selected row's
// name and whether the list takes input.
class LibraryListView : public RegisteredView<LibraryListView> {
public:
    virtual ~LibraryListView() = default;
    virtual void setSelectedName(const std::string& name) { (void)name; }
    virtual void setListEnabled(bool enabled) { (void)enabled; }
};

// ---- The controller mapping (src/ccmap) ----

// What the MIDI transport uses of the controller mapping. The controller map
// (ControllerMap, src/ccmap) registers at start-up; until then the do-nothing
// view keeps the switch.
class ControllerMapping : public RegisteredView<ControllerMapping> {
public:
    virtual ~ControllerMapping() = default;
    // ControllerMap::applyControlChange (channel 0 to 15, controller number, value 0 to 127).
    virtual void applyControlChange(int32_t channel, int32_t controller, int32_t value) {
        (void)channel; (void)controller; (void)value;
    }
    // ControllerMap::mappingOn().
    virtual bool mappingOn() const { return active_; }
    // ControllerMap::setMappingOn(on), and the box "Activate CC Mapping" of the
    // controller-mapping window (created hidden on first use) shows the same.
    virtual void setMappingOn(bool on) { active_ = on; }

private:
    bool active_ = false;
};
