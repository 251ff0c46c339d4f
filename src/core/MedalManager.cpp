#include "core/MedalManager.h"

#include <array>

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
    ++count;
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
    if (medalsArray.size() != kMedalSlots || countArray.size() != kMedalSlots || costArray.size() != kMedalSlots) {
        resetMedals();
    }
    medalsOpened = 0;
    for (int id = 1; id <= kMedalSlots; ++id) {
        Medal& m = costArray[id - 1];
        m.isOpened = medalsArray[id - 1];
        if (m.isOpened == 1) ++medalsOpened;
        m.count = countArray[id - 1];
    }
}

}  // namespace MedalManager
