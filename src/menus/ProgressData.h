// The texts of the progression screens that the shared text tables do not
// hold: the heroes' stories in the hero room, one line per help-book entry,
// and the words of the attack range and speed scales. Read from
// data/progression.json on first use.
#pragma once

#include <string>
#include <vector>

namespace ProgressData {

struct Texts {
    std::vector<std::string> heroStories;  // [heroNum - 1], 8
    std::vector<std::pair<int, std::string>> help;  // unit type, line
    std::vector<std::string> attackSpeeds;  // 5
    std::vector<std::string> attackRanges;  // 6
};

// The loaded texts; the first call reads the file (a failure is logged and
// leaves them empty).
const Texts& texts();
bool loadTexts(const std::string& jsonText, std::string& err);
// For --validate-data: the file loads, and every help-book entry has a line.
bool validateData(std::string& err);

const std::string& heroStory(int heroNum);
// "" for a type without an entry.
const std::string& helpLine(int unitType);

// The words of a unit type's reach and speed as the hero room shows them:
// "" for a reach below the scale, "none" for the types that have none.
std::string rangeWord(int unitType);
std::string speedWord(int unitType, int attackKind = 1);

}  // namespace ProgressData
