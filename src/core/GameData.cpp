/*
 * Builds the new-game state and answers look-ups that turn the game's 1-based numbers into vector
 * positions. The constructor runs reset(), which fills the progress lists and then derives the bag
 * from the shop counts. The bag is a copy, so code that changes shopArray later has to call
 * rebuildBag() for it to follow. Survival look-ups go through getSurvivalIndex(), and a map it
 * does not find gets the default record.
 */
#include "core/GameData.h"

#include <algorithm>

#include "core/GameConstants.h"
#include "core/MagicIds.h"
#include "platform/Runtime.h"

namespace {

// Heroes 1 to 10 get consecutive blocks of five magic numbers: hero 3 has 11 to 15. Row h - 1
// belongs to hero h, so rows must be pushed in hero order.
std::vector<std::vector<int>> makeHeroTypesMagics() {
    std::vector<std::vector<int>> rows;
    for (int h = 1; h <= 10; ++h) rows.push_back({5 * h - 4, 5 * h - 3, 5 * h - 2, 5 * h - 1, 5 * h});
    // The allied and scenario bodies borrow magics of the playable heroes.
    for (int h = 11; h <= GameData::kHeroes; ++h)
        rows.push_back({MagicId::RAISE_DEAD, MagicId::CHAIN_LIGHTNING, MagicId::STORM, MagicId::WARDENS_HORN,
                        MagicId::BASHER});
    return rows;
}

}  // namespace

const std::vector<double> GameData::gameModeMoneyArray = {1, 0.75, 1.2};
const std::vector<std::vector<int>> GameData::HeroTypesMagics = makeHeroTypesMagics();
const std::vector<int> GameData::passivMagicsArray = {MagicId::BASHER, MagicId::BLOOD_THIRST, MagicId::PACK_LEADER,
                                                      MagicId::BLOOD_RAGE, MagicId::ROCKFALL, MagicId::SUNDERING_TOUCH,
                                                      MagicId::MANA_WELL, MagicId::FROSTFIRE, MagicId::DEATHBLOW,
                                                      MagicId::MIRROR_IMAGE, MagicId::RANGER_CAPTAIN_SLOT_4,
                                                      MagicId::RANGER_CAPTAIN_SLOT_5, MagicId::LORD_COMMANDER_SLOT_4,
                                                      MagicId::UNUSED_PASSIVE_59};

GameData::GameData() { reset(); }

GameData& GameData::get() {
    static GameData g;
    return g;
}

void GameData::reset() {
    LevelsArray.assign(kLevels, LEVEL_LOCKED);
    LevelsArray[0] = LEVEL_OPEN;
    LevelsModeArray.assign(kLevelModes, 0);
    gameMode = 1;
    skillPoints = 0;
    // Tier 1 of each branch starts open at level 0; the -1 entries keep the other tiers closed.
    SkillsArray.assign(kSkillBranches, {0, -1, -1, -1});
    SkillsBooleanArray.assign(kSkills, 0);
    HelpShowerArray.clear();
    goldPoints = 0;
    heroXPArray = {801, 9601, 9601, 1401, 15201, 15201, 24001, 24001, 801, 801, 801, 801, 801, 801};
    heroLevelsArray = {1, 5, 5, 2, 6, 6, 7, 7, 0, 0, 0, 0, 0, 0};
    shopArray.assign(kShopItems, 0);
    apiAchivArray.assign(kApiAchiv, 0);
    CurrentHero = 1;
    heroBuyArray = {1, 2, 3, 4, 5, 6, 7, 8};
    HerosMagicsArray.assign(kHeroes, std::vector<int>(kMagicSlots, 0));
    HerosMagicsArray[0] = {1, 0, 0, 0, 0};
    HerosMagicsArray[8] = {1, 1, 1, 0, 0};
    HerosMagicsArray[9] = {1, 1, 1, 0, 0};
    bestScoreArray.assign(kSurvivalSlots, 0);
    bestWaveArray.assign(kSurvivalSlots, 0);
    bonusTimer = 0;
    adsTimer = 0;
    adsLevel = 1;

    CurrentLevel = 1;
    goldPointsLevel = 0;
    score = 0;
    // Must follow the shopArray assignment above, or the old game's items would end up in the new
    // bag.
    rebuildBag();
}

void GameData::rebuildBag() {
    bagArray.clear();
    for (int id : GameConstants::activItems) {
        // The range test comes first, so an id outside the shop list is skipped instead of
        // indexing past it.
        if (id >= 1 && id <= static_cast<int>(shopArray.size()) && shopArray[id - 1] > 0) {
            bagArray.push_back({id, shopArray[id - 1]});
        }
    }
}

// Counts the entries before the first open level, whatever they hold: {3, 2, 0, 6} gives 2. An
// empty list has no open level either and gives 29.
int GameData::getLevelsComplette(const std::vector<int>& levels) {
    auto it = std::find(levels.begin(), levels.end(), LEVEL_OPEN);
    if (it == levels.end()) return kLevels;
    return static_cast<int>(it - levels.begin());
}

std::optional<int> GameData::getSurvivalIndex(std::optional<int> level) const {
    int l = level.value_or(CurrentLevel);
    // 103 becomes map 3, while exactly 100 stays as it is.
    if (l > kSurvivalLevelBase) l -= kSurvivalLevelBase;
    const auto& list = survivalLevelsArray();
    auto it = std::find(list.begin(), list.end(), l);
    if (it == list.end()) return std::nullopt;
    return static_cast<int>(it - list.begin()) + 1;
}

const SurvivalSettings& GameData::getSurvivalData(std::optional<int> level) const {
    // The index counts from 1, so index 1 reads record 0.
    if (auto idx = getSurvivalIndex(level)) return survivalLevelsDataArray()[*idx - 1];
    return survivalDefault();
}

bool GameData::isPassiveMagic(int magicType) {
    return std::find(passivMagicsArray.begin(), passivMagicsArray.end(), magicType) != passivMagicsArray.end();
}

bool GameData::hasHelpMark(int mark) const {
    return std::find(HelpShowerArray.begin(), HelpShowerArray.end(), mark) != HelpShowerArray.end();
}
