// The unit's data as the program keeps it: the preset and drum beat banks
// and the records of the unit's two edit buffers. The data file, a bank
// receive, a write, a rename and a paste change them through the operations
// here; everyone reads them here.
#pragma once
#include "core/Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The two banks of presets and of drum beats the unit keeps.
enum class Bank : int32_t { User = 0, Factory = 1 };

namespace UnitData {

// Both banks, user first.
inline constexpr std::array<Bank, 2> kBanks = {Bank::User, Bank::Factory};

// The program's number of a bank, its value: 0 user, 1 factory. It is the
// place of the bank's button before "Library" in the preset and drum beat
// windows, and the number in a bank list's hidden third column. (The unit
// numbers the banks otherwise: UnitMsg::bankByte.)
constexpr int32_t numberOf(Bank bank) { return static_cast<int32_t>(bank); }
// The bank numbered n. A number that names no bank gives a value of no bank,
// which every operation on banks ignores.
constexpr Bank bankNumbered(int32_t n) { return static_cast<Bank>(n); }
// Whether bank is the user or the factory bank.
constexpr bool isBank(Bank bank) { return bank == Bank::User || bank == Bank::Factory; }

// The slots of one bank: 0 to 99, and slot 100, which holds no record.
template <typename Ref> using BankSlots = std::array<Ref, 101>;

// The slots of both banks of one sort of record, reached by their bank
// (a value of no bank reaches the user bank's slots). Iterates user first.
template <typename Ref> class Banks {
public:
    const BankSlots<Ref>& operator[](Bank bank) const { return banks_[indexOf(bank)]; }
    BankSlots<Ref>& operator[](Bank bank) { return banks_[indexOf(bank)]; }
    std::size_t size() const { return banks_.size(); }
    auto begin() const { return banks_.begin(); }
    auto end() const { return banks_.end(); }

private:
    static std::size_t indexOf(Bank bank) { return bank == Bank::Factory ? 1 : 0; }
    std::array<BankSlots<Ref>, 2> banks_{};
};
using PresetBanks = Banks<PresetRef>;
using DrumBeatBanks = Banks<DrumBeatRef>;

const PresetBanks& presetBanks();
const DrumBeatBanks& drumBeatBanks();

// The records last sent to or received from the unit's edit buffers; none
// before the start-up makes them.
const PresetRef& editBufferPreset();
const DrumBeatRef& editBufferDrumBeat();

// Each operation below acts on slot `slot` of bank `bank` and does nothing
// for a value of no bank or a slot outside 0 to 100.

// The slot holds record (none for an empty pointer).
void storePreset(Bank bank, int32_t slot, PresetRef record);
// The slot's record, made when there is none, takes data and name in place:
// whoever shares the record sees them too.
void updatePreset(Bank bank, int32_t slot, std::string_view data, std::string_view name);
// The slot's record, made when there is none, takes name in place.
void renamePreset(Bank bank, int32_t slot, std::string_view name);

// The same for the drum beat banks.
void storeDrumBeat(Bank bank, int32_t slot, DrumBeatRef record);
void updateDrumBeat(Bank bank, int32_t slot, std::string_view data, std::string_view name);
void renameDrumBeat(Bank bank, int32_t slot, std::string_view name);

// The edit buffer now holds record.
void setEditBufferPreset(PresetRef record);
void setEditBufferDrumBeat(DrumBeatRef record);

// No records in any slot or edit buffer (tests).
void reset();

}  // namespace UnitData
