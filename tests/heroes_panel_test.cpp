// Every active magic of the eight heroes and the two allied ones, cast on
// level 1 through the magic panel as a player's taps would: the portrait
// selects the hero, the icon is tapped (and armed for an aimed magic), the
// battlefield tap aims it, the mana is paid, the cooldown starts, and on the
// hit frame the magic reaches the battle with the numbers of its level. The
// battle's area effects, queries and projectiles are heard on their way in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/Cues.h"
#include "battle/HeroService.h"
#include "battle_fixture.h"
#include "heroes_fixture.h"
#include "combat/FireBall.h"
#include "heroes/Hero.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"
#include "heroes/HeroWorld.h"
#include "heroes/MagicTables.h"
#include "heroes/casts/TriplShotCast.h"
#include "heroes/casts/CastEngine.h"
#include "battle/TrapEntry.h"
#include "core/multitouch.h"
#include "heroes/HeroMagicIcon.h"

namespace tv_test {
namespace {

constexpr double S = GameData::SCALE_CONST;
constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

// One call the magic must make: its kind and the numbers that matter (NaN:
// any value).
struct Want {
    const char* op;
    double radius = kAny, amount = kAny, steps = kAny, team = kAny, kind = kAny;
};

std::vector<Want> wantsOf(int magic, int L) {
    const double P = TEAM_PLAYER;
    switch (magic) {
        case 1: return {{"electric"}, {"multiLight", kAny, 50.0 + 100 * L, 2.0 + 2 * L, P}};
        case 2: return {{"trap", kAny, double(L), kAny, 0, HeroWorld::TRAP_TYPE_HEEL_WARP}};
        case 3: return {{"trap", kAny, double(L), kAny, P, HeroWorld::TRAP_TYPE_MINE}};
        case 4: return {{"getUnits", 65 * S, kAny, kAny, P}};
        case 6: return {{"skeleton", kAny, kAny, 1800, P, 115}};
        case 7: return {{"getUnits", 75, kAny, kAny, P}};
        case 9: return {{"trap", kAny, double(L), kAny, P, HeroWorld::TRAP_TYPE_NIKRO}};
        case 13: return {{"heelSomeOne", 100, kAny, kAny, P}};
        case 16: return {{"bigBum", 50, 10.0 * L, kAny, P}, {"setStun", 50, kAny, 150.0 * L, P, 1}};
        case 17:
            return {{"bigBum", 15, 5.0 + 20 * L, kAny, P}, {"bigBum", 150, 5.0 + 20 * L, kAny, P}};
        case 22: return {{"getUnits", 75, kAny, kAny, P, 1}};
        case 23: return {{"getUnits", 100}};
        case 24:
            return {{"createRocket", 75, 20.0 + 20 * L, kAny, P, kAny}};
        case 26: return {{"fireBallFall", 100, 100.0 * L, 60, P, FireBall::TYPE_GIN_ROCKET}};
        case 27: return {{"bigBum", 30, kAny, kAny, kAny}, {"setStun", 30, kAny, 150}};
        case 31: return {{"bigBum", 50, 5.0 + 5 * L, kAny, P}, {"setFire", 50, 5.0 + 2 * L, kAny, P}};
        case 33: return {{"getUnits", 200, kAny, kAny, P}};
        case 34: return {{"setStun", 100, kAny, 150.0 * L, P, 2}, {"setStun", 1000, kAny, 150.0 * L, P, 2}};
        case 39: return {{"getUnits", 500 * S, kAny, kAny, P}};
        case 41:
            return {{"getUnits", 75, kAny, kAny, P}, {"fireBallFall", 45, 100, 30, kAny, FireBall::TYPE_MANY_ARROWS}};
        case 42: return {{"fireBallFall", 45, 700, 30, kAny, FireBall::TYPE_SNIPRE_ARROW}};
        case 43: return {{"fireBallFall", 75, 100, 30, kAny, FireBall::TYPE_BLOW_ARROW}};
        case 46: return {{"bigBum", 75, 150.0 + 100 * L, kAny, P}};
        case 47: return {{"setFear", 100, kAny, 30.0 * (2 + 4 * L), P}};
        case 48: return {{"setStun", 50, kAny, 300.0 * L, P}};
        default: return {};
    }
}

bool same(double want, double got) { return std::isnan(want) || std::abs(want - got) < 1e-6; }

class HeroesPanelTest : public WithHeroes<BattleTest> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WithHeroes::SetUp());
        CastEngine::setListener([this](const CastEngine::Call& c) { calls.push_back(c); });
    }

    // The hero's five slots trained to level (slot 4 to 2 at most); the
    // passives stay untrained so that only the cast is heard.
    static void train(int heroNum, int level) {
        auto& row = GameData::get().HerosMagicsArray[static_cast<size_t>(heroNum - 1)];
        for (int slot = 1; slot <= 5; ++slot) {
            const int magic = GameData::heroTypeMagic(heroNum, slot);
            row[static_cast<size_t>(slot - 1)] =
                MagicTables::isActive(magic) ? (slot == 4 ? std::min(level, 2) : level) : 0;
        }
    }

    static void tap(const ButtonPtr& b) {
        ASSERT_TRUE(b && b->skin);
        b->skin->dispatchTouch({plat::TouchPhase::Began, 0, 0});
        b->skin->dispatchTouch({plat::TouchPhase::Ended, 0, 0});
    }
    static void tapField(double x, double y) {
        multitouch::topObject()->dispatchTouch({plat::TouchPhase::Began, x, y});
        multitouch::topObject()->dispatchTouch({plat::TouchPhase::Ended, x, y});
    }

    std::vector<CastEngine::Call> calls;
};

TEST_F(HeroesPanelTest, EveryMagicCastThroughThePanelOnLevelOne) {
    int cast = 0;
    for (int heroNum = 1; heroNum <= 10; ++heroNum)
        for (int slot = 1; slot <= 5; ++slot) {
            const int magic = GameData::heroTypeMagic(heroNum, slot);
            if (!MagicTables::isActive(magic)) continue;
            const int top = heroNum > 8 ? 1 : slot == 4 ? 2 : 4;
            for (int L = 1; L <= top; ++L) {
                SCOPED_TRACE("hero " + std::to_string(heroNum) + " magic " + std::to_string(magic) + " level " +
                             std::to_string(L));
                TearDown();  // each cast in a fresh battle
                ASSERT_NO_FATAL_FAILURE(SetUp());
                GameData::get().CurrentHero = std::min(heroNum, 8);
                train(heroNum, L);
                start(1);
                ASSERT_EQ(GameData::get().CurrentLevel, 1);
                // On the road, so the mine may be laid; the allied heroes
                // come as a level script adds them.
                const double hx = 420 * S, hy = 310;  // level 1's road runs through (660, 310)
                // Level 1's own hero rides in with its third wave; place one now.
                HeroPtr h = heroNum > 8 ? HeroManager::newHero(1, heroNum, hx, hy) : HeroManager::getFirstHero();
                if (!h) h = HeroManager::newHero(GameData::get().heroLevel(heroNum), heroNum, hx, hy);
                ASSERT_TRUE(h && h->man);
                h->man->x = hx, h->man->y = hy;
                h->man->pointToStay = {hx, hy};
                if (h->man->mcGuyContainer) h->man->mcGuyContainer->x = hx, h->man->mcGuyContainer->y = hy;
                std::vector<GameUnitPtr> crowd;
                for (int i = 0; i < 4; ++i) {
                    auto e = GameEngine::createManInPos(660 + 12 * i, hy, 11, TEAM_ENEMY);
                    e->isBot = false;
                    e->hp = e->maxHp = 5000;
                    crowd.push_back(e);
                }
                // Clear of the tower places, whose taps the battle takes first.
                auto ally = GameEngine::createManInPos(640, 450, 10, TEAM_PLAYER);
                ally->isBot = false;
                h->addMana(1e6);

                // The portrait selects the hero and shows its panel.
                HeroManager::eventIconClick(HeroManager::getFirstHero() == h ? 1 : 2);
                ASSERT_EQ(HeroManager::getSelectedHero(), h);
                ASSERT_TRUE(h->magicMenu->shown());
                HeroMagicIconPtr icon;
                for (const auto& i : h->magicMenu->icons())
                    if (i->type == magic) icon = i;
                ASSERT_TRUE(icon);
                // The table's numbers are held against the hero room's texts
                // elsewhere; here the icon must take the row of its level.
                const int manaCost = MagicTables::manaCost(magic, L);
                ASSERT_GT(manaCost, 0);
                EXPECT_EQ(icon->manaCost, manaCost);
                EXPECT_EQ(icon->coolLength(), MagicTables::coolDown(magic, L) * 30);

                const MagicTables::Aim aim = icon->aim();
                GameUnitPtr target = aim == MagicTables::Aim::Friend ? ally : crowd[0];
                const double manaBefore = h->mana;
                const double targetHp = target->hp;
                calls.clear();
                tap(icon->button);
                if (aim != MagicTables::Aim::Instant) {
                    EXPECT_TRUE(icon->isButtonActiv());
                    EXPECT_FALSE(icon->cooling());
                    const UnitPoint p = aim == MagicTables::Aim::Zone ? UnitPoint{660, hy} : target->heart();
                    tapField(p.x, p.y);
                }
                EXPECT_FALSE(icon->isButtonActiv());
                EXPECT_TRUE(icon->cooling());
                EXPECT_DOUBLE_EQ(h->mana, manaBefore - manaCost);
                EXPECT_FALSE(HeroManager::getSelectedHero());
                EXPECT_FALSE(h->magicMenu->shown());
                bool hidden = false;
                // The storm's last strike may come 20n + 15 steps after the cast.
                const int run = magic == 4 ? 20 * (30 * L + 10) + 40 : magic == 36 || magic == 39 ? 320 : 160;
                for (int i = 0; i < run; ++i) {
                    steps(1);
                    hidden = hidden || h->man->isDead;
                }

                for (const Want& w : wantsOf(magic, L)) {
                    const bool heard = std::any_of(calls.begin(), calls.end(), [&](const CastEngine::Call& c) {
                        return c.op == w.op && same(w.radius, c.radius) && same(w.amount, c.amount) &&
                               same(w.steps, c.steps) && same(w.team, c.team) && same(w.kind, c.kind);
                    });
                    EXPECT_TRUE(heard) << w.op << " r " << w.radius << " amount " << w.amount << " steps " << w.steps;
                }
                const auto count = [&](const char* op, int kind) {
                    return std::count_if(calls.begin(), calls.end(), [&](const CastEngine::Call& c) {
                        return c.op == op && (kind < 0 || c.kind == kind);
                    });
                };
                const auto followers = [&](int type) {
                    int n = 0;
                    for (const auto& u : b().manArray) n += u->team == TEAM_PLAYER && u->type == type && !u->isDead;
                    return n;
                };
                const auto radii = [&](const char* op) {
                    std::vector<double> r;
                    for (const auto& c : calls)
                        if (c.op == op) r.push_back(c.radius);
                    return r;
                };
                switch (magic) {
                    case 4: EXPECT_EQ(count("getUnits", -1), 4 * (30 * L + 10)); break;
                    case 16:
                        EXPECT_EQ(count("bigBum", -1), 15);
                        EXPECT_EQ(count("setStun", -1), 15);
                        break;
                    case 17: {
                        std::vector<double> want;
                        for (int i = 1; i <= 10; ++i) want.push_back(15.0 * i);
                        EXPECT_EQ(radii("bigBum"), want);
                        break;
                    }
                    case 31: {
                        // Points every 30 of the combat distance to the tap, power bursts each.
                        const int points = static_cast<int>(std::sqrt(GameEngine::dist2(hx, hy, 660, hy)) / 30);
                        EXPECT_EQ(count("bigBum", -1), points * L);
                        EXPECT_EQ(count("setFire", -1), points * L);
                        break;
                    }
                    case 34: {
                        std::vector<double> want;
                        for (int k = 1; k <= 10; ++k) want.push_back(1000.0 / (11 - k));
                        EXPECT_EQ(radii("setStun"), want);
                        EXPECT_TRUE(b().generationPause);
                        break;
                    }
                    case 48:  // its post moves with it; it may have stepped into a fight since
                        EXPECT_DOUBLE_EQ(h->man->pointToStay.x, 660);
                        EXPECT_DOUBLE_EQ(h->man->pointToStay.y, hy);
                        break;
                    case 6:
                        EXPECT_EQ(count("skeleton", -1), 2 * L);
                        EXPECT_EQ(count("skeleton", 107), std::max(0, 2 * L - 6));
                        EXPECT_EQ(followers(115), std::min(2 * L, 6));
                        break;
                    case 8: EXPECT_TRUE(target->infection.isInfected); break;
                    case 11: EXPECT_EQ(followers(MagicTables::friendTypeArray[static_cast<size_t>(L - 1)]), 2); break;
                    case 13:
                        EXPECT_TRUE(ally->isDead);
                        EXPECT_EQ(count("heelSomeOne", -1), 1);
                        if (!calls.empty()) {
                            EXPECT_DOUBLE_EQ(calls.back().amount, targetHp * L);
                        }
                        break;
                    case 14: EXPECT_EQ(h->man->type, MagicTables::beastTypeArray[static_cast<size_t>(L - 1)]); break;
                    case 21: EXPECT_EQ(followers(11), 1); break;
                    case 22: EXPECT_EQ(followers(119), 1); break;
                    case 23:
                        EXPECT_TRUE(std::any_of(b().manArray.begin(), b().manArray.end(),
                                                [](const GameUnitPtr& u) { return u->type == 116 && !u->isDead; }));
                        break;
                    case 24: EXPECT_EQ(count("createRocket", -1), 2); break;
                    case 29: EXPECT_EQ(TriplShotCast::shotsCount, 2 * L + 1); break;
                    case 37: EXPECT_TRUE(ally->isDead); [[fallthrough]];
                    case 26:
                    case 36:
                    case 39:
                        if (magic == 39) {
                            EXPECT_EQ(count("getUnits", -1), 20 * L);
                        }
                        EXPECT_TRUE(hidden);
                        EXPECT_FALSE(h->man->isDead) << "back on the field";
                        break;
                    default: break;
                }
                if (magic == 36) {
                    EXPECT_LT(target->hp, targetHp);
                }
                ++cast;
                GameEngine::remove();
                EXPECT_TRUE(HeroManager::heroes().empty());
            }
        }
    EXPECT_EQ(cast, 23 * 4 + 7 * 2 + 6);  // slot-4 magics to level 2, the allied ones at 1
}

// One battle per hero on a campaign level whose script brings the hero at
// once: the waves walk their roads while the hero casts every magic of its
// panel in turn, each as soon as the last one's effects allow, and the
// battle is left with late steps still pending.
TEST_F(HeroesPanelTest, EachHeroPlaysACampaignBattleCastingEveryMagic) {
    for (int heroNum = 1; heroNum <= 8; ++heroNum) {
        SCOPED_TRACE("hero " + std::to_string(heroNum));
        TearDown();  // each hero in a fresh battle
        ASSERT_NO_FATAL_FAILURE(SetUp());
        GameData::get().CurrentHero = heroNum;
        train(heroNum, 2);
        start(3);
        HeroPtr h = HeroManager::getFirstHero();
        ASSERT_TRUE(h && h->man);
        GameEngine::startNextWave();
        GameUnitPtr ally;
        // A live enemy well inside the field, where a tap reaches it.
        const auto enemy = [&]() -> GameUnitPtr {
            for (const auto& u : b().manArray) {
                if (u->team != TEAM_ENEMY || u->isDead || u->isInvisible) continue;
                const UnitPoint p = u->heart();
                if (p.x > 60 && p.x < 960 && p.y > 140 && p.y < 620) return u;
            }
            return nullptr;
        };
        std::vector<int> cast;
        for (const auto& icon : h->magicMenu->icons()) {
            SCOPED_TRACE("magic " + std::to_string(icon->type));
            ASSERT_TRUE(framesUntil([&] { return h->isAlive() && !icon->cooling() && enemy(); }, 4000));
            if (!ally || ally->isDead) {
                ally = GameEngine::createManInPos(h->man->x + 40, h->man->y + 20, 10, TEAM_PLAYER);
                ally->isBot = false;
            }
            h->addMana(1e6);
            HeroManager::selectHero(h);
            ASSERT_EQ(HeroManager::getSelectedHero(), h);
            tap(icon->button);
            const GameUnitPtr e = enemy();
            using A = MagicTables::Aim;
            if (icon->aim() == A::Friend) tapField(ally->heart().x, ally->heart().y);
            else if (icon->aim() == A::Zone) tapField(e->x, e->y);
            else if (icon->aim() != A::Instant) tapField(e->heart().x, e->heart().y);
            EXPECT_TRUE(icon->cooling()) << "the cast was refused";
            if (icon->cooling()) cast.push_back(icon->type);
            frames(40);  // past the hit frame
        }
        std::vector<int> want;
        for (int slot = 1; slot <= 5; ++slot)
            if (const int m = GameData::heroTypeMagic(heroNum, slot); MagicTables::isActive(m)) want.push_back(m);
        EXPECT_EQ(cast, want);
        frames(300);
        EXPECT_TRUE(h->isAlive() || h->respawnLeft() > 0) << "the hero is back or on its way";
        GameEngine::remove();
        EXPECT_TRUE(HeroManager::heroes().empty());
    }
}

// What the hero says in its bubble, which is then taken down so that the
// next refusal can speak.
std::string takeSaid(const GameUnitPtr& u) {
    if (!u->speechBubble) return "";
    const std::string out = u->speechBubble->text();
    u->speechBubble->remove();
    u->speechBubble.reset();
    return out;
}

struct FakeMine : TrapEntry {
    bool doSome() override { return false; }
    int getType() const override { return HeroWorld::TRAP_TYPE_MINE; }
    UnitPoint getPoint() const override { return {}; }
    void clearIt() override {}
};

TEST_F(HeroesPanelTest, RefusedTapsKeepTheMagicArmedAndSpeak) {
    GameData::get().HerosMagicsArray[0] = {1, 0, 1, 0, 0};
    HeroWorld::Calls w;
    w.createLevelTrap = [](int, const plat::GroupPtr&, double, double, int, int, int) {
        return std::make_shared<FakeMine>();
    };
    HeroWorld::install(w);
    start(1);
    HeroPtr h = HeroManager::getFirstHero();
    if (!h) h = HeroManager::newHero(GameData::get().heroLevel(1), 1, 0, 0);  // level 1's rides in later
    const double hx = 420 * S, hy = 310;  // level 1's road runs through (660, 310)
    h->man->x = hx, h->man->y = hy;
    h->man->pointToStay = {hx, hy};
    auto boss = GameEngine::createManInPos(200, 500, 133, TEAM_ENEMY);
    boss->isBot = false;
    auto ghost = GameEngine::createManInPos(300, 500, 11, TEAM_ENEMY);
    ghost->isBot = false;
    ghost->isInvisible = true;
    h->addMana(1e6);
    HeroManager::eventIconClick(1);
    auto bolt = h->magicMenu->icons()[0];
    tap(bolt->button);
    ASSERT_TRUE(bolt->isButtonActiv());
    EXPECT_EQ(takeSaid(h->man), "Choose an enemy unit");
    struct Tap {
        double x, y;
        const char* said;
        bool armed;
    };
    for (const Tap& t : {Tap{100, 650, "Choose an enemy unit", true}, Tap{100, 704, "Choose an enemy unit", true},
                         Tap{boss->heart().x, boss->heart().y, "Cant be used against bosses", true},
                         Tap{ghost->heart().x, ghost->heart().y, "", true}, Tap{100, 704.5, "", false}}) {
        SCOPED_TRACE(std::to_string(t.x) + " " + std::to_string(t.y));
        tapField(t.x, t.y);
        EXPECT_EQ(takeSaid(h->man), t.said);
        EXPECT_EQ(bolt->isButtonActiv(), t.armed);
        EXPECT_FALSE(bolt->cooling());
    }
    EXPECT_TRUE(HeroManager::hasStageListener()) << "the move orders are back";

    // The mine: six on the field at most, and only by a road.
    auto mine = h->magicMenu->icons()[1];
    for (int i = 1; i <= 7; ++i) {
        HeroManager::selectHero(h);
        h->addMana(1e6);
        mine->resetButton();
        tap(mine->button);
        steps(20);
        EXPECT_EQ(takeSaid(h->man), i <= 6 ? "" : "I can't place more then 6") << i;
    }
    EXPECT_EQ(HeroMagicIcon::getMineCount(), 6);
    h->man->x = 60, h->man->y = 700;
    h->addMana(1e6);
    mine->resetButton();
    tap(mine->button);
    EXPECT_EQ(takeSaid(h->man), "Too far from the road");
    HeroWorld::install({});
}

}  // namespace
}  // namespace tv_test
