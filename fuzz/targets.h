// The fuzz targets' entry points: the libFuzzer binaries call them, and the
// tests replay every kept regression case through them under g++. Each
// answers 0 and aborts, with a line saying why, when a property fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);
struct Target {
    const char* name;  // the binary is fuzz_<name>, its cases in fuzz/regressions/<name>/
    Entry run;
};

// The save file: decoded, written back and decoded again unchanged; every
// slot loaded into the game state saves back to the same values.
int saveFile(const uint8_t* data, size_t size);
// The local achievement and leaderboard files: a write after loading keeps
// everything the file held, or a copy of the file.
int localFiles(const uint8_t* data, size_t size);
// The data reader: one-line errors naming the file, and a value read back
// as it was written.
int dataReader(const uint8_t* data, size_t size);
// The sprite-sheet descriptor readers of the catalogue and the sheet loader.
int descriptor(const uint8_t* data, size_t size);
// The headless input script.
int inputScript(const uint8_t* data, size_t size);
// A level file, read and checked as --validate-data does: a level taken
// keeps within every cap, its roads within their point counts.
int levelFile(const uint8_t* data, size_t size);
// A unit-type record (the first byte picks the type), read and checked as
// --validate-data does; a record taken gives the battle's texts and prices
// defined numbers.
int unitRecord(const uint8_t* data, size_t size);
// The survival records as one document, read and checked as
// --validate-data does; records taken keep their numbers in range.
int survivalRecords(const uint8_t* data, size_t size);

const std::vector<Target>& targets();

}  // namespace fuzz
