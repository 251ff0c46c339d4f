// Navigation: the gate, the menu manager's tables and overlays, the start
// screen with its consent and save-slot panel, the comics and credits, and
// one scripted run of the real program along the whole road.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppScreens.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "core/MenuManager.h"
#include "core/SoundManager.h"
#include "core/StartUp.h"
#include "core/pinchlib.h"
#include "core/UnitsLoader.h"
#include "core_sprites_fixture.h"
#include "headless_fixture.h"
#include "menus/ComixMenu.h"
#include "menus/CreditsMenu.h"
#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "menus/WinMenu.h"
#include "menus/SaveSystem.h"
#include "menus/Screens.h"
#include "menus/StartMenu.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"
#include "platform/System.h"
#include "widgets/Button.h"
#include "widgets/Gate.h"

namespace fs = std::filesystem;
namespace GC = GameConstants;
using nlohmann::json;

namespace {

// Both phases are injected at the same point with no frame run between them, so timers and
// transitions stand still during a tap. A test that looks at the pressed state injects the two
// phases itself.
void tap(double x, double y) {
    plat::injectTouch(plat::TouchPhase::Began, x, y);
    plat::injectTouch(plat::TouchPhase::Ended, x, y);
}

// A headless runtime over a temporary asset root (holding only the sheets a
// test writes) and a temporary save folder; every module starts clean.
class NavFixture : public tv_test::HeadlessTest {
protected:
    // The base fixture is told to leave the asset root alone because SetUp below points it at the
    // test's own folder.
    NavFixture() : HeadlessTest(tv_test::AssetRoot::Unchanged, "tv_nav_") {}
    void SetUp() override {
        // A fatal failure in the base SetUp returns from that function alone; the wrapper makes
        // this one stop too, before it builds on a half-made runtime.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        fs::create_directories(tempDir() / "assets");
        fs::create_directories(tempDir() / "save");
        plat::setAssetRoot((tempDir() / "assets").string());
        plat::storage::setDocumentsDir((tempDir() / "save").string());
        // Registers the program's real screens. StartTest drives them as they are, while
        // ManagerTest afterwards puts its recording modules in their place under the same names.
        AppScreens::install();
        // The root sits at the middle of the 1024 x 768 screen, so content placed at (0, 0) inside
        // it appears in the centre.
        root_ = plat::newGroup(plat::stage().get());
        root_->x = 512;
        root_->y = 384;
    }
    // Writes a sheet into the test's asset root. The root starts without sheets, so a test calls
    // this before the code that looks for the effect.
    void effect(const std::string& sheet, int frames) { sprites_test::writeEffect(tempDir() / "assets", sheet, {frames}); }
    // Runs frames until no screen change is under way; answers how many.
    static int settle() {
        // The limit of 200 frames turns a change that never finishes into a failed expectation
        // instead of a hang. One undisturbed change takes 42 frames, and 0 is answered when none
        // was under way.
        int n = 0;
        while (MenuManager::changing() && n < 200) {
            plat::runFrames(1);
            ++n;
        }
        return n;
    }
    std::string savePath() const { return (tempDir() / "save" / LoadSave::kSaveFile).string(); }
    // A missing file gives null and an unparsable one gives a discarded value, since exceptions
    // are switched off in the parse call. Neither passes is_array(), so tests check that before
    // they index into slots.
    json saveFile() const {
        std::ifstream in(savePath());
        if (!in) return json();
        return json::parse(in, nullptr, false);
    }
    // The temporary stream truncates the old file and closes at the end of the statement, so the
    // text is on disk before the caller goes on.
    void writeSave(const std::string& text) const { std::ofstream(savePath()) << text; }

    plat::GroupPtr root_;
};

// ---- gate --------------------------------------------------------------------

class GateTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        layer_ = plat::newGroup(plat::stage().get());
        // The gate gets its own layer on the stage here, with no menu manager involved, so
        // counting the layer's children tells how many gates exist.
        Gate::init(layer_);
    }
    plat::GroupPtr layer_;
};

// Follows one gate through its whole life on the frame clock. A frame is a thirtieth of a second,
// so 9 frames are 300 ms, 27 are 900 ms and 15 are 500 ms.
TEST_F(GateTest, ClosesCallsBackOnceAt900MsBlocksTouchesAndOpensAway) {
    effect("gate/GateSmoke1", 16);
    effect("gate/GateSmoke2", 16);
    int calls = 0;
    auto under = plat::newRect(plat::stage().get(), 512, 384, 1024, 768);  // a screen beneath
    int reached = 0;
    // The comma expression adds 1 for a Began phase and 0 for others, then returns true to take
    // the touch. A full tap therefore counts once, not twice.
    under->addTouchListener([&](const plat::TouchEvent& e) { return reached += e.phase == plat::TouchPhase::Began, true; });
    // The rectangle was created after the gate's layer and would lie above it, catching taps ahead
    // of the blocker. Sending it to the back makes it the screen beneath.
    under->toBack();

    Gate::close([&] { ++calls; });
    // Fatal, because the next line dereferences the blocker, which is there to look at only if
    // closing has begun.
    ASSERT_EQ(Gate::state(), Gate::State::Closing);
    EXPECT_EQ(Gate::blocker()->width(), GWS());
    tap(10, 10);
    EXPECT_EQ(reached, 0) << "the blocker takes touches from the start of the closing";

    plat::runFrames(9);  // 300 ms: the leaves meet
    EXPECT_EQ(Gate::state(), Gate::State::Closed);
    EXPECT_DOUBLE_EQ(Gate::lowerLeaf()->y, 384);
    EXPECT_DOUBLE_EQ(Gate::upperLeaf()->y, 384);
    // The smoke sprites sit in the gate's group beside the leaves and the blocker, so the cast
    // picks them out. A negative xScale marks a mirrored one: 4 of the 7 are mirrored and 3 are
    // not.
    int bursts = 0, mirrored = 0;
    for (const auto& c : Gate::group()->children()) {
        if (auto fx = std::dynamic_pointer_cast<EffectSprite>(c)) {
            ++bursts;
            mirrored += fx->xScale < 0;
        }
    }
    EXPECT_EQ(bursts, 7);
    EXPECT_EQ(mirrored, 4);

    // Together with the 9 frames above this makes 26, one short of the 27 that fill 900 ms. The
    // pair of checks pins the callback to its exact frame, well after the leaves have met.
    plat::runFrames(17);  // 866 ms
    EXPECT_EQ(calls, 0);
    plat::runFrames(1);  // 900 ms
    EXPECT_EQ(calls, 1);
    plat::runFrames(30);
    EXPECT_EQ(calls, 1) << "called once, then forgotten";

    bool opened = false;
    Gate::open([&] { opened = true; });
    // 14 frames are 466 ms, one frame before the opening ends, so the gate must still be up and
    // still block.
    plat::runFrames(14);
    EXPECT_FALSE(opened);
    tap(10, 10);
    EXPECT_EQ(reached, 0) << "still blocked while opening";
    plat::runFrames(1);  // 500 ms
    EXPECT_TRUE(opened);
    EXPECT_FALSE(Gate::isShown());
    EXPECT_EQ(layer_->numChildren(), 0u) << "leaves, blocker and smoke go with the group";
    // The same tap that was swallowed twice now arrives, which shows that the blocker was what
    // stopped it and not the position or the listener.
    tap(10, 10);
    EXPECT_EQ(reached, 1);
}

// Covers the ways a gate can be interrupted: closed again while sliding, closed from its own open
// callback, and removed halfway. In each case the earlier gate's callback and sprites must not
// linger.
TEST_F(GateTest, CloseWhileShownAndRemoveMidSlideLeaveOneGateOrNone) {
    int first = 0, second = 0;
    Gate::close([&] { ++first; });
    // 100 ms in, the leaves are still a third of the way through their 300 ms slide.
    plat::runFrames(3);
    Gate::close([&] { ++second; });  // while the first still slides
    EXPECT_EQ(layer_->numChildren(), 1u);
    // The count starts anew with the second close: 27 frames after it, 30 after the first. Had the
    // first timer survived, its callback would have run by now as well.
    plat::runFrames(27);  // 900 ms after the second close
    EXPECT_EQ(first, 0) << "the replaced gate's callback is dropped";
    EXPECT_EQ(second, 1);

    // A close from inside the open callback starts a fresh gate that stays.
    bool reclosed = false;
    // The callback runs as the opening ends. The new gate made inside it must not be swept away by
    // whatever the old gate still does to finish, so its state and its own callback are both
    // checked.
    Gate::open([&] { Gate::close([&] { reclosed = true; }); });
    plat::runFrames(15);
    EXPECT_EQ(Gate::state(), Gate::State::Closing);
    plat::runFrames(27);
    EXPECT_TRUE(reclosed);

    Gate::remove();
    // Reuses the counter of the very first close, which must still be 0 at the end: neither the
    // replaced gate nor this removed one may ever call back.
    Gate::close([&] { ++first; });
    plat::runFrames(4);
    Gate::remove();
    EXPECT_EQ(layer_->numChildren(), 0u);
    // 40 frames go past the 27 at which the callback would have been due, so a timer left running
    // after the removal would show itself.
    plat::runFrames(40);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(Gate::isShown());
}

// ---- menu manager with recording screens --------------------------------------

class ManagerTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        // Each of these screens is replaced by a pair of functions that draw nothing and write one
        // log line, so the tests can compare the exact order of shows and removals.
        for (const char* name : {Screens::kStartMenu, Screens::kLevelsMenu, Screens::kHelpMenu, Screens::kAwardsMenu,
                                 Screens::kGradeMenu, Screens::kHeroRoom, Screens::kShopMenu, Screens::kBuyGoldMenu,
                                 Screens::kCreditsMenu, Screens::kComixMenu, Screens::kGameEngine}) {
            // The name is copied into a string that both lambdas capture by value, as they run
            // long after this loop has ended.
            const std::string n = name;
            MenuManager::setScreenModule(
                n, {[this, n](const plat::GroupPtr&, const MenuManager::BackFn& back, const MenuManager::ScreenExtra& e) {
                        std::string s = "show:" + n;
                        // The extra argument is a variant. A bool is logged as in
                        // "show:LevelsMenu:true", a string as in "show:ComixMenu:GAME_START", and
                        // with anything else the bare name stays.
                        if (auto b = std::get_if<bool>(&e)) s += *b ? ":true" : ":false";
                        if (auto t = std::get_if<std::string>(&e)) s += ":" + *t;
                        log_.push_back(s);
                        // Keeps the function the manager hands to the screen, so that leave() can
                        // play the part of that screen's buttons.
                        back_[n] = back;
                    },
                    [this, n] { log_.push_back("remove:" + n); }});
        }
        // Comes after the modules are registered, so that even the first screen is a recording
        // one. The entry it leaves is checked and then cleared, and each test starts with an empty
        // log.
        MenuManager::showMenu(root_);
        settle();
        ASSERT_EQ(log_, std::vector<std::string>{"show:StartMenu"});
        log_.clear();
    }
    // The screen shown as module m leaves with (command, ownId).
    void leave(const std::string& m, const std::string& command, const std::string& ownId) {
        // A fatal check in a helper ends the helper alone; the calling test goes on and fails at
        // its own expectations.
        ASSERT_TRUE(back_.count(m)) << m << " was never shown";
        // Works on a copy, so a show that stores a new function under the same name cannot replace
        // the one being run.
        auto b = back_[m];
        b(command, ownId);
    }
    std::vector<std::string> log_;
    // Entries stay here after their screen has been removed, and showing the screen again
    // overwrites them.
    std::map<std::string, MenuManager::BackFn> back_;
};

// Walks the manager's command table. A case depends on the current level too, because some levels
// put a comic before the battle or before the map.
TEST_F(ManagerTest, CommandsReachTheirScreensWithComicsInsertedByLevel) {
    struct Case {
        const char* command;
        int level;
        const char* shown;
    };
    // Level 24 has a comic on both sides of its battle, while level 1 has one before it.
    // LEVELS_MENU_TRUE_COMIX is what a comic sends when it ends, so it leads straight to the map
    // and not to another comic. Plain LEVELS_MENU on level 8 shows no comic, but COMIX_MENU_END on
    // the same level does.
    const Case cases[] = {
        {GC::GAME_GAME, 1, "show:ComixMenu:GAME_START"},
        {GC::GAME_GAME, 2, "show:GameEngine"},
        {GC::GAME_GAME, 24, "show:ComixMenu:GAME_START"},
        {GC::GAME_GAME, 101, "show:GameEngine"},  // survival on map 1: never a comic
        {GC::LEVELS_MENU_TRUE, 24, "show:ComixMenu:LEVELS_MENU_TRUE_COMIX"},
        {GC::LEVELS_MENU_TRUE, 9, "show:LevelsMenu:true"},
        {GC::LEVELS_MENU_TRUE, 108, "show:LevelsMenu:true"},
        {GC::LEVELS_MENU, 8, "show:LevelsMenu:false"},
        {GC::LEVELS_MENU_TRUE_COMIX, 1, "show:LevelsMenu:true"},
        {GC::COMIX_MENU_END, 8, "show:ComixMenu:LEVELS_MENU_TRUE_COMIX"},
        {GC::SKILLS_MENU, 1, "show:GradeMenu"},
        {GC::HERO_ROOM, 1, "show:HeroRoom"},
        {GC::SHOP_MENU, 1, "show:ShopMenu"},
        {GC::BUY_GOLD_MENU, 1, "show:BuyGoldMenu"},
        {GC::AWARDS_MENU, 1, "show:AwardsMenu"},
        {GC::HELP_MENU, 1, "show:HelpMenu"},
        {GC::CREDITS_MENU, 1, "show:CreditsMenu"},
        {"NO_SUCH_SCREEN", 1, "show:StartMenu"},  // never a blank screen
    };
    for (const Case& c : cases) {
        // Set before the command is sent, since the manager consults the level when it chooses
        // between a comic and the plain screen.
        GameData::get().CurrentLevel = c.level;
        log_.clear();
        leave(Screens::kStartMenu, c.command, GC::START_MENU);
        // 27 closing frames plus 15 opening ones. Comparing the count shows that a case ran
        // through one full gate cycle, neither skipping it nor starting a second.
        EXPECT_EQ(settle(), 42) << c.command;  // 900 ms closing + 500 ms opening
        EXPECT_EQ(log_, (std::vector<std::string>{"remove:StartMenu", c.shown})) << c.command << " " << c.level;
        // The start screen again for the next case.
        MenuManager::showCurrentMenu(GC::START_MENU);
    }
}

TEST_F(ManagerTest, BattleMusicAndMenuMusicFollowTheBattle) {
    // Level 1 has an opening comic, so the music can be checked on the comic as well as in the
    // battle.
    GameData::get().CurrentLevel = 1;
    leave(Screens::kStartMenu, GC::GAME_GAME, GC::START_MENU);
    settle();
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::MENU_MUSIC);
    // The comic answers with GAME_START, which goes to the battle. GAME_GAME would ask the level
    // again and bring the same comic back.
    leave(Screens::kComixMenu, GC::GAME_START, GC::COMIX_MENU);
    settle();
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::GAME_MUSIC);
    // Restart of level 1: the battle goes (menu music), the comic comes again.
    log_.clear();
    // The battle uses GAME_GAME as its own id, so a restart passes the same constant as command
    // and as sender. The manager must remove the battle and still treat the command as a new entry
    // to level 1.
    leave(Screens::kGameEngine, GC::GAME_GAME, GC::GAME_GAME);
    settle();
    EXPECT_EQ(log_, (std::vector<std::string>{"remove:GameEngine", "show:ComixMenu:GAME_START"}));
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::MENU_MUSIC);
}

TEST_F(ManagerTest, SecondChangeWhileClosingIsIgnoredAndUnknownOwnIdRemovesTheShownScreen) {
    leave(Screens::kStartMenu, GC::CREDITS_MENU, GC::START_MENU);
    // 166 ms in, the leaves are still moving and the start screen has not been removed yet, so its
    // back function can be called a second time.
    plat::runFrames(5);
    leave(Screens::kStartMenu, GC::LEVELS_MENU, GC::START_MENU);  // a second call while the gate closes
    plat::runFrames(15);                                           // the first change's gate has closed
    ASSERT_EQ(Gate::state(), Gate::State::Closed);
    // 20 frames are 666 ms: the gate is shut, but the swap is due only at 900 ms. This call goes
    // to the manager directly, so the refusal cannot depend on the screen's own back function.
    MenuManager::eventBackLevels(GC::HELP_MENU, GC::START_MENU);  // while closed: still ignored
    settle();
    EXPECT_EQ(log_, (std::vector<std::string>{"remove:StartMenu", "show:CreditsMenu"}));

    log_.clear();
    // The id names no screen. Going by it alone would remove nothing, so the manager has to fall
    // back on the screen it knows to be shown.
    leave(Screens::kCreditsMenu, GC::START_MENU, "NOT_AN_ID");
    settle();
    EXPECT_EQ(log_, (std::vector<std::string>{"remove:CreditsMenu", "show:StartMenu"}))
        << "the old screen must not stay under the new one";
}

TEST_F(ManagerTest, ChangeDuringTheOpeningGoesAheadOnAFreshGate) {
    leave(Screens::kStartMenu, GC::CREDITS_MENU, GC::START_MENU);
    // The swap happens at frame 27, so 30 frames leave the new screen three frames into the
    // opening, already able to receive a tap.
    plat::runFrames(30);  // shown, gate opening
    ASSERT_EQ(Gate::state(), Gate::State::Opening);
    leave(Screens::kCreditsMenu, GC::START_MENU, GC::CREDITS_MENU);
    EXPECT_EQ(Gate::state(), Gate::State::Closing);
    // The half-open gate is replaced, not joined by a second one. The following count of 42 shows
    // that the new change runs its full length from this point.
    EXPECT_EQ(MenuManager::gateLayer()->numChildren(), 1u);
    EXPECT_EQ(settle(), 42);
    EXPECT_EQ(log_, (std::vector<std::string>{"remove:StartMenu", "show:CreditsMenu", "remove:CreditsMenu",
                                              "show:StartMenu"}));
}

TEST_F(ManagerTest, ShopOverlayChainsToTheGoldShopAndReturnsOnceToTheScreenBeneath) {
    // Level 3 has no comic, so the battle itself is the screen beneath the overlay.
    GameData::get().CurrentLevel = 3;
    leave(Screens::kStartMenu, GC::GAME_GAME, GC::START_MENU);
    settle();
    log_.clear();

    int returns = 0;
    // Opens the shop over the battle. The callback belongs to the whole chain of overlays and must
    // wait until the last of them leaves.
    MenuManager::addMenu(GC::SHOP_MENU, [&] { ++returns; });
    settle();
    // From an overlay, the gold shop's command swaps one overlay for another, and the way back to
    // the shop works the same. Neither step counts as a return, so the counter is still 0
    // afterwards.
    leave(Screens::kShopMenu, GC::BUY_GOLD_MENU, GC::SHOP_MENU);
    settle();
    EXPECT_EQ(MenuManager::currentOverlay(), Screens::kBuyGoldMenu);
    leave(Screens::kBuyGoldMenu, GC::SHOP_MENU, GC::BUY_GOLD_MENU);
    settle();
    EXPECT_EQ(returns, 0);
    // Leaving with a command that names no overlay ends the chain. LEVELS_MENU does not bring up
    // the map here: the log holds no such entry and the battle remains the current screen.
    leave(Screens::kShopMenu, GC::LEVELS_MENU, GC::SHOP_MENU);
    settle();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(log_, (std::vector<std::string>{"show:ShopMenu", "remove:ShopMenu", "show:BuyGoldMenu",
                                              "remove:BuyGoldMenu", "show:ShopMenu", "remove:ShopMenu"}))
        << "the battle stays built under the overlay and is not shown anew";
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kGameEngine);
    EXPECT_EQ(MenuManager::currentOverlay(), "");
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::GAME_MUSIC);

    // The callback was used up: an overlay opened without one returns to nobody.
    EXPECT_FALSE(MenuManager::hasOverlayReturn());
    // With the earlier callback used up, closing this overlay must leave the counter at 1. A
    // callback kept by mistake would make it 2.
    MenuManager::addMenu(GC::SHOP_MENU);
    settle();
    leave(Screens::kShopMenu, GC::LEVELS_MENU, GC::SHOP_MENU);
    settle();
    EXPECT_EQ(returns, 1);

    // An overlay with nothing to show ends at once with its return.
    MenuManager::addMenu("NoSuchMenu", [&] { ++returns; });
    settle();
    EXPECT_EQ(returns, 2);
    EXPECT_EQ(MenuManager::currentOverlay(), "");
}

// Two special modules report whether a sheet is cached at the moment they run, which places the
// trimming between the removal of one screen and the building of the next.
TEST_F(ManagerTest, SpriteCacheIsTrimmedAfterTheOldScreenGoesAndBeforeTheNewOneIsBuilt) {
    effect("fx/oldScreen", 2);
    std::vector<std::string> seen;
    MenuManager::BackFn back;
    EffectSpritePtr fx;
    MenuManager::setScreenModule(
        Screens::kHelpMenu, {[&](const plat::GroupPtr& parent, const MenuManager::BackFn& b, const MenuManager::ScreenExtra&) {
                                 back = b;
                                 fx = EffectsEngine::createAnimation(0, 0, "fx/oldScreen", parent);
                             },
                             [&] {
                                 // Read before the sprite is removed, while the sheet is still in
                                 // use; here it must still be cached.
                                 seen.push_back(std::string("remove cached=") + (UnitsLoader::isCached("fx/oldScreen") ? "1" : "0"));
                                 EffectsEngine::removeAnimation(fx);
                             }});
    MenuManager::setScreenModule(Screens::kLevelsMenu,
                                 {[&](const plat::GroupPtr&, const MenuManager::BackFn&, const MenuManager::ScreenExtra&) {
                                      seen.push_back(std::string("show cached=") +
                                                     (UnitsLoader::isCached("fx/oldScreen") ? "1" : "0"));
                                  },
                                  [] {}});
    leave(Screens::kStartMenu, GC::HELP_MENU, GC::START_MENU);
    settle();
    // Without this the later "cached=0" would prove nothing, as the sheet might never have been
    // loaded.
    ASSERT_TRUE(UnitsLoader::isCached("fx/oldScreen"));
    back(GC::LEVELS_MENU, GC::HELP_MENU);
    settle();
    EXPECT_EQ(seen, (std::vector<std::string>{"remove cached=1", "show cached=0"}));
}

// ---- start screen, consent and save slots (the real screens) ------------------

class StartTest : public NavFixture {
protected:
    // Shows the real start screen and waits for any change to end, so the first tap of a test does
    // not meet the gate's blocker.
    void start() {
        MenuManager::showMenu(root_);
        settle();
        ASSERT_TRUE(StartMenu::group());
    }
    static void tapStart() { tap(512, 712.96); }
    // Slot cards and their controls on the logical screen.
    static double slotY(int slot) { return 384 - 313.6 + 150 * slot; }
    static void tapSlot(int slot) { tap(460.8, slotY(slot)); }
    static void tapDelete(int slot) { tap(460.8 + 290, slotY(slot)); }
    static void tapYes(int slot) { tap(460.8 - 174, slotY(slot)); }
    static void tapNo(int slot) { tap(460.8 + 174, slotY(slot)); }
    // Builds a slot's record by filling the live game data and asking the save code for it, so the
    // test's files have the same shape as the program's own. The game data is overwritten and then
    // reset, so call this before the test sets any state.
    static json record(int hero, int heroLevel, int levelsWon, int mode, int gold) {
        GameData::get().reset();
        MedalManager::resetMedals();
        GameData& gd = GameData::get();
        gd.CurrentHero = hero;
        gd.heroLevel(hero) = heroLevel;
        // Won levels get 3, the next one 0 and the rest 6. With levelsWon = 4, levels 1 to 4 hold
        // 3, level 5 holds 0 and level 6 onwards holds 6.
        for (int l = 1; l <= GameData::kLevels; ++l) gd.levelResult(l) = l <= levelsWon ? 3 : l == levelsWon + 1 ? 0 : 6;
        gd.gameMode = mode;
        gd.goldPoints = gold;
        // Taken before the reset below, which would otherwise empty the record.
        json r = LoadSave::getDataToSave();
        gd.reset();
        return r;
    }
};

TEST_F(StartTest, FirstLaunchAsksForConsentUntilAgreedThenOffersThreeNewGames) {
    start();
    tapStart();
    ASSERT_TRUE(plat::sys::alertShown());
    // The road script taps Agree at this point.
    auto hits = plat::hitTest(620, 447);
    // Checked first because front() on an empty vector is undefined. The first hit has to be the
    // Agree button itself for a scripted tap at this spot to work.
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits.front()->name, "alert.button2");

    // Reading the policy is not agreeing: the panel stays away, nothing is written, and the next
    // tap on start has to ask again.
    ASSERT_TRUE(plat::sys::pressAlertButton(StartMenu::kAlertPrivacyPolicy));
    EXPECT_FALSE(SaveSystem::isShown());
    EXPECT_FALSE(fs::exists(savePath())) << "no consent is recorded";
    tapStart();
    ASSERT_TRUE(plat::sys::alertShown()) << "asked again";
    ASSERT_TRUE(plat::sys::pressAlertButton(StartMenu::kAlertAgree));
    // Agreeing writes the file at once, before any game exists: three empty slots, then the
    // consent as the fourth element.
    EXPECT_EQ(saveFile(), json::parse(R"([null, null, null, {"isPrivateOk": true}])"));
    ASSERT_TRUE(SaveSystem::isShown());
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(SaveSystem::icon(slot)->state(), SaveIcon::NEW_GAME_STATE);

    // New game in slot 1 leads to the world map with the victory replay,
    // which saves the fresh slot.
    tapSlot(1);
    // Checked before any frame has run, so the panel goes with the tap and not later behind the
    // closed gate.
    EXPECT_EQ(SaveSystem::icon(1), nullptr) << "the panel goes as the screen leaves";
    settle();
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kLevelsMenu);
    json f = saveFile();
    ASSERT_TRUE(f.is_array());
    ASSERT_EQ(f.size(), 4u);
    // Slots count from 1 and the file's array from 0, so slot 1 is f[0]. A result of 0 for the
    // first level is what a fresh game starts with.
    EXPECT_EQ(f[0]["LevelsArray"][0], 0);
    EXPECT_EQ(f[0]["gameMode"], 1);
    EXPECT_EQ(f[3], json::parse(R"({"isPrivateOk": true})"));
    EXPECT_EQ(LoadSave::currentSlot(), 1);
}

TEST_F(StartTest, DamagedSaveFileIsSetAsideAndThreeNewGamesAreOffered) {
    // The text breaks off in the middle of an array, so it cannot be parsed.
    writeSave("[{\"LevelsArray\": [3, 3");
    start();
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(tempDir() / "save"))
        if (e.path().filename().string().rfind("thornvale.dat.unreadable-", 0) == 0) aside.push_back(e.path());
    // No tap has been made yet, so the file was set aside while the start screen came up. Exactly
    // one copy is expected, and aside[0] below relies on it.
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0]);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "[{\"LevelsArray\": [3, 3") << "the player's file is kept whole";

    tapStart();
    ASSERT_TRUE(plat::sys::pressAlertButton(StartMenu::kAlertAgree)) << "the consent went with the file";
    ASSERT_TRUE(SaveSystem::isShown());
    for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(SaveSystem::icon(slot)->state(), SaveIcon::NEW_GAME_STATE);
    // The new file holds the consent and three empty slots; nothing from the damaged one is
    // carried over into it.
    EXPECT_EQ(saveFile(), json::parse(R"([null, null, null, {"isPrivateOk": true}])"));
}

TEST_F(StartTest, SlotCardsShowTheirGameDeleteWithConfirmationAndStartAfresh) {
    effect("mapMenu/HeroRoundFace", 8);
    effect("SaveSystem/mcGameModeShower", 3);
    // The three games differ in hero, hero level, levels won, mode and gold, so a card or a slot
    // that took its values from a neighbour would show.
    const json one = record(1, 3, 4, 1, 10), two = record(4, 2, 7, 2, 20), three = record(2, 5, 12, 3, 30);
    const json consent = {{"isPrivateOk", true}};
    writeSave(json::array({one, two, three, consent}).dump());
    start();
    tapStart();
    ASSERT_FALSE(plat::sys::alertShown()) << "consent given earlier: no alert";
    ASSERT_TRUE(SaveSystem::isShown());

    // The same card object is followed through all its states: the question and the deletion
    // change it in place instead of building a new one.
    auto card = SaveSystem::icon(2);
    ASSERT_EQ(card->state(), SaveIcon::CONTINUE_GAME_STATE);
    // Frame numbers follow the saved values directly: hero 4 shows frame 4 of the eight faces, and
    // mode 2 shows frame 2 of three.
    EXPECT_EQ(card->heroFace->frame(), 4);
    EXPECT_EQ(card->modeShower->frame(), 2);
    EXPECT_EQ(card->heroLevelText->text, "2");
    EXPECT_EQ(card->levelsText->text, "7");

    tapDelete(2);
    EXPECT_EQ(card->state(), SaveIcon::REMOVE_SLOT_STATE);
    tapNo(2);
    ASSERT_EQ(card->state(), SaveIcon::CONTINUE_GAME_STATE);
    EXPECT_EQ(card->heroFace->frame(), 4);
    EXPECT_EQ(card->levelsText->text, "7");
    // Saying no restores the card from the same game, and the slot in the file equals the record
    // it was written from.
    EXPECT_EQ(saveFile()[1], two) << "nothing written by the question";

    tapDelete(2);
    tapYes(2);
    EXPECT_EQ(card->state(), SaveIcon::NEW_GAME_STATE);
    json f = saveFile();
    // A deleted slot becomes null and keeps its place, so slot 3 stays at index 2 and the consent
    // at index 3.
    EXPECT_TRUE(f[1].is_null());
    EXPECT_EQ(f[0], one);
    EXPECT_EQ(f[2], three);
    EXPECT_EQ(f[3], consent);

    tapSlot(2);  // the new-game button
    settle();
    f = saveFile();
    // The deleted game had 20 gold and hero 4. Finding 0 and 1 shows that the new game started
    // from reset data and not from what was there before.
    EXPECT_EQ(f[1]["goldPoints"], 0);
    EXPECT_EQ(f[1]["CurrentHero"], 1);
    EXPECT_EQ(f[0], one);
    EXPECT_EQ(f[2], three);
    EXPECT_EQ(f[3], consent);
    EXPECT_EQ(LoadSave::currentSlot(), 2);
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kLevelsMenu);
}

TEST_F(StartTest, ContinueLoadsTheSlotAndBackReturnsWithoutWriting) {
    const json one = record(1, 3, 0, 1, 10), three = record(2, 5, 12, 3, 333);
    // The inner braces hold one string and value pair, which the JSON library turns into an
    // object, while the outer list stays an array.
    writeSave(json::array({one, nullptr, three, {{"isPrivateOk", true}}}).dump());
    // Taken before the start screen comes up, so a write by the start, by the panel or by its back
    // button would change it.
    const auto stamp = fs::last_write_time(savePath());
    start();
    tapStart();
    ASSERT_TRUE(SaveSystem::isShown());
    tap(512, 384 + 268.8);  // the panel's back button
    plat::runFrames(10);
    EXPECT_FALSE(SaveSystem::isShown());
    EXPECT_EQ(fs::last_write_time(savePath()), stamp);
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kStartMenu);

    tapStart();
    tapSlot(3);
    // Checked before any frame runs: the slot is loaded by the tap itself, so the game data is
    // ready before the map is built behind the gate.
    EXPECT_EQ(LoadSave::currentSlot(), 3);
    EXPECT_EQ(GameData::get().goldPoints, 333);
    settle();
    // Twelve levels won: the plain map, which then saves slot 3.
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kLevelsMenu);
    EXPECT_EQ(saveFile()[2]["goldPoints"], 333);
    // Saving slot 3 rewrites the file as a whole, so the other game in it has to come through
    // unchanged.
    EXPECT_EQ(saveFile()[0], one);
}

// Drives the corner buttons by position. The buttons of a pair share one spot, so the same
// coordinates are tapped again to turn a setting back.
TEST_F(StartTest, WindowButtonsSoundSwitchesCreditsAndOneLeavePerShowing) {
    start();
    EXPECT_TRUE(GameData::get().isFullScrin) << "every showing goes full screen";
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Fullscreen);
    EXPECT_TRUE(StartMenu::normWin()->isVisible);
    EXPECT_FALSE(StartMenu::fullWin()->isVisible);

    // Escape leaves full screen; the icon stays, and its tap keeps the window normal.
    EXPECT_TRUE(StartUp::onKeyEvent({"escape", plat::KeyPhase::Up}));
    // Escape changes the window but not the icon, so the two disagree for a while. The tap that
    // follows must bring the icon into line without switching back to full screen.
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Normal);
    EXPECT_TRUE(StartMenu::normWin()->isVisible);
    // The two phases are sent apart so that the pressed size of 0.8 can be seen before the
    // release.
    plat::injectTouch(plat::TouchPhase::Began, GW() - 125, 50);
    EXPECT_DOUBLE_EQ(StartMenu::normWin()->xScale, 0.8);
    plat::injectTouch(plat::TouchPhase::Ended, GW() - 125, 50);
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Normal);
    EXPECT_TRUE(StartMenu::fullWin()->isVisible);
    EXPECT_FALSE(StartMenu::normWin()->isVisible);
    // The release hid the button that had been shrunk. This touch lies away from both window
    // buttons and must bring the hidden one back to full size, or it would reappear small.
    tap(300, 300);  // the next touch anywhere
    EXPECT_DOUBLE_EQ(StartMenu::normWin()->xScale, 1);
    tap(GW() - 125, 50);
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Fullscreen);
    EXPECT_TRUE(GameData::get().isFullScrin);

    // The switches: the visible button of each pair turns its setting round.
    tap(40, 40);
    EXPECT_FALSE(SoundManager::isMusicOn());
    // The button that shows is the one for the music-off state, so it becomes visible when the
    // music has just been switched off.
    EXPECT_TRUE(StartMenu::soundMenu()->btnMOn->visible);
    tap(40, 40);
    EXPECT_TRUE(SoundManager::isMusicOn());
    tap(120, 40);
    EXPECT_FALSE(SoundManager::isSoundOn());
    tap(120, 40);
    EXPECT_TRUE(SoundManager::isSoundOn());

    // Credits and back; a second tap on the leaving screen does nothing.
    tap(98.56, 738.56);
    // Stands for the second tap by calling the handler directly, which the gate's blocker cannot
    // swallow. The screen itself has to refuse it.
    StartMenu::onCredits();
    settle();
    ASSERT_EQ(MenuManager::currentScreen(), Screens::kCreditsMenu);
    tap(400 * GameData::SCALE_CONST, 550 * GameData::SCALE_CONST);
    settle();
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kStartMenu);

    int leaves = 0;
    // The managed start screen is taken away first, then one is shown with a counting back
    // function. That function removes nothing, so the screen is still up for the second call, and
    // a count of 1 comes from its own guard.
    MenuManager::remomeCurrentMenu(GC::START_MENU);
    StartMenu::showMenu(MenuManager::menuLayer(), [&](const std::string&, const std::string&) { ++leaves; });
    StartMenu::onCredits();
    StartMenu::onCredits();
    EXPECT_EQ(leaves, 1);
    // Removed by hand, since the manager did not show this one. The next line has the manager show
    // a start screen of its own for the exit button.
    StartMenu::remove();

    MenuManager::showCurrentMenu(GC::START_MENU);
    tap(GW() - 50, 50);
    EXPECT_TRUE(plat::sys::exitRequested());
}

TEST_F(StartTest, ComicsLeadIntoTheBattleAndAfterTheVictoryToTheMap) {
    fs::create_directories(tempDir() / "assets/data/levels");
    // The battle needs real level data, so this one level and the unit records are copied from the
    // program's assets. The other pictures and sheets stay absent.
    fs::copy_file(std::string(TV_ASSET_DIR) + "/data/levels/Level1.json", tempDir() / "assets/data/levels/Level1.json");
    // The battle plays only a level whose unit types all have records.
    fs::copy(std::string(TV_ASSET_DIR) + "/data/units", tempDir() / "assets/data/units");
    // Done once the files are in place, so that level data read before they existed does not stand
    // in the way.
    LevelData::reset();
    start();
    GameData::get().CurrentLevel = 1;
    GameData::get().HelpShowerArray = {180};  // the welcome page would hold the battle paused
    StartMenu::remove();  // as if the map had sent us on
    MenuManager::eventBackLevels(GC::GAME_GAME, GC::START_MENU);
    settle();
    ASSERT_EQ(MenuManager::currentScreen(), Screens::kComixMenu);
    EXPECT_EQ(ComixMenu::picture()->path, "images/comix/Comix1.jpg");
    EXPECT_EQ(ComixMenu::filler()->path, ComixMenu::kFillerPath);
    // The picture file is missing here: it still covers the screen, so the
    // touch that leaves it can land.
    plat::injectTouch(plat::TouchPhase::Began, 900, 700);
    // The first touch leaves the comic at its Began phase. This one must not send a second
    // command.
    plat::injectTouch(plat::TouchPhase::Began, 900, 700);  // a second touch: the screen has already left
    settle();
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kGameEngine);
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::GAME_MUSIC);

    // Win the battle: the last wave is out and no enemy is left.
    GameEngine::current().isLastWaveEnded = true;
    // 130 frames are about 4.3 seconds, time for the battle to notice the win and open its panel.
    plat::runFrames(130);
    ASSERT_TRUE(WinMenu::shown());
    // The win is settled as the panel opens: no life lost, three crystals.
    EXPECT_EQ(GameData::get().levelResult(1), 3);
    EXPECT_EQ(GameData::get().levelResult(2), GameData::LEVEL_OPEN);
    // The sum is 3800 ms, or 114 frames, while 110 are run here. The remainder is covered because
    // the panel had already been open for some frames when the 130 above ended.
    plat::runFrames(110);  // 600 + 3 x 300 + 2300 ms: the buttons
    ASSERT_TRUE(WinMenu::continueButton());
    LevelData::reset();
    // Changes the level behind the panel's back, so that leaving it asks for level 24's closing
    // comic without that battle having been played.
    GameData::get().CurrentLevel = 24;
    const plat::Bounds next = WinMenu::continueButton()->model->contentBounds();
    // Taps the middle of the button's real bounds, so the test does not depend on where the panel
    // lays it out.
    tap((next.xMin + next.xMax) / 2, (next.yMin + next.yMax) / 2);
    settle();
    ASSERT_EQ(MenuManager::currentScreen(), Screens::kComixMenu);
    EXPECT_EQ(ComixMenu::picture()->path, "images/comix/Comix24_end.jpg");
    tap(10, 10);
    settle();
    EXPECT_EQ(MenuManager::currentScreen(), Screens::kLevelsMenu);
}

// ---- the whole road, through the real program ----------------------------------

struct RunResult {
    // Stays at -1 unless the program ends normally, so a crash can never look like exit code 0.
    int status = -1;
    std::string log;
};

// Runs the built program as a separate process with a script of touches. It works from the
// screenshot folder, where the test later looks for the pictures. The log goes beside the save
// folder and not into it, so the save folder holds just what the program put there.
RunResult runRoad(const fs::path& saveDir, const std::string& script, int frames, const fs::path& shotsDir) {
    const fs::path logFile = saveDir.parent_path() / (saveDir.filename().string() + ".log");
    std::string cmd = "cd '" + shotsDir.string() + "' && '" + TV_THORNVALE_EXE + "' --headless --frames " +
                      std::to_string(frames) + " --input '" + std::string(TV_SOURCE_DIR) + "/tests/road/" + script +
                      "' --save-dir '" + saveDir.string() + "' >'" + logFile.string() + "' 2>&1";
    RunResult r;
    int st = std::system(cmd.c_str());
    // system() returns a wait status, not an exit code. A process ended by a signal has no exit
    // code and gives -1.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(logFile);
    r.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// As in the fixture, a missing file gives null and a broken one a discarded value, so callers
// check the type before indexing.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return in ? json::parse(in, nullptr, false) : json();
}

TEST(Road, FirstLaunchToTheMapThenContinueAndADamagedFile) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folders; a leftover under the same name is deleted next.
    const fs::path base = fs::temp_directory_path() / ("tv_road_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    const char* env = std::getenv("TV_ROAD_SHOTS");
    // An empty variable counts as unset. A folder named by it lies outside the base folder as a
    // rule and so outlives the clean-up at the end, which lets the pictures be looked at.
    const fs::path shots = env && *env ? fs::path(env) : base / "shots";
    fs::create_directories(shots);
    // Not created here: the first run is given a save folder that does not exist yet, as on a
    // first launch.
    const fs::path save = base / "save";

    // Logo, start screen, consent, new game in slot 1, gate, world map,
    // back to the start screen and into the credits.
    RunResult r = runRoad(save, "first_run.txt", 420, shots);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("StartMenu: consent alert shown"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("LEVELS_MENU shown"), std::string::npos) << r.log;
    for (const char* png : {"road1_start.png", "road1_alert.png", "road1_panel.png", "road1_gate_closing.png",
                            "road1_map.png", "road1_credits.png"})
        EXPECT_TRUE(fs::exists(shots / png)) << png;
    json f = readJson(save / "thornvale.dat");
    ASSERT_TRUE(f.is_array()) << f.dump();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[3], json::parse(R"({"isPrivateOk": true})"));
    EXPECT_TRUE(f[1].is_null());
    EXPECT_TRUE(f[2].is_null());
    ASSERT_TRUE(f[0].is_object());
    // In a fresh game level 1 holds 0 and level 2 holds 6, the same pattern record() writes for no
    // levels won.
    EXPECT_EQ(f[0]["LevelsArray"][0], 0);
    EXPECT_EQ(f[0]["LevelsArray"][1], 6);
    EXPECT_EQ(f[0]["gameMode"], 1);
    EXPECT_EQ(f[0]["CurrentHero"], 1);
    EXPECT_EQ(f[0]["goldPoints"], 0);

    // Gold put in by hand survives the second run only if slot 1 is
    // continued (a new game would reset it) and the map saves it back.
    f[0]["goldPoints"] = 77;
    // The stream is a temporary and closes at the end of the statement, so the changed file is
    // complete before the program starts.
    std::ofstream(save / "thornvale.dat") << f.dump();
    r = runRoad(save, "second_run.txt", 240, shots);
    ASSERT_EQ(r.status, 0) << r.log;
    // The same words were found in the first log, so their absence here means that the saved
    // consent was read and not that the message has changed.
    EXPECT_EQ(r.log.find("consent alert shown"), std::string::npos) << "no alert once agreed\n" << r.log;
    EXPECT_NE(r.log.find("LEVELS_MENU shown"), std::string::npos) << r.log;
    f = readJson(save / "thornvale.dat");
    EXPECT_EQ(f[0]["goldPoints"], 77);
    EXPECT_EQ(f[3], json::parse(R"({"isPrivateOk": true})"));

    // A file damaged by hand is set aside whole; the consent is asked again.
    std::ofstream(save / "thornvale.dat") << "[{\"goldPoints\": 77,";
    r = runRoad(save, "damaged_file.txt", 180, shots);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("consent alert shown"), std::string::npos) << r.log;
    // The comparison in the loop adds 1 for each name that begins with the prefix, since rfind
    // from position 0 can match only at the start.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(save))
        aside += e.path().filename().string().rfind("thornvale.dat.unreadable-", 0) == 0;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(readJson(save / "thornvale.dat"), json::parse(R"([null, null, null, {"isPrivateOk": true}])"));

    // A fatal check above returns before this line, so the folder with the save and the logs is
    // still there after such a failure.
    fs::remove_all(base);
}

}  // namespace
