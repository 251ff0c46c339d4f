// Medal (achievement) state of the current slot: the counters and opened
// flags that the slot record saves, and one record per medal id; the
// counting of events towards the medals, their reports to the platform's
// game services, and the form of the per-battle flags that the end-of-level
// medals test (the battle owns their value).
//
// Lists are 0-based: medal id n is entry [n - 1]. Ids 1..67 are defined; the
// other slots up to 200 open on their first event.
#pragma once

#include <string>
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
// Every opened medal is reported to the game services again.
void loadData();
// 200 fresh records, both lists all zeros, none opened.
void resetMedals();

// ---- counting --------------------------------------------------------------
// Counts one event towards a medal that is not yet opened: a progress report
// at every tenth of the way (counted before the event), and the opening when
// the count reaches the threshold. An opened medal is not counted further.
void addOne(int medalId);
// Opens a medal: flagged, counted in medalsOpened, its pop-up queued and
// its completion reported. A medal already opened stays as it is.
void addMedal(int medalId);

// The identifier of a medal with the desktop store and Android (a setting),
// empty for an id without one (above 67).
std::string achievementId(int medalId);
// The identifier on the phone game centre: "Achievement" + medal id.
std::string gameCentreId(int medalId);

// ---- the current battle ----------------------------------------------------
// The flags the end-of-level medals test. The battle holds one value, made
// fresh at its start; its units, towers, traps and heroes set them and it
// hands them to the win panel.
struct LevelFlags {
    bool isFootmanOnly = true;  // cleared when a tower fields a unit of type 10 or 19
    bool isBuildUnits = false;  // a tower fielded a unit
    bool isTobrinRice = false;  // the grave of level 9 raised its unit
    bool isEntDie = false;      // a unit of type 90, 105 or 64 died
    bool isEated = false;       // the worm bit near a unit of the player
    bool isTrollIt = false;     // a unit of type 57 made its special attack
    bool isHeroDie = false;     // a hero died
    bool operator==(const LevelFlags&) const = default;
};
// The flags at a battle's start.
LevelFlags eventLevelStart();

}  // namespace MedalManager

// The name the game's callers know the service by.
namespace Medals = MedalManager;
