// The heroes' passives by the event that applies them, and the necro totem's
// skeletons: who is reached, by what.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "battle/HeroService.h"
#include "battle/LevelTrap.h"
#include "battle_fixture.h"
#include "heroes_fixture.h"
#include "heroes/Hero.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"

namespace tv_test {
namespace {

class Passives : public WithHeroes<BattleTest> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WithHeroes::SetUp());
        MedalManager::resetMedals();
    }
    // A battle whose hero, at level 20 (so that a tenth of its blow outlasts
    // any armour), has learned one passive at level 4, standing at (400, 300)
    // with nothing else on the field.
    HeroPtr heroWith(int heroNum, int slot) {
        GameData::get().CurrentHero = heroNum;
        GameData::get().heroLevel(heroNum) = 20;
        GameData::get().HerosMagicsArray[static_cast<size_t>(heroNum - 1)][static_cast<size_t>(slot - 1)] = 4;
        start();
        HeroPtr h = HeroManager::getFirstHero();
        if (!h || !h->man) return nullptr;
        h->man->x = h->man->pointToStay.x = 400;
        h->man->y = h->man->pointToStay.y = 300;
        for (const auto& u : b().manArray)
            if (u != h->man) u->deleteIt();
        return h;
    }
    GameUnitPtr standing(double x, double y, int team = TEAM_ENEMY, int type = 11) {
        auto u = GameEngine::createManInPos(x, y, type, team);
        u->isBot = false;
        u->maxHp = u->hp = 1e6;
        return u;
    }
    // One melee blow of the hero's body at a fresh target beside it, with
    // that share of its health left.
    GameUnitPtr meleeHit(const HeroPtr& h, double health = 1) {
        auto t = standing(440, 300);
        t->hp = t->maxHp * health;
        armourBefore = t->armor;
        h->man->currentTarget = t;
        h->man->attackKind = 1;
        h->man->timeToDoAttck();
        return t;
    }
    double armourBefore = 0;
};

// Each melee-hit passive at level 4 shows itself within a few blows (the
// chances are 25 to 40 per cent; the battle is seeded).
TEST_F(Passives, EachMeleeHitPassiveFiresOnAMeleeHit) {
    struct Row {
        int magic, heroNum, slot;
        double targetHealth;
        std::function<bool(const HeroPtr&, const GameUnitPtr& target)> fired;
    };
    const std::vector<Row> rows = {
        {5, 1, 5, 1, [](const HeroPtr&, const GameUnitPtr& t) { return t->isFreeze; }},
        {10, 2, 5, 1, [](const HeroPtr& h, const GameUnitPtr&) { return h->man->hp > 1; }},
        {25, 5, 5, 1, [this](const HeroPtr&, const GameUnitPtr& t) { return t->armor == std::max(-10.0, armourBefore - 4); }},
        {35, 7, 5, 1, [](const HeroPtr&, const GameUnitPtr& t) { return t->isFreeze || t->isFire; }},
        {38, 8, 3, 0.4,
         [this](const HeroPtr&, const GameUnitPtr& t) {
             steps(13);
             return t->isDead;
         }},
        {40, 8, 5, 1, [](const HeroPtr&, const GameUnitPtr&) { return MedalManager::countArray[57] > 0; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("passive " + std::to_string(r.magic));
        HeroPtr h = heroWith(r.heroNum, r.slot);
        ASSERT_TRUE(h);
        if (r.magic == 10) h->man->hp = 1;
        bool fired = false;
        for (int blow = 0; blow < 30 && !fired; ++blow) {
            GameUnitPtr t = meleeHit(h, r.targetHealth);
            fired = r.fired(h, t);
            t->deleteIt();
        }
        EXPECT_TRUE(fired);
        GameEngine::remove();
        GameData::get().reset();
    }
}

// The stone blast (20) and the mana beat (30) belong to the hero body's
// 30-step timer: a hundred melee blows give neither, thirty steps give both.
TEST_F(Passives, TheStoneBlastAndTheManaBeatComeOnTheirTimerOnly) {
    {
        HeroPtr h = heroWith(4, 5);
        ASSERT_TRUE(h);
        // Beside the hero (within 64), beyond the blow's own splash at the
        // target (51.2 from 440).
        auto bystander = standing(360, 300);
        bystander->setSleep(100000);  // nobody picks a fight with it
        for (int i = 0; i < 100; ++i) meleeHit(h)->deleteIt();
        EXPECT_EQ(bystander->hp, bystander->maxHp) << "no stone blast on a melee hit";
        steps(30);
        EXPECT_LT(bystander->hp, bystander->maxHp) << "the 30-step blast reaches it";
        GameEngine::remove();
        GameData::get().reset();
    }
    {
        HeroPtr h = heroWith(6, 5);
        ASSERT_TRUE(h);
        h->addMana(-1e6);
        for (int i = 0; i < 100; ++i) meleeHit(h)->deleteIt();
        EXPECT_EQ(h->mana, 0) << "no mana on a melee hit";
        steps(60);
        // Two beats of 4; the regeneration adds at most 2 more in 60 steps.
        EXPECT_GE(h->mana, 8);
        EXPECT_LE(h->mana, 10);
    }
}

// A death near a necro totem raises a skeleton of the player's, 120 steps
// plus the rise later, and counts medal 53 at once; flyers, non-living types
// and deaths out of reach raise none; each totem in reach raises one.
TEST_F(Passives, ANecroTotemRaisesTheLivingThatDieNearIt) {
    start();
    b().trapsArray.clear();
    for (const auto& u : b().manArray) u->deleteIt();
    auto totem = [&](double x, double y, int power) {
        return GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_NIKRO, b().mcUnitsContainer, x, y, 1, TEAM_PLAYER,
                                           power);
    };
    const auto risen = [&](int type) {
        int n = 0;
        for (const auto& u : b().manArray) n += u->type == type && u->team == TEAM_PLAYER && !u->isDead;
        return n;
    };
    const auto dieAt = [&](double x, double y, int type) {
        auto u = GameEngine::createManInPos(x, y, type, TEAM_ENEMY);
        u->isBot = false;
        u->haveDemage(1e9, 0);
    };
    int& medal53 = MedalManager::countArray[52];
    struct Row {
        const char* what;
        double x, y;
        int type, medals, skeletons;
    };
    totem(200, 300, 1);
    for (const Row& r : {Row{"a walker beside it", 250, 300, 11, 1, 1}, Row{"a flyer", 250, 300, 55, 0, 0},
                         Row{"a non-living type", 250, 300, 34, 0, 0}, Row{"a risen skeleton", 250, 300, 115, 0, 0},
                         Row{"a walker 100 away", 300, 300, 11, 0, 0}}) {
        SCOPED_TRACE(r.what);
        const int medalsBefore = medal53, before = risen(115);
        dieAt(r.x, r.y, r.type);
        EXPECT_EQ(medal53 - medalsBefore, r.medals);
        steps(120 + 14 + 2);
        EXPECT_EQ(risen(115) - before, r.skeletons);
        // The risen walk back to the road's start and leave; clear the field.
        for (const auto& u : b().manArray) u->deleteIt();
        steps(1);
    }
    // A second, stronger totem in reach: one small and one big skeleton.
    totem(300, 300, 2);
    const int small = risen(115), big = risen(107), medalsBefore = medal53;
    dieAt(250, 300, 11);
    EXPECT_EQ(medal53 - medalsBefore, 2);
    steps(120 + 14 + 2);
    EXPECT_EQ(risen(115) - small, 1);
    EXPECT_EQ(risen(107) - big, 1);
}

}  // namespace
}  // namespace tv_test
