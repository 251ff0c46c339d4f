// A bare battle for unit tests: the headless runtime with the shipped art
// and a fresh game, the battle's layers, and helpers that make units and
// step them.
#pragma once

#include "battle/GameEngine.h"
#include "combat/GameUnit.h"
#include "combat/ManData.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/MedalManager.h"
#include "core/UnitsLoader.h"
#include "headless_fixture.h"

namespace tv_test {

class UnitBattleTest : public HeadlessTest {
protected:
    UnitBattleTest() : HeadlessTest(AssetRoot::Shipped) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        // Level 1's welcome page would pause the battle under these tests.
        GameData::get().HelpShowerArray = {180};
        GameEngine::showMenu(plat::stage(), [](const std::string&, const std::string&) {});
        auto& b = GameEngine::current();
        b.rng.seed(7);
        b.mcBackContainer = plat::newGroup();
        b.mcUnitsContainer = plat::newGroup();
        b.mcEffectsContainer = plat::newGroup();
    }

    // A straight road along y = 100 (design grid), n points 10 apart.
    static UnitPath road(int n = 60) {
        UnitPath p;
        for (int i = 0; i < n; ++i) p.push_back({10.0 * i, 100});
        return p;
    }
    GameUnitPtr bot(int type, double at = 1, int team = TEAM_ENEMY) {
        return GameEngine::createMan(road(), type, at, team, true, UnitPoint{0, 0});
    }
    GameUnitPtr freeUnit(int type, double px, double py, int team = TEAM_PLAYER) {
        return GameEngine::createManInPos(px, py, type, team, UnitPoint{0, 0});
    }
    // Game steps of the units and the timers, the sprites advancing once a step.
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            auto& list = GameEngine::current().manArray;
            const size_t count = list.size();
            for (size_t k = 0; k < count; ++k) list[k]->doSome();
            for (size_t k = 0; k < count; ++k)
                if (list[k]->guySprite) list[k]->guySprite->advanceFrame();
            GameTimersManager::doStep();
        }
    }
    static bool hasEffect(const GameUnit& u, const std::string& sheet) {
        for (const auto& e : u.effects)
            if (e && e->type == sheet) return true;
        return false;
    }
};

}  // namespace tv_test
