// A battle without a level for tower and projectile tests: headless
// runtime over the shipped art, fresh battle value with its layers, fresh
// game state, medals and locks, unit records with the prices the tests set.
#pragma once

#include <gtest/gtest.h>

#include "battle/GameEngine.h"
#include "combat/ManData.h"
#include "combat/Projectile.h"
#include "combat/Tower.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/MedalManager.h"
#include "headless_fixture.h"
#include "platform/Display.h"

namespace tower_test {

// A straight road along y = 300 (design grid), x = 0, 10, ..., 790.
inline UnitPath straightRoad() {
    UnitPath r;
    for (int i = 0; i < 80; ++i) r.push_back({i * 10.0, 300});
    return r;
}

class TowerBattleTest : public tv_test::HeadlessTest {
protected:
    TowerBattleTest() : HeadlessTest(tv_test::AssetRoot::Shipped) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        EffectsEngine::reset();
        GameData::get().reset();
        GameData::get().gameMode = 1;
        GameData::get().CurrentLevel = 25;  // nothing locked
        MedalManager::resetMedals();
        MedalManager::eventLevelStart();
        Tower::resetLocks();
        ManDataStore::reset();
        towerServices() = {};
        resetProjectileWorld();
        GameEngine::resetStandIn();
        auto& b = GameEngine::current();
        b.stage = plat::newGroup();
        for (auto* layer : {&b.mcBackContainer, &b.mcUnitsContainer, &b.mcEffectsContainer, &b.mcFireBallsLevel,
                            &b.mcTowersContainer})
            *layer = plat::newGroup(b.stage.get());
        EffectsEngine::setStage(b.mcEffectsContainer);
        b.rng.seed(7);
        roads = {straightRoad()};
        towerServices().levelRoads = [this] { return roads; };
        for (int t : {1, 2, 4, 7, 10, 11, 12, 13, 16, 19, 20, 21, 22, 24, 25, 26, 29, 77, 81, 82, 83})
            setCost(t, 50 + t);
    }

    void TearDown() override {
        ProjectileTrails::clear();
        towerServices() = {};
        resetProjectileWorld();
        GameEngine::resetStandIn();
        ManDataStore::reset();
        EffectsEngine::reset();
        HeadlessTest::TearDown();
    }

    static void setCost(int type, double cost) { ManDataStore::mutableRecord(type).cost = cost; }

    // A tower on the battlefield, 50 design px above the straight road.
    TowerPtr makeTower(int kind = 1) {
        auto t = Tower::create();
        t->setParams(kind, 400 * GameData::SCALE_CONST, 250 * GameData::SCALE_CONST);
        GameEngine::current().towerArray.push_back(t);
        return t;
    }

    // Hires straight into the next slot, as a paid icon would.
    static GameUnitPtr hire(const TowerPtr& t, int unitType) {
        t->moneySpent += Tower::priceOf(unitType);
        t->eventIconClick(unitType);
        return t->mansArray.back();
    }

    std::vector<UnitPath> roads;
};

}  // namespace tower_test
