// How far blows and bursts reach: for every area blow of the attack and
// death tables, three units of each team stand in reach and one of another
// team stands just beyond it; the blow must reach every unit of the teams it
// names, spare the rest, and play its effect and sound. Then units that
// outlive their removal: blood after the body is gone, and a unit held only
// by a timer, a projectile or a tower slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "combat/Tower.h"
#include "combat_unit_fixture.h"
#include "heroes/PasivSpells.h"
#include "core/SoundManager.h"
#include "platform/Audio.h"

using tv_test::UnitBattleTest;

namespace {

constexpr double S = GameData::SCALE_CONST;
constexpr int kVictim = 48;  // a living walker, no immunities, 460 hp

enum class Mark { Hurt, Stunned, Burning, Asleep, Slowed, Dead };

bool marked(const GameUnit& u, Mark m) {
    switch (m) {
        case Mark::Hurt: return u.hp < u.maxHp || u.isDead;
        case Mark::Stunned: return u.isFreeze;
        case Mark::Burning: return u.isFire;
        case Mark::Asleep: return u.isSleep;
        case Mark::Slowed: return u.isSlowed;
        case Mark::Dead: return u.isDead;
    }
    return false;
}

int playedCount(const std::string& sound) {
    int n = 0;
    for (const auto& r : plat::audio::history())
        if (r.path.find("/" + sound + ".wav") != std::string::npos) ++n;
    return n;
}

}  // namespace

class CombatBlows : public UnitBattleTest {
protected:
    struct Crowd {
        std::vector<std::vector<GameUnitPtr>> byTeam;  // three per team, in the order given
        GameUnitPtr beyond;                            // of the last team, just out of reach
    };

    // Three victims of each team around (cx, cy) inside the scaled radius,
    // the first of the first team exactly at the centre; one more of the
    // last team 3 px beyond the radius.
    Crowd crowd(double cx, double cy, double radius, const std::vector<int>& teams) {
        Crowd c;
        const double r = radius * S;
        const double offsets[] = {0, 0.45, -0.45};
        for (int team : teams) {
            c.byTeam.emplace_back();
            for (double k : offsets) c.byTeam.back().push_back(freeUnit(kVictim, cx + k * r, cy + (k == 0 ? 0 : 0.1 * r), team));
        }
        c.beyond = freeUnit(kVictim, cx + r + 3, cy, teams.back());
        return c;
    }
    static int count(const std::vector<GameUnitPtr>& units, Mark m) {
        return static_cast<int>(std::count_if(units.begin(), units.end(), [m](const auto& u) { return marked(*u, m); }));
    }
    // Clears the field and lets the sound guard age, so the next case
    // starts on an empty battle and may play the same sound again.
    void clearField() {
        auto& list = GameEngine::current().manArray;
        for (auto& u : list) u->deleteIt();
        list.clear();
        GameTimersManager::reset();
        SoundManager::reset();
        plat::audio::clearHistory();
    }
};

// The area blows of the hit table, each centred where its row says.
TEST_F(CombatBlows, EveryAreaBlowOfTheHitTableReachesEveryUnitOfTheOtherTeams) {
    enum class At { Weapon, Target, Self };
    struct Case {
        const char* row;
        int type, kind;
        At at;
        double radius;
        Mark mark;
        const char* sound;  // played once, or null
    };
    const Case cases[] = {
        {"7: blast at the weapon", 7, 1, At::Weapon, 30, Mark::Hurt, nullptr},
        {"29: fire area at the target", 29, 1, At::Target, 40, Mark::Burning, "sndFire"},
        {"29: blast at the target", 29, 1, At::Target, 40, Mark::Hurt, nullptr},
        {"70: fire area", 70, 1, At::Target, 40, Mark::Burning, "sndFire"},
        {"137: fire area", 137, 1, At::Target, 40, Mark::Burning, "sndFire"},
        {"41..122: blast at the target", 41, 1, At::Target, 40, Mark::Hurt, nullptr},
        {"99: blast at the target", 99, 1, At::Target, 40, Mark::Hurt, nullptr},
        {"101: sleep area at the weapon", 101, 1, At::Weapon, 40, Mark::Asleep, nullptr},
        {"101: blast at the weapon", 101, 1, At::Weapon, 40, Mark::Hurt, nullptr},
        {"103: blast at the weapon", 103, 1, At::Weapon, 75, Mark::Hurt, nullptr},
        {"109: stun area at the target", 109, 1, At::Target, 40, Mark::Stunned, nullptr},
        {"109: blast at the target", 109, 1, At::Target, 40, Mark::Hurt, nullptr},
        {"112: stun area at the target", 112, 1, At::Target, 40, Mark::Stunned, nullptr},
        {"135: stun area round itself", 135, 3, At::Self, 100, Mark::Stunned, "sndWhipCast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto striker = freeUnit(c.type, 400, 300, TEAM_PLAYER);
        const UnitPoint weapon{striker->x + striker->firePoint.x * striker->leftOrRight, striker->y};
        const UnitPoint centre = c.at == At::Weapon ? weapon : c.at == At::Self ? UnitPoint{400, 300}
                                                                              : UnitPoint{520, 300};
        auto crowdAt = crowd(centre.x, centre.y, c.radius, {TEAM_ENEMY, TEAM_LEVEL, TEAM_PLAYER});
        striker->attackKind = c.kind;
        striker->currentTarget = crowdAt.byTeam[0][0];
        striker->timeToDoAttck();
        EXPECT_EQ(count(crowdAt.byTeam[0], c.mark), 3) << "enemies";
        EXPECT_EQ(count(crowdAt.byTeam[1], c.mark), 3) << "level units";
        EXPECT_EQ(count(crowdAt.byTeam[2], c.mark), 0) << "the striker's own team";
        EXPECT_FALSE(marked(*crowdAt.beyond, c.mark)) << "just out of reach";
        if (c.sound) {
            EXPECT_EQ(playedCount(c.sound), 1);
        }
        clearField();
    }
}

// Types 8 and 9 stun with a chance of one in five: when they do, the stun
// reaches all six, and the blast always does.
TEST_F(CombatBlows, TheWarbringersChanceStunReachesAllOrNone) {
    for (int type : {8, 9}) {
        int stunnedHits = 0;
        for (int seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE("type " + std::to_string(type) + " seed " + std::to_string(seed));
            GameEngine::current().rng.seed(static_cast<std::uint64_t>(seed));
            auto striker = freeUnit(type, 400, 300, TEAM_PLAYER);
            const double wx = striker->x + striker->firePoint.x * striker->leftOrRight;
            auto c = crowd(wx, 300, 30, {TEAM_ENEMY, TEAM_LEVEL, TEAM_PLAYER});
            striker->currentTarget = c.byTeam[0][0];
            const int medals = MedalManager::countArray[60];
            striker->timeToDoAttck();
            const int stunned = count(c.byTeam[0], Mark::Stunned) + count(c.byTeam[1], Mark::Stunned);
            EXPECT_TRUE(stunned == 0 || stunned == 6) << stunned;
            EXPECT_EQ(count(c.byTeam[2], Mark::Stunned), 0);
            EXPECT_FALSE(marked(*c.beyond, Mark::Stunned));
            EXPECT_EQ(MedalManager::countArray[60] - medals, stunned == 6 ? 1 : 0) << "medal 61 on each stun";
            EXPECT_EQ(count(c.byTeam[0], Mark::Hurt) + count(c.byTeam[1], Mark::Hurt), 6);
            if (stunned == 6) ++stunnedHits;
            clearField();
        }
        EXPECT_GT(stunnedHits, 0);
        EXPECT_LT(stunnedHits, 30);
    }
}

// A hero carrying shop item 6 splashes every unit not of the player's team,
// also while it fights for the other side under hypnosis.
TEST_F(CombatBlows, TheHerosSplashItemReachesEveryUnitNotOfThePlayer) {
    GameData::get().shopCount(6) = 1;
    for (int side : {TEAM_PLAYER, TEAM_ENEMY}) {
        SCOPED_TRACE("hero fighting for team " + std::to_string(side));
        auto hero = freeUnit(kVictim, 400, 300, side);
        hero->isHero = true;
        const double wx = hero->x + hero->firePoint.x * hero->leftOrRight;
        // The target stands apart, so only the splash reaches the crowd.
        auto target = freeUnit(kVictim, wx, 420, side == TEAM_PLAYER ? TEAM_ENEMY : TEAM_PLAYER);
        auto c = crowd(wx, 300, 40, {TEAM_ENEMY, TEAM_LEVEL, TEAM_PLAYER});
        hero->currentTarget = target;
        hero->timeToDoAttck();
        EXPECT_EQ(count(c.byTeam[0], Mark::Hurt), 3);
        EXPECT_EQ(count(c.byTeam[1], Mark::Hurt), 3);
        EXPECT_EQ(count(c.byTeam[2], Mark::Hurt), 0);
        EXPECT_FALSE(marked(*c.beyond, Mark::Hurt));
        clearField();
    }
}

// A pin strike lands on the spot where its unit stood and reaches every
// unit of another team there.
TEST_F(CombatBlows, ABossPinStrikeReachesEveryUnitOnItsSpot) {
    auto boss = freeUnit(111, 300, 300, TEAM_ENEMY);
    const double px = 450, py = 300;
    std::vector<std::vector<GameUnitPtr>> byTeam(3);
    const int teams[] = {TEAM_PLAYER, TEAM_LEVEL, TEAM_ENEMY};
    for (size_t t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i) byTeam[t].push_back(freeUnit(kVictim, px, py, teams[t]));
    auto beyond = freeUnit(kVictim, px + 15 * S + 3, py, TEAM_LEVEL);
    // The boss's reach takes in the spot and stops short of the unit beyond
    // it, so every strike lands on the spot.
    const UnitPoint heart = byTeam[0][0]->heart();
    boss->demageArray[0] = std::sqrt(GameEngine::dist2(boss->x, boss->y, heart.x, heart.y)) + 5;
    boss->attackKind = 3;
    boss->currentTarget = boss;
    boss->timeToDoAttck();
    for (int i = 0; i < 181; ++i) GameTimersManager::doStep();  // the crowd stands still meanwhile
    EXPECT_EQ(count(byTeam[0], Mark::Hurt), 3);
    EXPECT_EQ(count(byTeam[1], Mark::Hurt), 3);
    EXPECT_EQ(count(byTeam[2], Mark::Hurt), 0);
    EXPECT_FALSE(marked(*beyond, Mark::Hurt));
}

// Boss 100's crowd stun, when more than three units stand within its first
// reach: one cast effect at the boss, its warning and "sndNoMagic" at once,
// and 90 steps later a stun over that reach of every unit of another team.
TEST_F(CombatBlows, TheFrostBossCrowdStunIsAnnouncedOnceAndLandsNinetyStepsLater) {
    auto castEffects = [] {
        const auto& fx = EffectsEngine::effectsArray();
        return std::count_if(fx.begin(), fx.end(), [](const EffectSpritePtr& e) {
            return e && !e->removed() && e->type == "manEffects/castEffects/Attack3_1_67Effect";
        });
    };
    clearField();  // an earlier strike's "sndNoMagic" may still be guarded
    int stuns = 0;
    for (int seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameEngine::current().rng.seed(static_cast<std::uint64_t>(seed));
        auto boss = freeUnit(100, 300, 300, TEAM_ENEMY);
        const double reach = boss->attackDistanceArray[0];
        std::vector<GameUnitPtr> near;
        for (int i = 0; i < 4; ++i) near.push_back(freeUnit(kVictim, 300 + 0.1 * reach * i, 300, TEAM_PLAYER));
        auto ally = freeUnit(kVictim, 310, 300, TEAM_ENEMY);
        boss->attackKind = 3;
        boss->currentTarget = boss;
        const auto before = castEffects();
        boss->timeToDoAttck();
        const auto cast = castEffects() - before;
        const int warned = playedCount("sndNoMagic");
        for (int i = 0; i < 90; ++i) GameTimersManager::doStep();
        EXPECT_EQ(count(near, Mark::Stunned), 0) << "not before the 90 steps are out";
        GameTimersManager::doStep();
        if (count(near, Mark::Stunned) > 0) {
            ++stuns;
            EXPECT_EQ(cast, 1);
            EXPECT_EQ(warned, 1);
            EXPECT_EQ(count(near, Mark::Stunned), 4);
            EXPECT_FALSE(ally->isFreeze) << "the boss's own team is spared";
        }
        clearField();
    }
    EXPECT_GT(stuns, 0);
}

// The death table's blasts: the barrel thrower's, a boss's, the two bursts.
TEST_F(CombatBlows, EveryBlastOfTheDeathTableReachesTheTeamsItNames) {
    GameData::get().CurrentLevel = 5;
    struct Case {
        const char* row;
        int type, team;
        std::function<void(GameUnit&)> prepare;
        UnitPoint centre;  // null x: the dying unit's own position
        double radius;
        std::vector<int> reached, spared;  // by team
        Mark mark;
        const char* sound;
    };
    auto bomb = [](GameUnit& u) { u.infectUnit(0, TEAM_ENEMY, false, 0, 0, 200); };
    auto parasite = [](GameUnit& u) { u.infectUnit(69, TEAM_PLAYER, false, 1800, 1, 0); };
    const Case cases[] = {
        {"barrel thrower (16) of the player", 16, TEAM_PLAYER, {}, {-1, 0}, 40, {TEAM_ENEMY, TEAM_LEVEL}, {TEAM_PLAYER},
         Mark::Hurt, nullptr},
        {"barrel thrower (18) of the enemy", 18, TEAM_ENEMY, {}, {-1, 0}, 40, {TEAM_PLAYER, TEAM_LEVEL}, {TEAM_ENEMY},
         Mark::Hurt, nullptr},
        {"boss (79) on a campaign level", 79, TEAM_ENEMY, {}, {400, 300}, 800, {TEAM_ENEMY, TEAM_LEVEL},
         {TEAM_PLAYER}, Mark::Dead, nullptr},
        {"poison-bomb burst", kVictim, TEAM_ENEMY, bomb, {-1, 0}, 75, {TEAM_ENEMY, TEAM_LEVEL}, {TEAM_PLAYER},
         Mark::Hurt, "sndBrutalDeath"},
        {"parasite burst: blast", kVictim, TEAM_ENEMY, parasite, {-1, 0}, 50, {TEAM_ENEMY, TEAM_LEVEL},
         {TEAM_PLAYER}, Mark::Hurt, "sndBrutalDeath"},
        {"parasite burst: slow", kVictim, TEAM_ENEMY, parasite, {-1, 0}, 50, {TEAM_ENEMY, TEAM_LEVEL},
         {TEAM_PLAYER}, Mark::Slowed, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto dying = freeUnit(c.type, 600, 500, c.team);
        if (c.prepare) c.prepare(*dying);
        const UnitPoint at = c.centre.x < 0 ? UnitPoint{dying->x, dying->y} : c.centre;
        std::vector<int> teams = c.reached;
        teams.insert(teams.end(), c.spared.begin(), c.spared.end());
        // Reached teams first, so the unit beyond is of a spared team only
        // when nothing else is left: put it with the last reached team.
        std::swap(teams[c.reached.size() - 1], teams.back());
        auto crowdAt = crowd(at.x, at.y, c.radius, teams);
        std::swap(crowdAt.byTeam[c.reached.size() - 1], crowdAt.byTeam.back());
        dying->death(0, 0);
        for (size_t i = 0; i < teams.size(); ++i) {
            const bool reached = i < c.reached.size();
            EXPECT_EQ(count(crowdAt.byTeam[i], c.mark), reached ? 3 : 0) << "team group " << i;
        }
        EXPECT_FALSE(marked(*crowdAt.beyond, c.mark)) << "just out of reach";
        if (c.sound) {
            EXPECT_EQ(playedCount(c.sound), 1);
        }
        if (c.type == 79) {
            EXPECT_TRUE(GameEngine::current().isLastWaveEnded);
        }
        clearField();
    }
}

// The cannon line's stones: a landing reaches every unit of another team
// within the blast with the shot's damage, as a direct hit of that damage
// would; the heavy stone (18) sets them all on fire.
TEST_F(CombatBlows, TheCannonsStonesHitEveryUnitOfAnotherTeamWithTheirDamage) {
    for (int kind : {16, 18}) {
        for (double damage : {10.0, 60.0}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " damage " + std::to_string(damage));
            auto control = freeUnit(kVictim, 100, 600, TEAM_ENEMY);
            control->haveDemage(damage, GameUnit::ARMOR_LIGHT);
            const double expected = control->maxHp - control->hp;
            auto c = crowd(500, 300, 45, {TEAM_ENEMY, TEAM_LEVEL, TEAM_PLAYER});
            GameEngine::fireBallFall(500, 100, 500, 300, 45, damage, kind, 25, nullptr, GameUnit::ARMOR_LIGHT,
                                     TEAM_PLAYER);
            auto& shots = GameEngine::current().fireballsArray;
            for (int i = 0; i < 40 && !shots.empty(); ++i)
                for (size_t k = shots.size(); k-- > 0;)
                    if (shots[k]->doSome()) shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(k));
            for (int team : {0, 1})
                for (const auto& u : c.byTeam[static_cast<size_t>(team)]) {
                    EXPECT_DOUBLE_EQ(u->maxHp - u->hp, expected);
                    if (kind == 18) {
            EXPECT_TRUE(u->isFire);
        }
                }
            EXPECT_EQ(count(c.byTeam[2], Mark::Hurt), 0);
            EXPECT_EQ(count(c.byTeam[2], Mark::Burning), 0);
            EXPECT_FALSE(marked(*c.beyond, Mark::Hurt));
            EXPECT_EQ(playedCount("sndBarrelExplosion"), 1);
            clearField();
        }
    }
}

// ---- lifetimes ---------------------------------------------------------------

namespace {
std::vector<EffectSpritePtr> bloodMarks() {
    std::vector<EffectSpritePtr> out;
    for (const auto& e : EffectsEngine::effectsArray())
        if (e && e->type.rfind("effects/DeathBlood", 0) == 0) out.push_back(e);
    return out;
}
}  // namespace

TEST_F(CombatBlows, BloodIsDrawnWhereTheBodyLayEvenAfterItWasDropped) {
    auto u = freeUnit(kVictim, 333, 444, TEAM_ENEMY);
    u->leftOrRight = -1;
    std::weak_ptr<GameUnit> watch = u;
    u->death(GameUnit::ARMOR_HARD, 0);
    // The body goes before its blood is due, and nothing else keeps it.
    u->deleteIt();
    GameEngine::current().manArray.clear();
    u.reset();
    steps(19);
    EXPECT_TRUE(bloodMarks().empty());
    steps(2);
    auto marks = bloodMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_DOUBLE_EQ(marks[0]->x, 333);
    EXPECT_DOUBLE_EQ(marks[0]->y, 444);
    EXPECT_DOUBLE_EQ(marks[0]->xScale, -1);
    EXPECT_TRUE(watch.expired()) << "the blood keeps a place, not the unit";
}

TEST_F(CombatBlows, FlyersAndTheUndeadLeaveNoBlood) {
    for (int type : {41, 115, 107}) {
        freeUnit(type, 300, 300, TEAM_ENEMY)->death(0, 0);
        steps(25);
        EXPECT_TRUE(bloodMarks().empty()) << type;
        clearField();
    }
}

// A unit dropped from the battle's list while a timer, a projectile or a
// tower slot still holds it: nothing crashes and nothing acts on it.
TEST_F(CombatBlows, AUnitHeldOnlyByATimerAProjectileOrATowerSlotIsLeftAlone) {
    auto& b = GameEngine::current();
    auto drop = [&](const GameUnitPtr& u) {
        u->deleteIt();
        b.manArray.erase(std::remove(b.manArray.begin(), b.manArray.end(), u), b.manArray.end());
    };
    // A timer: the second blow of type 125 on a target that was taken away.
    auto striker = freeUnit(125, 300, 300, TEAM_PLAYER);
    auto first = freeUnit(kVictim, 330, 300, TEAM_ENEMY);
    striker->attackKind = 1;
    striker->currentTarget = first;
    striker->timeToDoAttck();
    const double hpAfterFirst = first->hp;
    drop(first);
    // A projectile: a homing bolt on its way to a target that goes.
    auto second = freeUnit(kVictim, 600, 300, TEAM_ENEMY);
    GameEngine::createRocket(50, 30, 300, 300, 19, second, 0, 0, 0, 0, TEAM_PLAYER);
    drop(second);
    // A tower slot: the defender is taken away behind its tower's back.
    auto tower = GameEngine::createTower(500, 500, 1);
    auto defender = freeUnit(1, 500, 520, TEAM_PLAYER);
    tower->mansArray.assign(Tower::kSlots, nullptr);
    tower->mansArray[0] = defender;
    defender->parentTower = tower;
    drop(defender);
    std::vector<std::weak_ptr<GameUnit>> watched = {first, second, defender};
    for (int i = 0; i < 200; ++i) {
        steps(1);
        for (size_t k = b.fireballsArray.size(); k-- > 0;)
            if (b.fireballsArray[k]->doSome()) b.fireballsArray.erase(b.fireballsArray.begin() + static_cast<std::ptrdiff_t>(k));
        tower->doSome();
    }
    EXPECT_DOUBLE_EQ(first->hp, hpAfterFirst) << "no second blow on a removed unit";
    EXPECT_DOUBLE_EQ(second->hp, second->maxHp) << "no bolt lands on a removed unit";
    EXPECT_TRUE(b.fireballsArray.empty());
    for (const auto& u : {first, second, defender}) {
        EXPECT_TRUE(u->isCanDelete);
        EXPECT_EQ(std::count(b.manArray.begin(), b.manArray.end(), u), 0) << "never comes back to the list";
    }
    first.reset();
    second.reset();
    defender.reset();
    tower->remove();
    b.towerArray.clear();
    tower.reset();
    for (const auto& w : watched) EXPECT_TRUE(w.expired());
}

// ---- boss lines and the skeletons' heal -------------------------------------

TEST_F(CombatBlows, ABossFirstTauntIsDrawnFromOneToThreeByTheLooksGenerator) {
    // The battle's generator starts the same way for every boss: only the
    // looks generator can make their first lines differ.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 60; ++i) {
        GameEngine::current().rng.seed(5);
        auto boss = freeUnit(79, 300, 300, TEAM_ENEMY);
        ASSERT_GE(boss->bossTextIndex, 1);
        ASSERT_LE(boss->bossTextIndex, 3);
        ++seen[static_cast<size_t>(boss->bossTextIndex)];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(CombatBlows, ASkeletonsLifeStealShowsItsHealAsTheVampiricStrikeDoes) {
    GameUnit::hooks.magicPower = [](int magic) { return magic == 10 ? 2 : 0; };
    GameUnit::hooks.pasivHit = [](const GameUnitPtr& u, int passive, int level) {
        PasivSpells::pasivHit(u, passive, level);
    };
    for (int type : {107, 115}) {
        SCOPED_TRACE(type);
        auto skeleton = freeUnit(type, 300, 300, TEAM_ENEMY);
        skeleton->hp = 1;
        auto target = freeUnit(kVictim, 320, 300, TEAM_PLAYER);
        skeleton->attackKind = 1;
        skeleton->currentTarget = target;
        skeleton->timeToDoAttck();
        EXPECT_GT(skeleton->hp, 1);
        const auto& fx = EffectsEngine::effectsArray();
        EXPECT_TRUE(std::any_of(fx.begin(), fx.end(), [&](const EffectSpritePtr& e) {
            return e && e->type == "manEffects/AddHpAnimation" && e->parent() == skeleton->mcGuyContainer.get();
        }));
        clearField();
    }
}
