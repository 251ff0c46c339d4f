// Heroes in a headless battle: the tables, the hero's life, selection, the
// magic icons' cooldowns, every active magic at every level, the hiding
// casts, the passives, the bag items and the machine gun.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/HeroService.h"
#include "battle/SmallHelpManager.h"
#include "battle/Way.h"
#include "battle_fixture.h"
#include "heroes_fixture.h"
#include "combat/ManData.h"
#include "core/pinchlib.h"
#include "heroes/Gutling.h"
#include "heroes/Hero.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroMagicIcon.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"
#include "heroes/MagicDispatch.h"
#include "heroes/MagicTables.h"
#include "heroes/KillChance.h"
#include "heroes/casts/BladeKillCast.h"
#include "heroes/casts/SheepCast.h"

namespace tv_test {
namespace {

// Puts heroes through a headless battle whose time moves only when a test advances it. What a
// battle depends on, such as the current hero, the trained magics and the bag, lives in the shared
// GameData and is set before start(). A test then acts through the hero's panel, through
// MagicDispatch directly or by damaging units, advances with steps(), and reads the outcome from
// the hero, its icon and the units. hero() asks HeroManager anew at each call, so it follows the
// battle now running. GameEngine::remove() ends a battle and leaves no heroes and no guns listed.
class HeroesTest : public WithHeroes<BattleTest> {
protected:
    HeroPtr hero() { return HeroManager::getFirstHero(); }
    GameUnitPtr enemyAt(double x, double y, int type = 11) {
        auto u = GameEngine::createManInPos(x, y, type, TEAM_ENEMY);
        u->isBot = false;
        return u;
    }
};

// These look-ups need no battle, only GameData, which is shared by the whole process. It is reset
// at both ends so that no other test sees the odd values written here.
TEST(HeroTables, LookUpsClampWhatTheSaveHolds) {
    GameData& g = GameData::get();
    g.reset();
    g.HerosMagicsArray[0] = {1, 0, 0, 0, 2};
    // Body type 67 belongs to hero 1, whose fifth slot holds 2, so the one entry is passive 5 with
    // count 2. The trained first slot is an active magic and does not appear.
    auto p = Hero::getPasivSkills(67);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].type, 5);
    EXPECT_EQ(p[0].count, 2);
    EXPECT_TRUE(Hero::getPasivSkills(10).empty());
    g.HerosMagicsArray[7] = {0, 0, 9, 7, 0};  // out of range in the save
    // Magic 38 sits in slot 3 of hero 8, where the save holds 9, and comes back as power 4. Magic
    // 39 in slot 4 holds 7 and comes back as 2. Magic 99 belongs to no hero, which is reported as
    // heroNum 0.
    const auto d = Hero::getMagicData(38);
    EXPECT_EQ(d.heroNum, 8);
    EXPECT_EQ(d.heroType, 126);
    EXPECT_EQ(d.magic, 3);
    EXPECT_EQ(d.power, 4);
    EXPECT_EQ(Hero::getMagicData(39).power, 2);  // slot 4 trains to 2 at most
    EXPECT_EQ(Hero::getMagicData(99).heroNum, 0);
    g.heroLevelsArray[3] = 7;
    g.HerosMagicsArray[3] = {2, 1, 0, 1, 0};
    // The trained levels add up to 4, yet 5 of the 7 points count as spent, so the cost is not
    // simply one point per level.
    EXPECT_EQ(Hero::getHeroFreeSkills(4), 2);
    g.HerosMagicsArray[3] = {-1, -1, 0, -1, 0};  // not available: spends nothing
    EXPECT_EQ(Hero::getHeroFreeSkills(4), 7);
    EXPECT_EQ(Hero::levelXp(6, 3), 6075);
    EXPECT_EQ(Hero::levelXp(0, 1), 200);  // a survival win with no level complete
    // Input past the end of a table takes the last row: level 30 pays what level 20 pays, and a
    // hero of level 14 has the health of level 10.
    EXPECT_EQ(Hero::levelXp(30, 4), Hero::levelXp(20, 4));
    EXPECT_EQ(Hero::maxHpOf(14, 0), Hero::maxHpOf(10, 0));
    g.reset();
}

// The hero's strength goes into the shared record of its body type, here 122, which units of that
// type read through getManData. Hero and level must therefore be chosen before start(), as the
// numbers below are those of hero 4 at level 6.
TEST_F(HeroesTest, HeroWritesItsBodyRecordAndStandsOnTheRoad) {
    GameData::get().CurrentHero = 4;
    GameData::get().heroLevel(4) = 6;
    start();
    HeroPtr h = hero();
    ASSERT_TRUE(h && h->man);
    const ManData& r = GameUnit::getManData(122);
    EXPECT_EQ(r.demageArray[1], 9);
    EXPECT_EQ(r.randomDemageArray[2], 4);
    EXPECT_EQ(r.maxHp, 380);
    EXPECT_EQ(h->maxMana, 108);
    EXPECT_TRUE(h->man->isHero);
    EXPECT_FALSE(h->icon->locked());
}

// The steps are counted from the one that handles the death: 1 + 89 brings no grave, the 91st step
// does. Another 357 make 448 with the hero still dead, and the next one brings it back where it
// stood, at full health.
TEST_F(HeroesTest, DeathGraveAndReturnAfter449Steps) {
    start();
    HeroPtr h = hero();
    ASSERT_TRUE(h);
    // Three full periods of 120 steps fit into the 449, so 10 mana grows by at least 3 * 2 to 16.
    h->mana = 10;
    const double x = h->man->x, y = h->man->y;
    h->man->haveDemage(1e9, 0);
    steps(1);  // the step of the death
    EXPECT_TRUE(h->icon->locked());
    EXPECT_EQ(h->icon->hpFrame(), 1);
    EXPECT_EQ(h->respawnLeft(), 449);
    EXPECT_TRUE(b().medalFlags.isHeroDie);
    steps(89);
    EXPECT_FALSE(h->grave());
    steps(1);
    EXPECT_TRUE(h->grave());
    steps(447 - 90);
    EXPECT_TRUE(h->man->isDead);
    steps(1);  // the 449th step counting the death's
    ASSERT_FALSE(h->man->isDead);
    EXPECT_DOUBLE_EQ(h->man->x, x);
    EXPECT_DOUBLE_EQ(h->man->y, y);
    EXPECT_EQ(h->man->hp, h->man->maxHp);
    EXPECT_FALSE(h->grave());
    EXPECT_FALSE(h->icon->locked());
    EXPECT_GE(h->mana, 16);  // 2 every 120 steps, dead or alive
}

// Mana is held between 0 and maxMana whatever is added. From 0, 1800 steps hold 15 periods of 120,
// each worth 2, which gives 30.
TEST_F(HeroesTest, ManaRegeneratesAndAddManaStaysInRange) {
    start();
    HeroPtr h = hero();
    h->addMana(-500);
    EXPECT_EQ(h->mana, 0);
    steps(1800);
    EXPECT_EQ(h->mana, 30);
    h->addMana(1e6);
    EXPECT_EQ(h->mana, h->maxMana);
    // Health beyond the maximum is cut to the maximum, while the mana is set to the given value
    // and not added to what was there.
    h->setLifeMana(1e6, 10);
    EXPECT_EQ(h->man->hp, h->man->maxHp);
    EXPECT_EQ(h->mana, 10);
}

TEST_F(HeroesTest, SelectionByPortraitAndOrdersByTap) {
    start();
    HeroPtr h = hero();
    HeroManager::eventIconClick(1);
    EXPECT_EQ(HeroManager::getSelectedHero(), h);
    EXPECT_TRUE(h->magicMenu->shown());
    // The stage listener is looked for one step after the selection.
    steps(1);
    EXPECT_TRUE(HeroManager::hasStageListener());
    plat::TouchEvent cross{plat::TouchPhase::Ended, 300, 60};
    HeroManager::eventStageClick(cross);
    EXPECT_EQ(HeroManager::getSelectedHero(), h);  // the top band is refused
    // An accepted tap does three things at once: it moves the point the hero holds, ends the
    // selection and hides the magic panel. A refused tap leaves the selection as it was.
    plat::TouchEvent go{plat::TouchPhase::Ended, 300, 400};
    HeroManager::eventStageClick(go);
    EXPECT_FALSE(HeroManager::getSelectedHero());
    EXPECT_FALSE(h->magicMenu->shown());
    EXPECT_DOUBLE_EQ(h->man->pointToStay.x, 300);
    HeroManager::eventIconClick(1);
    HeroManager::eventIconClick(1);  // a second tap deselects
    EXPECT_FALSE(HeroManager::getSelectedHero());
    // A dead hero is refused on both ways in, by selectHero() itself and by a touch on its
    // portrait.
    h->man->haveDemage(1e9, 0);
    HeroManager::selectHero(h);  // nobody to command
    EXPECT_FALSE(HeroManager::getSelectedHero());
    h->icon->eventTouch({plat::TouchPhase::Ended, 0, 0});
    EXPECT_FALSE(HeroManager::getSelectedHero());
}

TEST_F(HeroesTest, PortraitsLineUpFromTheVisibleLeftEdge) {
    // The metrics are global to the process, so the old ones are put back before the expectations.
    // The two icons keep their own positions, which were read while the wide metrics held.
    const pinchlib::Metrics desk = pinchlib::metrics();
    pinchlib::Metrics wide = desk;
    wide.INDENT = 100;  // a phone wider than 4:3
    pinchlib::setMetrics(wide);
    start();
    HeroPtr ally = HeroManager::newHero(1, 9, 400, 400);
    const plat::Point first = hero()->icon->getPosition(), second = ally->icon->getPosition();
    pinchlib::setMetrics(desk);
    // With 100 units of indent the first portrait moves from 64 to -36, and the second stands 96
    // further right at 60.
    EXPECT_NEAR(first.x, 64 - 100, 1e-9);
    EXPECT_NEAR(second.x, 64 - 100 + 96, 1e-9);
    EXPECT_NEAR(first.y, 102.4, 1e-9);
    EXPECT_NEAR(second.y, 102.4, 1e-9);
}

// The shop hint needs more than 300 gold: 301 shows it, 300 does not. The magic hint goes once
// mark 223 is in HelpShowerArray. Opening and closing the panel does not mark help 6 as shown.
TEST_F(HeroesTest, TheFirstPanelPointsAtTheMagicsAndTheShop) {
    GameData::get().goldPoints = 301;
    start();
    const auto sheets = [] {
        std::vector<std::string> v;
        for (const auto& sh : SmallHelpManager::shown()) v.push_back(sh->sheet);
        return v;
    };
    HeroManager::eventIconClick(1);
    EXPECT_EQ(sheets(), (std::vector<std::string>{"smallHelps/UseMagic", "smallHelps/GetItemsHere"}));
    HeroManager::unselect();
    EXPECT_FALSE(SmallHelpManager::isHelpShowed(6));
    GameData::get().HelpShowerArray.push_back(223);  // a magic was cast once
    GameData::get().goldPoints = 300;
    HeroManager::eventIconClick(1);
    EXPECT_TRUE(sheets().empty());
}

TEST_F(HeroesTest, CooldownsOfAnyLengthEndAndTheCastMarkIsKeptOnce) {
    GameData::get().HerosMagicsArray[0] = {1, 0, 1, 0, 0};
    start();
    HeroPtr h = hero();
    // Slots 1 and 3 are trained, so the menu has two icons, numbered by position among the trained
    // magics and not by slot.
    ASSERT_EQ(h->magicMenu->getIconsCount(), 2);
    auto icon = h->magicMenu->icons()[1];  // the mine, instant
    // A length of 0 still counts as cooling until the menu's next step, and both lengths end in
    // that step. A countdown that tested for an exact value after decrementing could run past 0
    // and never finish.
    for (int len : {0, 1}) {
        icon->showFader(len);
        EXPECT_TRUE(icon->cooling());
        h->magicMenu->doSome();
        EXPECT_FALSE(icon->cooling()) << len;
    }
    // Three casts leave one mark 223, the same mark that silences the magic hint on the first
    // panel.
    for (int i = 0; i < 3; ++i) h->magicMenu->eventDoMagic(0);
    const auto& marks = GameData::get().HelpShowerArray;
    EXPECT_EQ(std::count(marks.begin(), marks.end(), 223), 1);
    // A 50-second cooldown: usable again one step before 1500 have passed.
    auto bolt = h->magicMenu->icons()[0];
    bolt->showFader(bolt->coolLength());
    // The bolt is stepped directly here, not through the menu: after 1498 steps it still cools,
    // and the 1499th frees it.
    for (int i = 0; i < 1498; ++i) bolt->doSome();
    EXPECT_TRUE(bolt->cooling());
    bolt->doSome();
    EXPECT_FALSE(bolt->cooling());
}

TEST_F(HeroesTest, ACastIsLostWhenTheHeroDiesBeforeItsHitFrame) {
    GameData::get().HerosMagicsArray[0] = {0, 0, 0, 1, 0};
    start();
    HeroPtr h = hero();
    auto icon = h->magicMenu->icons()[0];  // the storm, aimed at a point
    const double before = h->mana;
    // Mana and cooldown are charged at the moment of the order, before the hit frame, so a cast
    // that is lost has already been paid for.
    icon->tryToDo(400, 300);
    EXPECT_EQ(h->mana, before - icon->manaCost);
    EXPECT_TRUE(icon->cooling());
    // Three enemies under the storm's point, asleep so that nothing else
    // touches them: a storm that still came would strike them.
    std::vector<GameUnitPtr> under;
    for (int i = 0; i < 3; ++i) {
        under.push_back(enemyAt(390 + 10 * i, 300));
        under.back()->maxHp = under.back()->hp = 1000;
        under.back()->setSleep(100000);
    }
    // The hero is back on the field after 449 steps, so waiting 900 also shows that its return
    // does not revive the old cast.
    h->man->haveDemage(1e9, 0);
    steps(900);  // past a level-1 storm's last strike
    for (const auto& u : under) EXPECT_EQ(u->hp, 1000);
}

TEST_F(HeroesTest, AMineIsLaidOnceAndSixFitOnTheField) {
    GameData::get().HerosMagicsArray[0] = {0, 0, 1, 0, 0};
    start();
    HeroPtr h = hero();
    ASSERT_TRUE(h && h->man);
    // Mine i must raise the count to exactly i, so laying one neither replaces an earlier mine nor
    // enters itself twice. The loop further down checks the same by identity in trapsArray.
    for (int i = 1; i <= 6; ++i) {
        MagicDispatch::dispatch(3, 1, 0, 0, nullptr, h);
        EXPECT_EQ(HeroMagicIcon::getMineCount(), i);
    }
    auto& traps = b().trapsArray;
    for (size_t i = 0; i < traps.size(); ++i)
        EXPECT_EQ(std::count(traps.begin(), traps.end(), traps[i]), 1) << "trap " << i << " listed twice";
}

// Every active magic of the eight heroes at each level, on a crowd, then the
// battle torn down with its steps still pending.
TEST_F(HeroesTest, EveryActiveMagicAtEveryLevelRunsAndTearsDown) {
    int magics = 0;
    for (int heroNum = 1; heroNum <= 10; ++heroNum)
        for (int slot = 1; slot <= 5; ++slot) {
            const int magic = GameData::heroTypeMagic(heroNum, slot);
            if (!MagicTables::isActive(magic)) continue;
            ++magics;
            // Slot 4 trains to 2 levels, the other slots to 4.
            for (int level = 1; level <= (slot == 4 ? 2 : 4); ++level) {
                SCOPED_TRACE("magic " + std::to_string(magic) + " level " + std::to_string(level));
                // Heroes 9 and 10 cannot be the player's own. For them the battle starts with hero
                // 8, and newHero() adds the ally afterwards.
                GameData::get().CurrentHero = std::min(heroNum, 8);
                GameData::get().HerosMagicsArray[static_cast<size_t>(heroNum - 1)][static_cast<size_t>(slot - 1)] =
                    level;
                start();
                // The allied heroes come as a level script adds them.
                HeroPtr h = heroNum > 8 ? HeroManager::newHero(1, heroNum, 400, 300) : hero();
                ASSERT_TRUE(h && h->man);
                h->man->x = 400, h->man->y = 300;
                std::vector<GameUnitPtr> crowd;
                for (int i = 0; i < 5; ++i) crowd.push_back(enemyAt(420 + 10 * i, 300));
                auto ally = GameEngine::createManInPos(380, 300, 10, TEAM_PLAYER);
                // A magic aimed at a friend gets the ally and any other gets the first enemy,
                // including magics that need no target.
                const GameUnitPtr target = MagicTables::aimOf(magic) == MagicTables::Aim::Friend ? ally : crowd[0];
                EXPECT_EQ(HeroMagicIcon::getMagicPower(magic), level);
                MagicDispatch::dispatch(magic, level, 430, 300, target, h);
                steps(40);
                GameEngine::remove();  // steps pending: dropped, casts freed
                EXPECT_TRUE(HeroManager::heroes().empty());
                // The slot goes back to untrained, so the next battle starts with just the magic
                // it is about.
                GameData::get().HerosMagicsArray[static_cast<size_t>(heroNum - 1)][static_cast<size_t>(slot - 1)] = 0;
            }
        }
    // The heroes 1 to 8 have 30 active magics, as the test of the magic texts counts, and the
    // allied heroes 9 and 10 add 6.
    EXPECT_EQ(magics, 36);
}

TEST_F(HeroesTest, HidingRoundTripKeepsHealthAndFollowers) {
    GameData::get().CurrentHero = 8;
    start();
    HeroPtr h = hero();
    h->man->x = 400, h->man->y = 300;
    auto follower = h->man->createSomeFriends(10, 0, false);
    // Health is set 5 below the maximum so that a return with full health would be noticed.
    h->man->hp = h->man->maxHp - 5;
    const double hp = h->man->hp;
    auto enemy = enemyAt(450, 300);
    enemy->hp = enemy->maxHp = 1e6;
    std::make_shared<BladeKillCast>(h, enemy, 1)->execute();
    // While hidden the hero reads as dead and its icon as locked, just as after a real death, so
    // isDead alone does not tell the two apart.
    EXPECT_TRUE(h->man->isDead);
    EXPECT_TRUE(h->icon->locked());
    HeroManager::selectHero(h);
    EXPECT_FALSE(HeroManager::getSelectedHero());  // hidden: not selectable
    steps(101);
    ASSERT_FALSE(h->man->isDead);
    EXPECT_EQ(h->man->hp, hp);
    EXPECT_FALSE(h->icon->locked());
    EXPECT_FALSE(follower->isDead);
    // The follower's parent is compared with the body the hero has after its return. A follower
    // still bound to another body would fail here.
    EXPECT_EQ(follower->friendParent.lock(), h->man);
    for (const auto& u : b().manArray) EXPECT_TRUE(u->x > -1000 || u->isDead) << "the parking twin is gone";
}

TEST_F(HeroesTest, ParasiteRecastSkipsTheInfected) {
    start();
    HeroPtr h = hero();
    auto a = enemyAt(400, 300), c = enemyAt(405, 300);
    MagicDispatch::dispatch(7, 1, 400, 300 + a->hartPoint.y, nullptr, h);
    EXPECT_TRUE(a->infection.isInfected && c->infection.isInfected);
    // The newcomer arrives between the casts. Its infection proves that the second cast took
    // effect, and the unchanged armour of the first enemy proves that the infected were passed
    // over.
    auto d = enemyAt(410, 300);
    const double armor = a->armor;
    MagicDispatch::dispatch(7, 1, 400, 300 + a->hartPoint.y, nullptr, h);
    EXPECT_EQ(a->armor, armor);
    EXPECT_TRUE(d->infection.isInfected);
}

// Each conversion hands the coins to the new body and pays nothing. Only the final death pays, so
// the purse ends at 7, not at 14 or 21 as it would if the replaced bodies paid too.
TEST_F(HeroesTest, AConvertedEnemyPaysItsCoinsOnce) {
    start();
    UnitPath path;
    for (const auto& q : Way::getWay(2, 1)) path.push_back({q.x * 1.28, q.y * 1.28});
    auto road = GameEngine::createMan(path, 11, 5, TEAM_ENEMY, true);
    road->goldCount = 7;
    const int coins = road->coinsCount;
    ASSERT_FALSE(road->isDead) << road->hp << " " << road->isCanDelete;
    auto doll = replaceOnRoad(road, 116, false);
    ASSERT_TRUE(doll);
    EXPECT_EQ(doll->goldCount, 7);
    EXPECT_EQ(doll->coinsCount, coins);
    EXPECT_EQ(GameData::get().goldPoints, 0);
    auto back = replaceOnRoad(doll, 11, false);
    EXPECT_EQ(GameData::get().goldPoints, 0);
    back->haveDemage(1e9, 0);
    EXPECT_EQ(GameData::get().goldPoints, 7);
}

TEST_F(HeroesTest, PassiveArmourBreakStopsAtMinusTenAndKillChanceWaits) {
    GameData::get().CurrentHero = 5;
    GameData::get().HerosMagicsArray[4][4] = 4;
    start();
    // Passive 25 at level 4, by the hero's melee blows: 5, 1, -3, -7, then
    // held at -10.
    auto armoured = enemyAt(420, 300);
    // The health is large enough to outlast five blows, so the armour can be read after each one.
    armoured->maxHp = armoured->hp = 1e6;
    armoured->armor = 5;
    std::vector<double> seen;
    for (int blow = 0; blow < 5; ++blow) {
        hero()->man->currentTarget = armoured;
        hero()->man->attackKind = 1;
        hero()->man->timeToDoAttck();
        seen.push_back(armoured->armor);
    }
    // Each blow takes 4 armour. From -7 the fifth would lead to -11 without the floor at -10; the
    // fourth already gives -7 - 4, held at -10.
    EXPECT_EQ(seen, (std::vector<double>{1, -3, -7, -10, -10}));
    armoured->deleteIt();
    auto e = enemyAt(400, 300);
    e->hp = e->maxHp * 0.4;
    PasivSpells::KillChance{e, 100}.execute();
    // At 40 percent health and a chance of 100 the enemy outlives 11 steps and is dead by the
    // 13th. At 60 percent it is spared, so the chance applies to weakened enemies only.
    steps(11);
    EXPECT_FALSE(e->isDead);
    steps(2);
    EXPECT_TRUE(e->isDead);
    auto f = enemyAt(400, 300);
    f->hp = f->maxHp * 0.6;
    PasivSpells::KillChance{f, 100}.execute();
    steps(20);
    EXPECT_FALSE(f->isDead);
}

TEST_F(HeroesTest, BagItemsHealTheHeroAndGiveLives) {
    GameData& g = GameData::get();
    g.shopCount(1) = 2;
    g.shopCount(3) = 1;
    // The bag is derived from the shop counts, so it has to be rebuilt after they change and
    // before the panel lists its items.
    g.rebuildBag();
    start();
    HeroPtr h = hero();
    h->man->hp = 1;
    h->mana = 0;
    HeroManager::selectHero(h);
    ASSERT_EQ(h->magicMenu->items().size(), 2u);
    EXPECT_TRUE(h->magicMenu->items()[0]->hasBadge());
    h->magicMenu->items()[0]->tryToDo(0, 0);
    EXPECT_EQ(h->man->hp, h->man->maxHp);
    EXPECT_EQ(h->mana, h->maxMana);
    EXPECT_EQ(g.shopCount(1), 1);
    EXPECT_FALSE(HeroManager::getSelectedHero());
    const int lives = b().monstersLeft;
    // Using an item ends the selection, so the hero is selected again before the second one.
    HeroManager::selectHero(h);
    h->magicMenu->items()[1]->tryToDo(0, 0);
    EXPECT_EQ(b().monstersLeft, lives + 5);
    // The used-up item leaves the bag, while the first stays with one charge left.
    EXPECT_EQ(g.bagArray.size(), 1u);
}

TEST_F(HeroesTest, TheGunShootsItsBurstsAndLeavesWithTheBattle) {
    start();
    for (int frames : {450, 690}) {
        auto gun = Gutling::create(b().mcFireBallsLevel, frames);
        EXPECT_DOUBLE_EQ(Gutling::placeFor(100, 100).x, 850);
        gun->startFiring();
        for (int i = 0; i < frames + 5; ++i) gun->eventFrame();
        // 450 frames give (450 - 30) / 2 = 210 shots and 690 give 330, while the clicks stay at 15
        // for either length. The 5 extra frames show that nothing is fired after the end.
        EXPECT_EQ(gun->shots(), (frames - 30) / 2);
        EXPECT_EQ(gun->clicks(), 15);
        EXPECT_FALSE(gun->firing());
    }
    const auto far = Gutling::placeFor(900, 700);
    EXPECT_NEAR(far.x, 1166.67, 0.01);
    Gutling::create(b().mcFireBallsLevel, 450);
    Gutling::create(b().mcFireBallsLevel, 450);
    GameEngine::remove();
    EXPECT_TRUE(Gutling::guns().empty());
}

}  // namespace
}  // namespace tv_test
