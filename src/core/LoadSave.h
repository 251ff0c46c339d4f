// The save file: three save slots and the privacy consent, all in one JSON
// array in "thornvale.dat" in the documents folder. Element n (from 1) is
// slot n: slots 1..3 hold slot records or null, slot 4 the consent record.
// The array ends at its highest filled slot.
//
// The whole file is read by loadData and rewritten (atomically) on every
// change. A file that cannot be read or decoded is moved aside, never
// overwritten. Every field of a slot record is checked when it is read; a
// bad field falls back to its new-game value, with a log line.
//
// Slot records are copies: getDataToSave copies the game state's lists, and
// loadDataCookie copies a record's values into the game state. Later changes
// in memory reach the file only through the next save of the current slot.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace LoadSave {

inline constexpr const char* kSaveFile = "thornvale.dat";
inline constexpr int kGameSlots = 3;    // save slots 1..3
inline constexpr int kConsentSlot = 4;  // the consent record

using Record = nlohmann::json;

// Reads the save file into the kept slot list and answers it; nullopt when
// the file is missing or could not be used (then every slot reads empty).
std::optional<nlohmann::json> loadData();
// Writes the kept slot list; false (logged) when the write failed.
bool saveDate();

// The record in slot 1..4, or nullopt when no list has been read or made,
// the slot is empty or the number is refused.
std::optional<Record> getSlotData(int slot);
// The same for a text holding a slot number ("2"); other texts are refused.
std::optional<Record> getSlotData(const std::string& slot);
// Stores the record (nullopt empties the slot) and rewrites the file at once.
// False when the slot number or the record is refused or the write failed;
// the kept list is changed even when only the write failed.
bool setSlotData(const std::optional<Record>& record, int slot);
bool clearSlot(int slot);

// A new slot record of the 22 saved fields, holding the current values.
Record getDataToSave();
// setSlotData(getDataToSave(), currentSlot()).
bool save();
// Copies a slot record into the game state and the medals, checking every
// field; then rebuilds the medal records and the battle bag.
void loadDataCookie(const Record& record);
// New-game values in the game state, fresh medals, an empty bag.
void resetData();

int currentSlot();
// 1..3; other numbers are refused (false, logged).
bool setCurrentSlot(int slot);

// The player agreed to the privacy notice: isPrivateOk true in slot 4,
// merged into the record already there.
bool setConsent();
bool hasConsent();

// A table written to or read from a file as JSON. dir is "documents" (the
// default), "caches" or "temporary"; any other is refused with a log line.
// The file name must be a plain name inside that folder.
bool saveTable(const nlohmann::json& table, const std::string& fileName, const std::string& dir = "documents");
std::optional<nlohmann::json> loadTable(const std::string& fileName, const std::string& dir = "documents");

// A slot record checked field by field: every bad or missing saved field is
// replaced by its new-game value (logged, naming `where`); optional keys that
// are absent stay absent.
Record checkedRecord(const Record& record, const std::string& where);

// The slot list a save file's text holds, its form checked and every slot
// record repaired field by field (`repaired` tells whether any field was
// replaced); nullopt with the reason when the text can't be used at all
// (not JSON, nested too deep, a NUL or bytes after the list, not a list of
// up to four records).
std::optional<nlohmann::json> decode(const std::string& text, std::string& why, bool& repaired);

// Forgets the kept list and the current slot (between tests).
void reset();

}  // namespace LoadSave
