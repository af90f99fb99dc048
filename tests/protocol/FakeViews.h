// Recording fakes of the main window and the other windows the protocol drives.
#pragma once
#include "core/Views.h"
#include "protocol/RequestTimers.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// All five views of the main window in one recording fake.
struct FakeMain : StatusView, PresetControlsView, CurrentItemView, PresetListView, DrumTransportView {
    // The -1 defaults mark what the code under test has not set yet. The setters reach a knob
    // through parC[i], which creates it on first use, so a knob that was only hidden still has
    // value -1.
    struct Knob {
        int value = -1, min = -1, max = -1, row = -1, style = -1;
        bool visible = true;
    };
    std::map<int, Knob> parC;
    std::map<int, std::string> labFX;
    std::map<int, bool> labFXVisible;
    std::map<int, int> parFX;        // shown values
    // Filled by the test alone: showSectionSwitch() writes parFX and leaves this map as it is, so
    // showing a switch does not change the answer.
    std::map<int, int> parFXState;   // what sectionSwitchState answers
    std::map<int, bool> led;
    std::map<int, int> parM;
    std::string curPNo, curPName;
    std::string curDNo[2], curDName[2];
    std::map<int, std::string> grid;
    bool catVisible = false;
    std::vector<std::string> status;
    std::vector<std::string> log;  // every call, in order

    void setStatus(const std::string& t) override { status.push_back(t); }
    void showPresetValue(int i, int v) override { parC[i].value = v; note("ParC", i, v); }
    // The log entry carries only the lower bound: a range of 0 to 99 on knob 3 is logged as
    // "MinMax 3 0", and the 99 has to be read from parC[3].max.
    void setPresetValueRange(int i, int lo, int hi) override {
        parC[i].min = lo;
        parC[i].max = hi;
        note("MinMax", i, lo);
    }
    void setPresetValueLabelRow(int i, int row) override { parC[i].row = row; note("Row", i, row); }
    void setPresetControlVisible(int i, bool v) override { parC[i].visible = v; note("Visible", i, v); }
    void setPresetControlStyle(int i, int s) override { parC[i].style = s; note("Style", i, s); }
    void showEffectKnobCaption(int i, const std::string& t) override { labFX[i] = t; note("Caption", i, 0); }
    void setEffectKnobCaptionVisible(int i, bool v) override { labFXVisible[i] = v; note("LabVisible", i, v); }
    void showSectionSwitch(int i, int v) override { parFX[i] = v; note("ParFX", i, v); }
    // Looks up with find() because operator[] would insert and cannot be used in a const method; a
    // switch the test has not set answers 0.
    int sectionSwitchState(int i) const override {
        auto it = parFXState.find(i);
        return it == parFXState.end() ? 0 : it->second;
    }
    void showDrumSendLed(int i, bool on) override { led[i] = on; note("Led", i, on); }
    void showGlobalValue(int g, int v) override { parM[g] = v; note("ParM", g, v); }
    void showCurrentPresetNumber(const std::string& t) override { curPNo = t; }
    void showCurrentPresetName(const std::string& t) override { curPName = t; }
    std::string shownPresetName() const override { return curPName; }
    // i indexes a two-element array without a check, so only 0 and 1 are valid.
    void showCurrentDrumBeatNumber(int i, const std::string& t) override { curDNo[i] = t; }
    void showCurrentDrumBeatName(int i, const std::string& t) override { curDName[i] = t; }
    void showListedName(int row, const std::string& n) override { grid[row] = n; }
    bool showsLibraryCategory() const override { return catVisible; }

    // Entries read "name index value", such as "ParC 4 10"; bools arrive as 1 or 0. Methods that
    // do not call this, such as setStatus() and the name setters, leave no trace in log.
    void note(const char* what, int i, int v) {
        log.push_back(std::string(what) + " " + std::to_string(i) + " " + std::to_string(v));
    }
};

struct FakeDrumBeatDisplay : DrumBeatDisplay {
    std::vector<std::string> shown;
    std::map<int, std::string> grid;
    int pasteEnabled = 0;
    void showDrumBeat(const std::string& b) override { shown.push_back(b); }
    void showListedName(int row, const std::string& n) override { grid[row] = n; }
    void enableEditPaste() override { ++pasteEnabled; }
};

struct FakeWrite : WriteDialogView {
    bool open = false;
    std::vector<std::string> presetOpens;
    int drumOpens = 0;
    bool isOpen() const override { return open; }
    // Opening sticks: isOpen() answers true from here on, until the test sets open back to false.
    void showForPreset(const std::string& name) override {
        presetOpens.push_back(name);
        open = true;
    }
    void showForDrum() override {
        ++drumOpens;
        open = true;
    }
};

struct FakeReceiveWindow : ReceiveWindowView {
    bool open = false;
    std::vector<int> pbar;
    std::vector<std::string> stat;
    struct Request {
        int32_t command, firstArg, secondArg;
    };
    std::vector<Request> fired;
    int closed = 0;
    std::function<void()> onClose;
    bool isOpen() const override { return open; }
    void showProgress(int v) override { pbar.push_back(v); }
    void showReceiveStatus(const std::string& t) override { stat.push_back(t); }
    // Only records the request; nothing runs it later, so a test that needs the follow-up has to
    // trigger it itself.
    void requestLater(int32_t r, int32_t h, int32_t l) override { fired.push_back({r, h, l}); }
    void Close() override {
        ++closed;
        open = false;
        // Runs after open is cleared, so a callback that asks isOpen() already sees the window
        // closed.
        if (onClose) onClose();
    }
};

struct FakeTransmitWindow : TransmitWindowView {
    bool open = false;
    int steps = 0;
    bool isOpen() const override { return open; }
    void transmitNext() override { ++steps; }
};

struct FakeLibraryStore : LibraryStore {
    struct Item {
        std::string data, name;
        int32_t cat;
    };
    std::vector<Item> added;
    void addToCategory(const PresetRef& item, int32_t cat) override {
        // Null items and items without data are skipped, so added lists only presets with content.
        // The strings are copied, and later changes to the item do not show here.
        if (item && !item->Data.empty()) added.push_back({item->Data, item->Name, cat});
    }
};

// One-shot timers that run only when the test says so.
struct FakeTimers {
    struct Job {
        int ms;
        std::function<void()> fn;
    };
    std::vector<Job> jobs;
    void install() {
        // The runner keeps a pointer to this object, which therefore has to outlive every use of
        // the runner.
        RequestTimers::setRunner([this](int ms, std::function<void()> fn) { jobs.push_back({ms, std::move(fn)}); });
    }
    void runAll() {
        // The list is moved out first because a job may start another timer, and growing jobs
        // during the loop would invalidate its iterators. Such new jobs wait for the next
        // runAll(). Jobs run in the order they were added, whatever their ms: one of 500 added
        // before one of 20 runs first.
        auto j = std::move(jobs);
        jobs.clear();
        for (auto& x : j) x.fn();
    }
};
