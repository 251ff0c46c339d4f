// Medal (achievement) state of the current slot: the counters and opened
// flags that the slot record saves, and one record per medal id.
//
// Lists are 0-based: medal id n is entry [n - 1]. Ids 1..67 are defined; the
// other slots up to 200 open on their first event.
#pragma once

#include <vector>

namespace MedalManager {

inline constexpr int kMedalSlots = 200;
inline constexpr int kDefinedMedals = 67;

// The threshold at which medal id opens (1 for ids without an entry).
int maxCountOf(int medalId);

struct Medal {
    int type = 0;      // medal id
    int count = 0;     // events counted so far
    int maxCount = 1;  // opens when count reaches it
    int isOpened = 0;  // 1 when opened

    static Medal make(int medalId);
    // Counts one event; true when the threshold is reached.
    bool addOne();
};

// Saved in the slot record; 200 entries each.
extern std::vector<int> medalsArray;  // 1 opened, 0 not
extern std::vector<int> countArray;   // events counted
// The records, rebuilt from the two lists by loadData.
extern std::vector<Medal> costArray;
extern int medalsOpened;

// Rebuilds the records from medalsArray and countArray (after a slot is
// continued, and at start-up). Lists of the wrong size reset everything.
void loadData();
// 200 fresh records, both lists all zeros, none opened.
void resetMedals();

}  // namespace MedalManager
