// The unit-type records and the battle unit: damage through armour, status
// combinations and their ends, the attack cycle, death bookkeeping, summons
// and units that outlive their removal.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat_unit_fixture.h"
#include "combat/UnitTypes.h"

using tv_test::UnitBattleTest;

// ---- records ----------------------------------------------------------------

TEST(CombatUnitRecords, ParseErrorsNameTheFileAndTheField) {
    // The expect text is a substring looked for in the first reported problem, so each message may
    // say more than the part quoted here.
    struct Case {
        const char* name;
        std::string text;
        std::string expect;
    };
    const std::string good = R"({"animArray":[{"start":1,"length":5},{"start":6,"length":5},{"start":11,"length":5},
      {"start":16,"length":9}],"attackTimeArray":[0,30,0],"attackDistanceArray":[100,50,50,25],
      "isHaveSecondAttack":false,"demageArray":[0,5,0,0],"randomDemageArray":[0,2,0,0],"armorType":1,"armor":2,
      "isFlying":false,"cost":70,"speed":0.3,"timeToAttack":8,"maxHp":100,"coinsCount":1,
      "firePoint":{"x":1,"y":2},"hartPoint":{"x":0,"y":-10},"Name":"X"})";
    // Swaps the first match of one fragment in the good record, so a case differs from it in one
    // place only. If the fragment is no longer in the record, find gives npos and replace throws
    // std::out_of_range, so a stale case cannot quietly test the unedited text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // Each row breaks one rule: syntax, a required field, a list length, a range, a frame start,
    // an unknown name, or a value from a fixed pair. In the frame row the fourth entry's start
    // goes from 16 to 0, so the message must name index 3.
    const Case cases[] = {
        {"not json", "{", "Man5.json: not JSON"},
        {"missing field", with(R"("maxHp":100,)", ""), "Man5.json: maxHp: missing"},
        {"short list", with("[100,50,50,25]", "[100,50]"), "attackDistanceArray: expected a list of 4 entries, got a list of 2"},
        {"bad class", with(R"("armorType":1)", R"("armorType":7)"), "armorType: expected a whole number 0..3, got 7"},
        {"bad frame", with(R"({"start":16,"length":9})", R"({"start":0,"length":9})"), "animArray[3].start"},
        {"typo", with(R"("Name":"X")", R"("Name":"X","nmae":1)"), "nmae: unknown field"},
        {"facing", with(R"("Name":"X")", R"("Name":"X","leftOrRight":0)"), "leftOrRight: expected 1 or -1"},
    };
    // The unedited record has to parse first; otherwise every rejection below could come from the
    // base text and not from its edit.
    ManData ok;
    std::vector<std::string> none;
    ASSERT_TRUE(ManDataStore::parseRecord(good, "Man5.json", 5, ok, none));
    EXPECT_EQ(ok.animArray.size(), 4u);
    for (const auto& c : cases) {
        // A fresh record and list for each case, so that problems.front() belongs to this case and
        // not to an earlier one.
        ManData r;
        std::vector<std::string> problems;
        EXPECT_FALSE(ManDataStore::parseRecord(c.text, "Man5.json", 5, r, problems)) << c.name;
        ASSERT_FALSE(problems.empty()) << c.name;
        EXPECT_NE(problems.front().find(c.expect), std::string::npos) << c.name << ": " << problems.front();
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the file name.
        EXPECT_EQ(problems.front().rfind("Man5.json", 0), 0u) << c.name;
    }
}

// One record breaks four rules at once, and all four must be reported: checkRecord gathers
// problems and does not stop at the first. The numbers are 4 animations against 5, cooldown 5
// against hit frame 8, armour 25 against 20, and a price of 0.
TEST(CombatUnitRecords, ChecksCatchWhatTheBattleNeeds) {
    ManData r;
    r.type = 12;  // a ranged tower unit
    r.animArray.assign(4, {1, 10});
    r.attackTimeArray = {0, 5, 0};
    r.attackDistanceArray = {1, 1, 1, 1};
    r.demageArray = r.randomDemageArray = {0, 0, 0, 0};
    r.isHaveSecondAttack = true;
    r.timeToAttack = 8;
    r.armor = 25;
    r.cost = 0;
    std::vector<std::string> p;
    ManDataStore::checkRecord(r, "Man12.json", p);
    // Searches every reported line, so the order of the checks does not matter and further
    // problems do no harm.
    auto has = [&](const std::string& s) {
        for (const auto& line : p)
            if (line.find(s) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("animArray: needs 5 animations"));
    EXPECT_TRUE(has("attackTimeArray[1]: cooldown 5 is not longer than the time to its hit frame 8"));
    EXPECT_TRUE(has("armor: at most 20"));
    EXPECT_TRUE(has("cost: a tower unit needs a price"));
}

// Adds nothing to the fixture; it gives these tests their own suite name. Each test gets its own
// SetUp, with new containers and the random generator seeded with 7.
class CombatUnitData : public UnitBattleTest {};

TEST_F(CombatUnitData, EveryShippedRecordPassesAndTheGivenOnesAreExact) {
    const auto problems = ManDataStore::validateAll();
    // ADD_FAILURE does not stop the test, so one run lists every bad record.
    for (const auto& p : problems) ADD_FAILURE() << p;
    const ManData& skel = GameUnit::getManData(115);
    EXPECT_EQ(skel.Name, "Skeleton");
    EXPECT_EQ(skel.maxHp, 220);
    EXPECT_EQ(skel.animArray[1].start, 16);
    EXPECT_EQ(skel.animArray[1].length, 26);
    // Each grade of a tower line costs more than the one before it.
    for (int line : {1, 10, 19}) {
        EXPECT_LT(GameUnit::getManCost(line), GameUnit::getManCost(line + 1));
        EXPECT_LT(GameUnit::getManCost(line + 2), GameUnit::getManCost(line + 3));
        EXPECT_LT(GameUnit::getManCost(line + 2), GameUnit::getManCost(line + 6));
    }
    // A unit sheet is cut by the record's animations.
    auto u = freeUnit(115, 100, 100);
    // Fatal, because the lines below go through the sprite pointer.
    ASSERT_TRUE(u->guySprite);
    u->loadSkin(GameUnit::ANIM_RUN);
    // 26 is the length of animArray[1] checked above: the run clip must hold just its own frames,
    // not the whole sheet.
    EXPECT_EQ(u->guySprite->numFrames(), 26);
}

// ---- damage -------------------------------------------------------------------

TEST_F(CombatUnitData, DamageGoesThroughTheClassMatrixArmourAndResistances) {
    struct Case {
        int type, armorType;
        double armor;
        double hit;
        int attackClass, sub;
        double lost;
    };
    // The loss can lie on either side of the hit: with a hit of 10 the first three rows lose 13, 6
    // and 22. The fifth row expects a hit of 20 to cost type 34 only 5 when its sub-type is an
    // arrow.
    const Case cases[] = {
        {48, GameUnit::ARMOR_LIGHT, 2, 10, GameUnit::ARMOR_HARD, 0, 13},
        {48, GameUnit::ARMOR_LIGHT, 0, 10, GameUnit::ARMOR_LIGHT, 0, 6},
        {48, GameUnit::ARMOR_HARD, -10, 10, GameUnit::ARMOR_MAGIC, 0, 22},
        {48, GameUnit::ARMOR_MAGIC, 0, 10, GameUnit::ARMOR_ALL, 0, 10},
        {34, GameUnit::ARMOR_ALL, 0, 20, GameUnit::ARMOR_LIGHT, GameUnit::DEMAGE_SUB_TYPE_ARROW, 5},
        {48, GameUnit::ARMOR_ALL, 0, 10, 7, 0, 10},  // a class outside 1..3 changes nothing
    };
    for (const auto& c : cases) {
        // A new bot for each row, with class and armour overwritten, so that the expected loss
        // does not depend on the shipped armour values. At 1000 health no row can kill it, and the
        // loss is read straight from what is left.
        auto u = bot(c.type);
        u->armorType = c.armorType;
        u->armor = c.armor;
        u->hp = u->maxHp = 1000;
        u->haveDemage(c.hit, c.attackClass, c.sub);
        EXPECT_EQ(1000 - u->hp, c.lost) << "type " << c.type << " class " << c.attackClass;
    }
    // The hit of 10 is added instead of taken: 50 becomes 60. The maximum of 100 is far enough
    // away that no cap affects the result.
    auto heart = bot(63);  // heals from magic first
    heart->armor = 0;
    heart->armorType = 0;
    heart->maxHp = 100;
    heart->hp = 50;
    heart->haveDemage(10, GameUnit::ARMOR_MAGIC);
    EXPECT_EQ(heart->hp, 60);
}

TEST_F(CombatUnitData, RollsUnderAnAuraAndTheWoundedHeroBonus) {
    auto u = freeUnit(1, 100, 100);
    // Slot 1 has a base of 10 and a spread of 5, so the range is 10 to 15. Under the aura both
    // ends grow by a fifth, to 12 and 18.
    u->demageArray = {0, 10, 0, 0};
    u->randomDemageArray = {0, 5, 0, 0};
    EXPECT_EQ(u->getMinDemage(1), 10);
    EXPECT_EQ(u->getMaxDemage(1), 15);
    u->isAngry = true;
    EXPECT_EQ(u->getMinDemage(1), 12);
    EXPECT_EQ(u->getMaxDemage(1), 18);
    // Both ends are legal rolls. Repeating the roll gives values outside the range a chance to
    // show, which a single roll could miss.
    for (int i = 0; i < 50; ++i) {
        const int d = u->getDemage(1);
        EXPECT_GE(d, 12);
        EXPECT_LE(d, 18);
    }
    auto hero = freeUnit(122, 100, 100);
    hero->isHero = true;
    // Answers 2 for power 19 and 0 for all others, so only that power can raise the cap. The
    // uncapped value below is 400 / 100 = 4.
    GameUnit::hooks.magicPower = [](int m) { return m == 19 ? 2 : 0; };
    hero->maxHp = 400;
    hero->hp = 100;
    EXPECT_DOUBLE_EQ(hero->getSkillCoef(), 3);  // 4 capped at 1 + 2
    hero->hp = 0;                                // no division by a zero health
    EXPECT_DOUBLE_EQ(hero->getSkillCoef(), 3);
    // 10 - 100 would be -90; the base damage must stop at 1 and not turn negative.
    u->addDemage(-100);
    EXPECT_EQ(u->demageArray[1], 1);
}

// ---- status effects ------------------------------------------------------------

TEST_F(CombatUnitData, BurnsPoisonsSlowsAndStunsCombineAndEnd) {
    auto u = bot(48);
    // A weaker fire on a burning unit must not lower the damage: 10 stays when 3 is added.
    // Clearing all states has to drop both the flag and the flame sprite, which are checked
    // separately.
    u->setFire(10, 10);
    u->setFire(3, 10);
    EXPECT_EQ(u->fireDemage, 10);
    EXPECT_TRUE(hasEffect(*u, GameUnit::MAN_FIRE_ANIMATION));
    u->setUnAll();
    EXPECT_FALSE(u->isFire);
    EXPECT_FALSE(hasEffect(*u, GameUnit::MAN_FIRE_ANIMATION));

    // Once cured, the old strength must be forgotten. If the 10 were still remembered, the weaker
    // poison of 3 would not take.
    u->setPoison(10, 30, 10);
    u->setUnPoison();
    u->setPoison(3, 30, 10);
    EXPECT_EQ(u->poisonDemage, 3);

    // The two parts of a slow combine separately: the factor stays at 2 while the timer goes from
    // 90 to the longer 200.
    u->slaw(2, 90);
    u->slaw(3, 200);
    EXPECT_EQ(u->freezeConst, 2);
    EXPECT_EQ(u->slowTimer, 200);

    // A shorter stun must not cut a running one: 100 stays, not 30.
    u->stun(100);
    u->stun(30);
    EXPECT_EQ(u->stunTimer, 100);
    // A stun of fractional length still ends.
    u->stunTimer = 0.5;
    // Counted down by one, 0.5 goes straight to -0.5 and never equals 0, so an end test for
    // exactly zero would leave the unit stunned for good.
    u->doTimers();
    EXPECT_FALSE(u->isFreeze);

    for (int t : {65, 29, 45}) {
        auto immune = bot(t);
        immune->stun(50);
        EXPECT_FALSE(immune->isFreeze) << t;
    }
    // Type 67 must refuse poison here although this test does not set isHero.
    auto hero = freeUnit(67, 100, 100);
    hero->setPoison(5, 30);
    EXPECT_FALSE(hero->isPoisoned);
}

// Both states change the same unit and can end in either order. An end that put back values saved
// at its own start could bring back the other state's change, so both orders must return to the
// original speed, armour and team.
TEST_F(CombatUnitData, FearAndHypnosisTogetherLeaveNothingBehind) {
    struct Order {
        const char* name;
        bool fearEndsFirst;
    };
    for (const Order o : {Order{"fear ends first", true}, Order{"hypnosis ends first", false}}) {
        auto u = bot(48);
        // Taken before either state starts; these are the values the unit must have after both
        // have ended.
        const double speed = u->speed, armor = u->armor;
        u->setFear(100);
        EXPECT_LT(u->speed, 0) << o.name;
        EXPECT_EQ(u->armor, armor - 5) << o.name;
        EXPECT_TRUE(u->setHypnosis(50, TEAM_PLAYER)) << o.name;
        EXPECT_EQ(u->team, TEAM_PLAYER);
        if (o.fearEndsFirst) {
            // The ends are called directly and no steps are run, so the order is set here and not
            // by the durations of 100 and 50.
            u->eventFearEnds();
            EXPECT_TRUE(hasEffect(*u, GameUnit::HYPNOS)) << o.name;  // hypnosis still shows
            u->setUnHypnosed();
        } else {
            u->setUnHypnosed();
            EXPECT_LT(u->speed, 0) << o.name;  // still afraid
            u->eventFearEnds();
        }
        EXPECT_DOUBLE_EQ(u->speed, speed) << o.name;
        EXPECT_EQ(u->armor, armor) << o.name;
        EXPECT_EQ(u->team, TEAM_ENEMY) << o.name;
        EXPECT_FALSE(hasEffect(*u, GameUnit::HYPNOS)) << o.name;
    }
}

// Fear makes the speed negative, so the bot walks back along its road from point 3. Its position
// must not drop below 1, however long the fear was meant to last.
TEST_F(CombatUnitData, AFrightenedBotNeverWalksOffTheStartOfItsRoad) {
    auto u = bot(48, 3);
    u->setFear(1000);
    for (int i = 0; i < 200; ++i) {
        u->run();
        ASSERT_GE(u->currentPoint, 1) << "step " << i;
    }
    // 200 runs are far fewer than the 1000 asked for, so this end comes from the position and not
    // from the time.
    EXPECT_FALSE(u->isFeared);  // fear ends once it is back near the start
}

TEST_F(CombatUnitData, SleepWakesOnAnyHitAndHypnosisEndsOnItsTimer) {
    auto u = bot(48);
    u->setSleep(100);
    EXPECT_TRUE(u->isSleep);
    // A hit of zero is enough to wake the unit; waking must not depend on health being lost.
    u->haveDemage(0, 0);
    EXPECT_FALSE(u->isSleep);
    u->setHypnosis(3, TEAM_PLAYER);
    // Five steps are more than the three asked for, so the timed end has run and given the bot its
    // own team back.
    steps(5);
    EXPECT_FALSE(u->isHypnosed);
    EXPECT_EQ(u->team, TEAM_ENEMY);
}

// ---- step and attack cycle -------------------------------------------------------

TEST_F(CombatUnitData, TheHitLandsOnItsFrameAtEitherSpeed) {
    for (double scale : {1.0, 3.0}) {
        auto target = bot(48, 20);
        // Enough health to survive, so any drop is the hit itself.
        target->hp = target->maxHp = 10000;
        target->armor = 0;
        auto u = freeUnit(1, target->x, target->y);
        u->currentTarget = target;
        u->attackKind = 1;
        u->tryToAttack();
        ASSERT_TRUE(u->guySprite);
        u->guySprite->timeScale = scale;
        const int hitFrame = u->timeToAttack;
        int framesSeen = 1;
        while (framesSeen < hitFrame - 1) {
            u->guySprite->advanceFrame();
            framesSeen += static_cast<int>(scale);
            // The last pass can jump over the hit frame: with a hit frame of 9 at triple speed the
            // count goes from 7 to 10, and by then the hit is allowed to have landed.
            if (framesSeen < hitFrame) {
                EXPECT_EQ(target->hp, 10000) << "scale " << scale << " frame " << framesSeen;
            }
        }
        // The loop stops at or just after the frame before the hit, so four more advances pass it
        // at either speed.
        for (int i = 0; i < 4; ++i) u->guySprite->advanceFrame();
        EXPECT_LT(target->hp, 10000) << "scale " << scale;
        const double after = target->hp;
        for (int i = 0; i < 20; ++i) u->guySprite->advanceFrame();
        EXPECT_EQ(target->hp, after) << "one hit per attack animation";
    }
}

TEST_F(CombatUnitData, ABotWalksItsRoadAndLeavesAtTheExit) {
    auto u = bot(52);
    // Road points 10 apart are 12.8 apart after the 1.28 scale. Speed counts road points per step,
    // so one step moves the bot speed * 12.8.
    EXPECT_NEAR(u->x, 0 * 1.28 + 1e-9 + u->speed * 12.8, 1e-6);  // set-up took one road step
    const double n = static_cast<double>(u->pointToGo.size());
    while (!u->isCanDelete) {
        const double before = u->currentPoint;
        steps(1);
        // The limit holds only while the bot is on the road; on the step that takes it out, the
        // position is not compared with it.
        if (!u->isCanDelete) {
            ASSERT_LT(u->currentPoint, n - 2);
        }
        // The bot may stand still but must not go backwards; the small margin allows for rounding.
        ASSERT_GT(u->currentPoint, before - 1e-9);
    }
    EXPECT_TRUE(u->isDead);
}

TEST_F(CombatUnitData, AFreeUnitEngagesAPassingBotAndTheyFightItOut) {
    // 30 * 1.28 is 38.4, three road points along the path, and y is the road's own line, so the
    // bot has to come within reach. That is why its position is checked to be below 3 later on.
    auto defender = freeUnit(3, 30 * 1.28, 100 * 1.28);
    auto enemy = bot(48, 1);
    steps(200);
    // The bot stopped to fight where the defender met it, and both struck.
    EXPECT_TRUE(enemy->isInMeleBattle);
    EXPECT_TRUE(defender->isInMeleBattle);
    EXPECT_EQ(enemy->currentTarget.lock(), defender);
    EXPECT_EQ(defender->currentTarget.lock(), enemy);
    EXPECT_LT(enemy->currentPoint, 3);
    EXPECT_LT(enemy->hp, enemy->maxHp);
    EXPECT_LT(defender->hp, defender->maxHp);
    // Freeing one side frees the other; the bot walks on from where it stands.
    defender->freeFromTarget();
    EXPECT_FALSE(enemy->isInMeleBattle);
    EXPECT_EQ(enemy->currentCommand, GameUnit::COMMAND_RUN);
}

TEST_F(CombatUnitData, TargetsAreBotsNearestTheExitFirstAndFlyersOnlyForShooters) {
    // Made in the opposite order to the one expected, so a list left in creation order would fail.
    // The radius of 500 takes in every unit here, which leaves only the sorting and the filter to
    // be tested.
    auto near = bot(48, 10);
    auto ahead = bot(48, 14);
    auto flyer = bot(55, 12);
    auto free = freeUnit(48, 11 * 12.8, 100 * 1.28, TEAM_ENEMY);
    auto swordsman = freeUnit(1, 12 * 12.8, 100 * 1.28);
    swordsman->findTargets(500);
    // Fatal, because the entries are indexed next.
    ASSERT_GE(swordsman->targets.size(), 3u);
    EXPECT_EQ(swordsman->targets[0].lock(), ahead);
    EXPECT_EQ(swordsman->targets[1].lock(), near);
    // A unit without a road has no distance to the exit to compare, and comes after the bots
    // although it stands close by.
    EXPECT_EQ(swordsman->targets.back().lock(), free);
    for (auto& w : swordsman->targets) EXPECT_NE(w.lock(), flyer);
    auto archer = freeUnit(12, 12 * 12.8, 100 * 1.28);
    archer->findTargets(500);
    bool seesFlyer = false;
    for (auto& w : archer->targets) seesFlyer |= w.lock() == flyer;
    EXPECT_TRUE(seesFlyer);
}

// ---- death -----------------------------------------------------------------------

TEST_F(CombatUnitData, DeathIsCountedOnceAndTheBodyLeaves) {
    auto u = bot(48);
    u->haveDemage(100000, GameUnit::ARMOR_HARD);
    EXPECT_TRUE(u->isDead);
    EXPECT_FALSE(u->isCanDelete);  // the body plays its death first
    // Neither a second death nor a hit on the dead body may count again; the total must stay at 1.
    u->death(0, 0);
    u->haveDemage(100, 0);
    EXPECT_EQ(MedalManager::countArray[0], 1);
    steps(60);
    EXPECT_TRUE(u->isCanDelete);

    // Being eaten skips the death animation, so the unit can be dropped at once and not after the
    // steps the first one needed.
    auto eaten = bot(48);
    eaten->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
    EXPECT_TRUE(eaten->isCanDelete);  // no body
}

TEST_F(CombatUnitData, OnlyABotOfType46RisesAgain) {
    // Several seeds, because a rise that depends on chance could be missed with one.
    for (int seed = 1; seed <= 12; ++seed) {
        GameEngine::current().rng.seed(static_cast<std::uint64_t>(seed));
        auto free = freeUnit(46, 100, 100, TEAM_ENEMY);
        // Counted with the unit already in the list. The fixture's steps never remove units, so a
        // larger size would mean that a new one was made.
        const size_t before = GameEngine::current().manArray.size();
        free->death(0, 0);
        steps(60);
        EXPECT_EQ(GameEngine::current().manArray.size(), before) << "seed " << seed;
    }
}

// ---- summons and lifetimes ---------------------------------------------------------

TEST_F(CombatUnitData, AHandOverKeepsTheChildrenAliveWhenTheOldBodyGoes) {
    // Removing a parent takes its children with it, so the hand-over must empty both of the old
    // body's lists before deleteIt. The pending respawn has to move along with the living child.
    auto oldBody = freeUnit(121, 100, 100);
    auto child = oldBody->createSomeFriends(118, 0, true);
    ASSERT_TRUE(child);
    oldBody->friendRespawns.push_back({120, 137, ""});
    auto newBody = freeUnit(121, 120, 100);
    oldBody->changeChildrensParent(newBody);
    EXPECT_TRUE(oldBody->friendChildsArray.empty());
    EXPECT_TRUE(oldBody->friendRespawns.empty());
    oldBody->deleteIt();
    EXPECT_FALSE(child->isDead);
    // The back link must move too: the child's loss below is reported to the parent it points at,
    // and must start a respawn there.
    EXPECT_EQ(child->friendParent.lock(), newBody);
    ASSERT_EQ(newBody->friendRespawns.size(), 1u);
    // A restartable child that is lost comes back on the 299th counted step.
    child->deleteIt();
    ASSERT_EQ(newBody->friendRespawns.size(), 2u);
    const size_t before = newBody->friendChildsArray.size();
    // doTimers is called directly to count exact steps. The entry moved over starts at 120 and
    // needs about 179 more, well within 298; the child just lost starts from nothing and needs all
    // 299.
    for (int i = 0; i < 298; ++i) newBody->doTimers();
    EXPECT_EQ(newBody->friendChildsArray.size(), before + 1);  // the one counted from 120
    newBody->doTimers();
    EXPECT_EQ(newBody->friendChildsArray.size(), before + 2);
}

TEST_F(CombatUnitData, ADroppedUnitStaysAnswerableWhileTimersStillHoldIt) {
    auto u = bot(48);
    auto attacker = freeUnit(1, u->x, u->y);
    attacker->currentTarget = u;
    // Three different lengths leave three separate ends pending when the unit is removed; the 20
    // steps below outlast them all.
    u->setSleep(5);
    u->setHypnosis(6, TEAM_PLAYER);
    u->setFear(7);
    const double px = u->x, py = u->y;
    u->deleteIt();
    // The unit was made first, so it is the first entry. The local pointer still keeps the object
    // alive after this.
    GameEngine::current().manArray.erase(GameEngine::current().manArray.begin());
    steps(20);  // the pending ends find a removed unit
    EXPECT_TRUE(u->isDead);
    EXPECT_TRUE(u->isCanDelete);
    EXPECT_EQ(u->x, px);
    EXPECT_EQ(u->y, py);
    // Calls on a removed unit must simply return. Nothing is checked after each one; getting
    // through them without a crash is the test.
    u->haveDemage(50, 0);
    u->setFire(5, 10);
    u->eventManClick();
    GameUnit::setDopDemageTotarget(u, 10, 0);
    attacker->timeToDoAttck();  // its target is gone: the hit does nothing
    EXPECT_FALSE(attacker->isDead);
}

TEST_F(CombatUnitData, ABossCastAtNoHealthStaysGuarded) {
    // The egg layer first: a boss's death below blasts every unit not of the
    // player's team, the layer among them.
    auto layer = bot(31);
    layer->demageArray[0] = 0;  // no egg period: never lays
    for (int i = 0; i < 50; ++i) layer->run();
    steps(70);  // an egg laid would have hatched by now
    for (const auto& u : GameEngine::current().manArray) EXPECT_NE(u->type, 32) << "an egg hatched";
    EXPECT_FALSE(layer->isDead);
    for (int t : {114, 79, 100}) {
        auto boss = bot(t);
        auto victim = freeUnit(1, boss->x + 10, boss->y);
        // With no health left, a cast that divides by health or takes the boss for dead would go
        // wrong. The boss is also its own target, so the target lookup succeeds.
        boss->hp = 0;
        boss->currentTarget = boss;
        boss->attackKind = 3;
        boss->timeToDoAttck();
        boss->run();
        // Fails only if the boss is up for removal while still near the start of its road, where
        // it was placed.
        EXPECT_FALSE(boss->isCanDelete && boss->currentPoint < 2) << t;
        // The fighter stood under the cast only; left there it would kill the layer below.
        victim->deleteIt();
    }
}

TEST_F(CombatUnitData, AHeroTeleportSoundsAndCountsOnlyWhenItJumps) {
    GameData::get().shopArray.assign(8, 0);
    GameData::get().shopCount(5) = 1;
    auto hero = freeUnit(67, 100, 100);
    hero->isHero = true;
    // Ten units away the hero would walk, and no steps are run, so x stays at 100. The far order
    // must move it to 700 within the call itself.
    hero->moveTo(110, 100, false, true);  // a short walk
    EXPECT_EQ(MedalManager::countArray[49], 0);
    EXPECT_NEAR(hero->x, 100, 1e-6);
    hero->moveTo(700, 100, false, true);  // far beyond its engage radius
    EXPECT_EQ(MedalManager::countArray[49], 1);
    EXPECT_NEAR(hero->x, 700, 1e-6);
}

TEST_F(CombatUnitData, AWalkingType38CastsOnlyForAWoundItsHealReaches) {
    const ManData& rec = GameUnit::getManData(38);
    ASSERT_GE(rec.attackDistanceArray.size(), 2u);
    // Its two reaches differ, so a wound between them shows which one it tests.
    // Both are design-grid radii that the area functions scale once more.
    constexpr double S2 = GameData::SCALE_CONST * GameData::SCALE_CONST;
    const double heal = rec.attackDistanceArray[1] * S2, first = rec.attackDistanceArray[0] * S2;
    // The second case needs a gap between the reaches. With 200 and 300, say, the wounds would
    // stand at 185 and 250: the second is inside the first reach but outside the heal.
    ASSERT_LT(heal, first);
    struct Case {
        const char* name;
        double dx;
        bool casts;
    };
    for (const Case& c : {Case{"inside the heal", heal - 15, true}, Case{"beyond the heal", (heal + first) / 2, false}}) {
        SCOPED_TRACE(c.name);
        auto healer = bot(38);
        auto hurt = freeUnit(52, healer->x + c.dx, healer->y, TEAM_ENEMY);
        hurt->hp = hurt->maxHp / 2;
        const double before = hurt->hp;
        // Makes the cast long overdue, so that only the distance decides whether it starts.
        healer->ageSteps = 100000;
        healer->run();
        // A cast sets the counter to -90, which tells it from a plain step of the count.
        EXPECT_EQ(healer->ageSteps == -90, c.casts);
        if (c.casts) {
            // Stops at the first gain in health; the limit of 200 keeps a cast that never arrives
            // from looping forever.
            for (int i = 0; i < 200 && hurt->hp <= before; ++i) steps(1);
            EXPECT_GT(hurt->hp, before);  // the cast reached the wound it saw
        }
        // Gone from the list as the battle loop drops them: a dead unit still
        // listed counts as wounded.
        auto& list = GameEngine::current().manArray;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const GameUnitPtr& u) { return u == healer || u == hurt; }),
                   list.end());
    }
}
