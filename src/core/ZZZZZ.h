// ZZZZZ's file writes; its sends to the unit are in protocol/ZZZZZQt.h.
#pragma once
#include <string>

namespace ZZZZZ {

// Both replace the file at path by a new file holding one 00 byte followed by
// data. The new file is written beside the old one, synced and renamed over
// it, so a failed write returns false and leaves the old file as it was.
bool Save_File(const std::string& path, const std::string& data);
bool Save_Settings(const std::string& path, const std::string& data);

// The same atomic replace, the file holding exactly data.
bool WriteWhole(const std::string& path, const std::string& data);

}  // namespace ZZZZZ
