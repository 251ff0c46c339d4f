// The world map's hint bubbles, its hero-point counter and its crystal slots,
// the music and sound switches of the screens that show them, and the hero
// room's greeting when training picks a new hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "battle/SmallHelpManager.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/SoundManager.h"
#include "core/WorldMapLayout.h"
#include "core/pinchlib.h"
#include "core_reset.h"
#include "headless_fixture.h"
#include "heroes/Hero.h"
#include "menus/HeroRoom.h"
#include "menus/LevelsMenu.h"
#include "menus/PauseMenu.h"
#include "menus/StartMenu.h"
#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace GC = GameConstants;

namespace {

// Every mark the map's hints look for; a case takes out the ones it tests.
const std::vector<int> kAllMarks = {GC::HELP_SHOP_GUN, GC::HELP_HERO_ROOM_LEVEL_UP, GC::HELP_SKILLS_USE, 171, 172, 173,
                                    175};

// Puts a chosen game state into GameData, shows a screen on a group of its own, runs frames where
// an effect takes time, and reads back bubbles, counters, crystals and played sounds. The state
// has to be in place before the screen is shown, since the screen's hints and counters follow from
// it. The shown screen stays in module_, so a test can remove it, change the state and show it
// again. Loops that need a fresh game reset the services and choose slot 1 again for each round.
class WorldMap : public tv_test::HeadlessTest {
protected:
    WorldMap() : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_worldmap_", tv_test::SaveDir::TempDir) {}
    void SetUp() override {
        // A fatal failure inside the base set-up only returns from that method; the macro makes
        // this one stop too, before it uses a stage that may not be there.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        SoundManager::init();  // the repeat guard ages as in the game
        layer_ = plat::newGroup(plat::stage().get());
    }
    void TearDown() override {
        // The screen goes first, while its group and the base fixture's services still exist. An
        // empty remove means that no screen is left: the test has already taken it down and
        // emptied module_.
        if (module_.remove) module_.remove();
        layer_->removeSelf();
        HeadlessTest::TearDown();
    }
    void show(MenuManager::ScreenModule m, bool replay = false) {
        // Stored before it is shown, so TearDown can remove the screen even if a fatal assertion
        // ends the test early.
        module_ = std::move(m);
        module_.showMenu(layer_, [this](const std::string& c, const std::string&) { left_.push_back(c); }, replay);
    }
    void showMap(bool replay = false) { show(LevelsMenu::module(), replay); }
    // Levels 1..n won with 3 crystals, n + 1 open, the rest locked.
    static void complete(int n) {
        auto& a = GameData::get().LevelsArray;
        a.assign(GameData::kLevels, GameData::LEVEL_LOCKED);
        // Index i holds level i + 1: complete(4) gives 3, 3, 3, 3, 0 and then 6 to the end, and
        // complete(0) is a new game with only level 1 open.
        for (int i = 0; i < GameData::kLevels; ++i) a[static_cast<size_t>(i)] = i < n ? 3 : i == n ? 0 : 6;
    }
    // As the win panel leaves things after a first win of `level` with
    // `crystals` in normal mode.
    static void wonFirstTime(int level, int crystals) {
        GameData& gd = GameData::get();
        // This leaves the won level open with 0, and the next line puts its crystals there:
        // wonFirstTime(3, 2) gives 3, 3, 2, then an open level, then locked ones. The last level
        // has no next one to open, hence the check on kLevels.
        complete(level - 1);
        gd.LevelsArray[static_cast<size_t>(level - 1)] = crystals;
        if (level < GameData::kLevels) gd.LevelsArray[static_cast<size_t>(level)] = GameData::LEVEL_OPEN;
        for (int i = 0; i < level; ++i) gd.LevelsModeArray[static_cast<size_t>(i)] = 1;
        gd.CurrentLevel = level;
        gd.gameMode = 1;
        LevelsMenu::setPrevData(0, 0);
    }
    // Frames at 30 a second, rounded down plus one, so the wait is never shorter than asked: 15000
    // gives 451 frames, 200 gives 7.
    static void ms(double t) { plat::runFrames(static_cast<long long>(t * 30 / 1000) + 1); }
    static std::multiset<std::string> hints() {
        // A multiset, because two survival maps put up two bubbles with the same picture and both
        // must be counted.
        std::multiset<std::string> out;
        for (const auto& h : SmallHelpManager::shown())
            if (h && h->type == 91) out.insert(h->sheet);
        return out;
    }
    static bool played(const std::string& path) {
        // Searches the whole history, so a test that asks about one action calls clearHistory()
        // just before it.
        const auto& h = plat::audio::history();
        return std::any_of(h.begin(), h.end(), [&](const plat::audio::PlayRecord& r) { return r.path == path; });
    }

    // Parent of the shown screens, and the root from which soundSwitches() searches.
    plat::GroupPtr layer_;
    MenuManager::ScreenModule module_;
    std::vector<std::string> left_;
};

// ---- hints ---------------------------------------------------------------------

TEST_F(WorldMap, HintsFollowTheStateTheMapIsShownIn) {
    struct Case {
        const char* what;
        int complete;          // levels won
        bool replay;           // shown after winning the last of them for the first time
        int heroLevel;         // of the current hero (1)
        // StartBattle and NewHeroAlert appear in rows where this list is empty: they depend on the
        // levels won, not on one of these marks.
        std::vector<int> missing;  // help marks not yet recorded
        std::multiset<std::string> want;
    };
    const std::string start = "smallHelps/StartBattle", hero = "smallHelps/NewHeroAlert", gun = "smallHelps/GunAlert",
                      skills = "smallHelps/ArmySkills", up = "smallHelps/HeroLevelUp", surv = "smallHelps/HelpSurvival";
    // Several rows come in pairs that hold a threshold from both sides: the gun at 16 levels and
    // not at 15, map 172 at 8 and not at 7, the level-up hint at hero level 2 and not at 1.
    const Case cases[] = {
        {"new game", 0, false, 1, {}, {start}},
        {"new game, army skills unseen", 0, false, 1, {GC::HELP_SKILLS_USE}, {start}},
        {"a hero became usable", 6, true, 1, {}, {hero}},
        {"a hero threshold, shown without a win", 6, false, 1, {}, {}},
        {"a win that opened no hero", 5, true, 1, {}, {}},
        {"the gun at 16 levels", 16, false, 1, {GC::HELP_SHOP_GUN}, {gun}},
        {"the gun not yet at 15", 15, false, 1, {GC::HELP_SHOP_GUN}, {}},
        {"the gun seen", 20, false, 1, {}, {}},
        {"army skills unseen", 1, false, 1, {GC::HELP_SKILLS_USE}, {skills}},
        {"hero level 2, its room unvisited", 2, false, 2, {GC::HELP_HERO_ROOM_LEVEL_UP}, {up}},
        {"hero level 1, its room unvisited", 2, false, 1, {GC::HELP_HERO_ROOM_LEVEL_UP}, {}},
        {"every level won: no button hints", 29, false, 5, {GC::HELP_SKILLS_USE, GC::HELP_HERO_ROOM_LEVEL_UP}, {}},
        {"two survival maps open, unseen", 8, false, 1, {171, 172}, {surv, surv}},
        {"a survival map not yet open", 7, false, 1, {172}, {}},
        {"several at once", 16, false, 3, {GC::HELP_SHOP_GUN, GC::HELP_SKILLS_USE, GC::HELP_HERO_ROOM_LEVEL_UP, 173},
         {gun, skills, up, surv}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Levels, marks and bubbles of the row before must not reach this one.
        tv_test::resetGameServices();
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        GameData& gd = GameData::get();
        if (c.replay) wonFirstTime(c.complete, 3);
        else complete(c.complete);
        gd.heroLevel(1) = c.heroLevel;
        gd.HelpShowerArray.clear();
        // Records the marks that the row does not list. A gun row thus leaves out HELP_SHOP_GUN
        // and records the other six, so no other marked hint can join in.
        for (int m : kAllMarks)
            if (std::find(c.missing.begin(), c.missing.end(), m) == c.missing.end()) gd.HelpShowerArray.push_back(m);
        showMap(c.replay);
        // After a replay the bubbles come only once the flag's entrance is over; a plain show has
        // them at once.
        if (c.replay) ms(15000);
        EXPECT_EQ(hints(), c.want);
        module_.remove();
        // Emptied so that TearDown does not remove the same screen a second time.
        module_ = {};
    }
}

TEST_F(WorldMap, NewGameBubblePointsUpAtFlagOneAlsoAfterItsEntrance) {
    for (bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "shown after the title" : "shown plainly");
        tv_test::resetGameServices();
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        showMap(replay);
        if (replay) {
            EXPECT_TRUE(hints().empty()) << "the bubble waits for flag 1's entrance";
            ms(15000);
        }
        ASSERT_EQ(SmallHelpManager::shown().size(), 1u);
        const auto& h = SmallHelpManager::shown().front();
        const auto flag = LevelsMenu::flag(1);
        ASSERT_TRUE(flag && flag->button);
        EXPECT_EQ(h->sheet, "smallHelps/StartBattle");
        EXPECT_NEAR(h->group->x, flag->button->model->x, 0.01);
        // y grows downwards, so the smaller value is the higher place on the screen.
        EXPECT_LT(h->group->y, flag->button->model->y) << "at the flag's top edge";
        module_.remove();
        module_ = {};
    }
}

TEST_F(WorldMap, SurvivalBubbleStandsOnItsFlag) {
    complete(3);
    // With the army skills mark recorded, three won levels leave a single hint: the gun needs 16
    // levels and the level-up hint a hero above level 1. That makes front() below the survival
    // bubble.
    GameData::get().HelpShowerArray = {GC::HELP_SKILLS_USE};
    showMap();
    ASSERT_EQ(hints(), (std::multiset<std::string>{"smallHelps/HelpSurvival"}));
    EXPECT_NEAR(SmallHelpManager::shown().front()->group->x, LevelsMenu::flag(3)->button->model->x, 0.01);
}

TEST_F(WorldMap, AFlagTapAndEveryLeavingHideTheBubbles) {
    complete(3);
    GameData::get().HelpShowerArray.clear();
    showMap();
    ASSERT_EQ(hints().size(), 2u) << "army skills and the survival map";
    LevelsMenu::tapFlag(2);
    EXPECT_FALSE(SmallHelpManager::isHelpShowed(91));
    module_.remove();

    // The map is shown anew for each way out and must bring its bubbles back, or the check after
    // leave() would have nothing to prove.
    for (const char* to : {GC::SKILLS_MENU, GC::START_MENU}) {
        SCOPED_TRACE(to);
        showMap();
        ASSERT_TRUE(SmallHelpManager::isHelpShowed(91));
        LevelsMenu::leave(to);
        EXPECT_FALSE(SmallHelpManager::isHelpShowed(91));
        module_.remove();
    }
    module_ = {};
}

TEST_F(WorldMap, AFlagEntranceAfterLeavingAddsNoBubbles) {
    wonFirstTime(6, 3);
    GameData::get().HelpShowerArray.clear();
    showMap(true);
    // Leaves while the entrance is still under way. The screen is not removed yet, so anything it
    // has delayed can still run in the 451 frames that follow.
    LevelsMenu::leave(GC::HERO_ROOM);
    ms(15000);
    EXPECT_TRUE(hints().empty());
}

// ---- hero points -------------------------------------------------------------

TEST_F(WorldMap, HeroPointsCounterShowsTheCurrentHerosFreePointsAndHidesAtZero) {
    GameData& gd = GameData::get();
    complete(4);
    showMap();
    EXPECT_EQ(Hero::getHeroFreeSkills(gd.CurrentHero), 0) << "a new game's hero has spent its point";
    EXPECT_FALSE(LevelsMenu::heroPointsVisible());
    EXPECT_FALSE(LevelsMenu::heroPointsGlowVisible());
    module_.remove();

    // HerosMagicsArray counts from 0 while heroLevel() takes the hero's number, so index 3 and
    // heroLevel(4) mean the same hero. Level 3 with nothing learned leaves 3 points.
    gd.CurrentHero = 4;
    gd.HerosMagicsArray[3] = {0, 0, 0, 0, 0};
    gd.heroLevel(4) = 3;
    showMap();
    EXPECT_EQ(LevelsMenu::heroPointsCounter(), "3");
    EXPECT_TRUE(LevelsMenu::heroPointsVisible());
    EXPECT_TRUE(LevelsMenu::heroPointsGlowVisible());
    module_.remove();

    // 1 + 2 = 3 points spent at level 3, so none is free.
    gd.HerosMagicsArray[3] = {1, 0, 0, 1, 0};  // the ultimate counts twice
    showMap();
    EXPECT_FALSE(LevelsMenu::heroPointsVisible());
    EXPECT_FALSE(LevelsMenu::heroPointsGlowVisible());
}

// ---- sound switches ----------------------------------------------------------

// The switch widget's group under root, found by its name.
plat::GroupPtr soundSwitches(const plat::GroupPtr& root) {
    // Goes depth first and tests each child group before going into it, so the first match in
    // child order wins. The root's own name is not tested; without a match the result is null,
    // which the caller asserts on.
    if (!root) return nullptr;
    for (const auto& child : root->children()) {
        auto g = std::dynamic_pointer_cast<plat::Group>(child);
        if (!g) continue;
        if (g->name == "SoundMenu") return g;
        if (auto found = soundSwitches(g)) return found;
    }
    return nullptr;
}

// The start screen, the world map and the pause panel each put the music
// and sound switches at their own point.
TEST_F(WorldMap, EachScreenPutsTheSoundSwitchesAtItsOwnPoint) {
    complete(4);
    // The pause panel has its own show and remove functions and no ScreenModule, so each row
    // carries both steps. The two full screens shift their point by INDENT(), the panel does not.
    struct Case {
        const char* screen;
        std::function<void()> show, remove;
        double x, y;
    } cases[] = {
        {"start screen", [this] { show(StartMenu::module()); }, [this] { module_.remove(); }, 80 - INDENT(), 40},
        {"world map", [this] { showMap(); }, [this] { module_.remove(); }, 91 - INDENT(), 47},
        {"pause panel", [this] { PauseMenu::showMenu(layer_, [](const std::string&) {}); }, [] { PauseMenu::remove(); },
         217.6, 704},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        c.show();
        const plat::GroupPtr g = soundSwitches(layer_);
        ASSERT_TRUE(g) << "no switches shown";
        EXPECT_NEAR(g->x, c.x, 1e-9);
        EXPECT_NEAR(g->y, c.y, 1e-9);
        c.remove();
        module_ = {};
    }
}

// ---- crystals ----------------------------------------------------------------

TEST_F(WorldMap, EachWonFlagLightsAsManySlotsAsItsCrystalsAndShowsTheEmptyPlaceForTheRest) {
    GameData& gd = GameData::get();
    gd.LevelsArray.assign(GameData::kLevels, GameData::LEVEL_LOCKED);
    // Neighbouring levels differ, so a flag that took the count of the one beside it would fail.
    const int won[] = {1, 2, 3, 2, 1};
    for (size_t i = 0; i < std::size(won); ++i) gd.LevelsArray[i] = won[i];
    gd.LevelsArray[std::size(won)] = GameData::LEVEL_OPEN;
    showMap();
    for (int level = 1; level <= static_cast<int>(std::size(won)); ++level) {
        SCOPED_TRACE(level);
        const auto* f = LevelsMenu::flag(level);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->slots.size(), 3u);
        EXPECT_EQ(LevelsMenu::litCrystals(level), won[level - 1]);
        for (int k = 1; k <= 3; ++k) {
            const auto& s = f->slots[static_cast<size_t>(k - 1)];
            // An empty slot stands on frame 1 and a lit one on its last frame. With fewer than two
            // frames those would be the same and the next check could not tell them apart. A level
            // with 2 crystals has slots 1 and 2 on the last frame and slot 3 on the first.
            EXPECT_GT(s->numFrames(), 2);
            EXPECT_EQ(s->frame(), k <= won[level - 1] ? s->numFrames() : 1) << "slot " << k;
        }
    }
    EXPECT_TRUE(LevelsMenu::flag(6)->slots.empty()) << "the open level has no crystals yet";
}

TEST_F(WorldMap, AReplayLightsTheNewCrystalsOneByOneWithTheirSounds) {
    for (int crystals : {1, 2, 3}) {
        SCOPED_TRACE(crystals);
        tv_test::resetGameServices();
        ASSERT_TRUE(LoadSave::setCurrentSlot(1));
        wonFirstTime(3, crystals);
        plat::audio::clearHistory();
        showMap(true);
        // The first reading must be 0 although the crystals are already in LevelsArray. After that
        // 360 frames, 12 seconds, are polled and only changes noted: for 2 crystals the list must
        // be 0, 1, 2, and two lighting in one frame would give 0, 2.
        std::vector<int> seen{LevelsMenu::litCrystals(3)};
        for (int frame = 0; frame < 30 * 12; ++frame) {
            plat::runFrames(1);
            if (LevelsMenu::litCrystals(3) != seen.back()) seen.push_back(LevelsMenu::litCrystals(3));
        }
        std::vector<int> want;
        for (int k = 0; k <= crystals; ++k) want.push_back(k);
        EXPECT_EQ(seen, want);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(played("sounds/" + SoundManager::tables().soundArray.at("sndKrystal" + std::to_string(k))), k <= crystals) << k;
        module_.remove();
        module_ = {};
    }
}

// ---- hero room -----------------------------------------------------------------

TEST_F(WorldMap, TrainingAHeroThatIsNotCurrentGreetsItAsSelectDoes) {
    GameData& gd = GameData::get();
    complete(5);
    const std::string buy = "sounds/" + SoundManager::tables().soundArray.at("sndBuyMagic");
    // Goes from hero number to skin to the skin's voice files, and any one of them in the history
    // counts. A skin without voices gives false; the EXPECT_TRUE for hero 1 at the end shows that
    // its earlier EXPECT_FALSE did not pass for that reason.
    auto voiced = [](int heroNum) {
        const int skin = Hero::HERO_SKINS[static_cast<size_t>(heroNum - 1)];
        const auto& voices = SoundManager::tables().unitSounts;
        const auto it = voices.find(skin);
        if (it == voices.end()) return false;
        for (const auto& r : plat::audio::history())
            for (const auto& v : it->second)
                if (r.path == "sounds/" + v) return true;
        return false;
    };
    show(HeroRoom::module());
    HeroRoom::dismissHelp();

    // The current hero trains without a greeting.
    gd.heroLevel(1) = 2;
    HeroRoom::showHero(1);
    HeroRoom::selectSlot(2);
    ASSERT_FALSE(HeroRoom::trainLocked());
    plat::audio::clearHistory();
    HeroRoom::trainSelected();
    EXPECT_FALSE(played(buy));
    EXPECT_FALSE(voiced(1));

    // Hero 4 (usable at 3 levels) is not current: training it greets it.
    HeroRoom::showHero(4);
    HeroRoom::selectSlot(3);
    ASSERT_FALSE(HeroRoom::trainLocked());
    ms(200);  // past the one-voice-at-a-time and repeat guards
    plat::audio::clearHistory();
    HeroRoom::trainSelected();
    // Training alone has made hero 4 the current one.
    EXPECT_EQ(gd.CurrentHero, 4);
    EXPECT_TRUE(played(buy));
    EXPECT_TRUE(voiced(4));

    // Select plays the same.
    HeroRoom::showHero(1);
    ms(3000);
    plat::audio::clearHistory();
    HeroRoom::selectHero();
    EXPECT_EQ(gd.CurrentHero, 1);
    EXPECT_TRUE(played(buy));
    EXPECT_TRUE(voiced(1));
}

}  // namespace
