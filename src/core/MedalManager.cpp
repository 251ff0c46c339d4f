/*
 * Turns game events into medal progress for the current slot and passes it on to the platform's
 * game services. Two plain lists hold the lasting state; a third list of records mirrors them and
 * adds each medal's threshold. An event enters through addOne, which raises both copies of the
 * count and hands over to addMedal at the threshold. Code that replaces the plain lists has to
 * call loadData afterwards, or the records keep the earlier values.
 */
#include "core/MedalManager.h"

#include <array>
#include <cstdio>

#include "core/Config.h"
#include "core/GameServices.h"
#include "core/SavedCount.h"
#include "platform/Runtime.h"
#include "widgets/NewMedalShower.h"

namespace MedalManager {

std::vector<int> medalsArray;
std::vector<int> countArray;
std::vector<Medal> costArray;
int medalsOpened = 0;

namespace {

// Threshold of each defined medal id, 1..67.
constexpr std::array<int, kDefinedMedals> kMaxCount = {
    100, 500, 1, 5, 5, 20, 1, 100, 1, 1,  // 1..10
    10, 30, 1, 1, 15, 20, 1, 1, 1, 1,  // 11..20
    1, 1, 1, 1, 1, 1, 1, 1, 2000, 5000,  // 21..30
    10, 10, 20, 50, 300, 200, 1, 1, 1, 1,  // 31..40
    1, 1, 20, 1, 1, 1, 1, 1, 1, 100,  // 41..50
    4, 40, 100, 100, 1, 30, 1, 200, 50, 100,  // 51..60
    100, 1, 1, 50, 1, 1, 1,  // 61..67
};

bool validId(int medalId) { return medalId >= 1 && medalId <= kMedalSlots; }

bool listsReady() {
    return medalsArray.size() == kMedalSlots && countArray.size() == kMedalSlots && costArray.size() == kMedalSlots;
}

// One report of a medal's progress to the game services.
void report(int medalId, int maxCount, int count) {
    if (isWin() || isAndroid()) {
        // Only completion is sent on these platforms: a count short of the threshold ends here, so
        // partial progress from addOne sends nothing.
        if (count != maxCount) return;
        const std::string id = achievementId(medalId);
        if (!id.empty()) GameServices::achievements().unlock(id);
        return;
    }
    // The division rounds down: 8 of 15 events is reported as 53 percent.
    GameServices::achievements().report(gameCentreId(medalId), (100 * count) / maxCount, true);
}

}  // namespace

int maxCountOf(int medalId) {
    if (medalId >= 1 && medalId <= kDefinedMedals) return kMaxCount[medalId - 1];
    return 1;
}

Medal Medal::make(int medalId) {
    Medal m;
    m.type = medalId;
    m.maxCount = maxCountOf(medalId);
    return m;
}

bool Medal::addOne() {
    SavedCount::add(count, 1);
    return count >= maxCount;
}

void resetMedals() {
    medalsArray.assign(kMedalSlots, 0);
    countArray.assign(kMedalSlots, 0);
    costArray.clear();
    costArray.reserve(kMedalSlots);
    for (int id = 1; id <= kMedalSlots; ++id) costArray.push_back(Medal::make(id));
    medalsOpened = 0;
}

void loadData() {
    // The reset also zeroes the two saved lists, so the loop below then finds no opened medal and
    // reports nothing.
    if (medalsArray.size() != kMedalSlots || countArray.size() != kMedalSlots || costArray.size() != kMedalSlots) {
        resetMedals();
    }
    medalsOpened = 0;
    for (int id = 1; id <= kMedalSlots; ++id) {
        Medal& m = costArray[id - 1];
        m.isOpened = medalsArray[id - 1];
        if (m.isOpened == 1) {
            ++medalsOpened;
            report(id, 1, 1);
        }
        m.count = countArray[id - 1];
    }
}

void addOne(int medalId) {
    if (!validId(medalId)) {
        plat::log("Medals: no medal " + std::to_string(medalId));
        return;
    }
    if (!listsReady()) loadData();
    Medal& m = costArray[medalId - 1];
    if (m.isOpened == 1) return;
    // Rounded up, so the step is at least 1 and the modulo never divides by zero. A threshold of
    // 15 gives a step of 2, with reports at counts 0, 2, 4 and so on up to 14.
    const int step = (m.maxCount + 9) / 10;
    if (m.count % step == 0) report(medalId, m.maxCount, m.count);
    // Raised together with the record's own count below; otherwise the next loadData would
    // overwrite that count with a stale one.
    SavedCount::add(countArray[medalId - 1], 1);
    if (m.addOne()) addMedal(medalId);
}

void addMedal(int medalId) {
    if (!validId(medalId)) return;
    if (!listsReady()) loadData();
    Medal& m = costArray[medalId - 1];
    if (m.isOpened == 1) return;
    medalsArray[medalId - 1] = 1;
    m.isOpened = 1;
    ++medalsOpened;
    NewMedalShower::showMedal(medalId);
    report(medalId, 1, 1);
}

std::string achievementId(int medalId) {
    if (medalId < 1 || medalId > kDefinedMedals) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "THORNVALE_MEDAL_%02d", medalId);
    return buf;
}

std::string gameCentreId(int medalId) { return "Achievement" + std::to_string(medalId); }

LevelFlags eventLevelStart() { return LevelFlags{}; }

}  // namespace MedalManager
