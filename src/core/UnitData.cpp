/*
 * Holds the preset and drum beat banks and the two edit buffers as references to records, any of
 * which may be null. Reads hand out the tables themselves by const reference; changes go through
 * functions that ignore a bank or slot outside the tables. Presets and drum beats follow the same
 * pattern and share the two templates below.
 */
#include "core/UnitData.h"

#include <string>

namespace UnitData {

namespace {

PresetBanks g_presetBanks;
DrumBeatBanks g_drumBeatBanks;
PresetRef g_editBufferPreset;
DrumBeatRef g_editBufferDrumBeat;

template <typename Ref> bool inside(const Banks<Ref>& banks, Bank bank, int32_t slot) {
    // The bank is tested first because it indexes banks; the sign test must precede the cast,
    // which would turn -1 into a huge number.
    return isBank(bank) && slot >= 0 && std::size_t(slot) < banks[bank].size();
}

// The slot's record, made when there is none; the caller has checked the slot.
template <typename Ref, typename Make> auto& madeRecord(Banks<Ref>& banks, Bank bank, int32_t slot, Make make) {
    auto& record = banks[bank][std::size_t(slot)];
    if (!record) record = make();
    return *record;
}

}  // namespace

const PresetBanks& presetBanks() { return g_presetBanks; }
const DrumBeatBanks& drumBeatBanks() { return g_drumBeatBanks; }
const PresetRef& editBufferPreset() { return g_editBufferPreset; }
const DrumBeatRef& editBufferDrumBeat() { return g_editBufferDrumBeat; }

// Replaces the slot's reference, and a null record empties the slot. updatePreset instead writes
// into the record already there.
void storePreset(Bank bank, int32_t slot, PresetRef record) {
    if (inside(g_presetBanks, bank, slot)) g_presetBanks[bank][std::size_t(slot)] = std::move(record);
}

void updatePreset(Bank bank, int32_t slot, std::string_view data, std::string_view name) {
    if (!inside(g_presetBanks, bank, slot)) return;
    PresetRecord& record = madeRecord(g_presetBanks, bank, slot, newPresetRecord);
    record.Data = data;
    record.Name = name;
}

// An empty slot gets a new record here too, whose data stays as newPresetRecord made it.
void renamePreset(Bank bank, int32_t slot, std::string_view name) {
    if (inside(g_presetBanks, bank, slot)) madeRecord(g_presetBanks, bank, slot, newPresetRecord).Name = name;
}

void storeDrumBeat(Bank bank, int32_t slot, DrumBeatRef record) {
    if (inside(g_drumBeatBanks, bank, slot)) g_drumBeatBanks[bank][std::size_t(slot)] = std::move(record);
}

// Both fields are overwritten in place; the length of data and name is not checked here, so
// callers must pass them in the form the records need.
void updateDrumBeat(Bank bank, int32_t slot, std::string_view data, std::string_view name) {
    if (!inside(g_drumBeatBanks, bank, slot)) return;
    DrumBeatRecord& record = madeRecord(g_drumBeatBanks, bank, slot, newDrumBeatRecord);
    record.Data = data;
    record.Name = name;
}

void renameDrumBeat(Bank bank, int32_t slot, std::string_view name) {
    if (inside(g_drumBeatBanks, bank, slot)) madeRecord(g_drumBeatBanks, bank, slot, newDrumBeatRecord).Name = name;
}

void setEditBufferPreset(PresetRef record) { g_editBufferPreset = std::move(record); }
void setEditBufferDrumBeat(DrumBeatRef record) { g_editBufferDrumBeat = std::move(record); }

// Drops the references in every bank listed in kBanks and in both edit buffers, leaving null slots
// rather than blank records, so readers must test a slot before using it.
void reset() {
    for (Bank bank : kBanks) {
        g_presetBanks[bank].fill(nullptr);
        g_drumBeatBanks[bank].fill(nullptr);
    }
    g_editBufferPreset.reset();
    g_editBufferDrumBeat.reset();
}

}  // namespace UnitData
