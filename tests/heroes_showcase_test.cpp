// Pictures of the heroes in a battle on level 1, for a person to look at:
// the panel of a selected hero, a magic being aimed, one cast of each hero
// mid-effect, the portrait counting down a respawn and the machine gun
// firing. Frames run through the platform, so the display clock, the
// transitions and the battle all advance as in a real run. Runs only when
// TV_HEROES_SHOTS names a folder for the PNG files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/HeroService.h"
#include "battle_fixture.h"
#include "core/multitouch.h"
#include "heroes/Gutling.h"
#include "heroes/Hero.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroesInstall.h"

namespace tv_test {
namespace {

constexpr double S = GameData::SCALE_CONST;

class HeroesShowcase : public BattleTest {
protected:
    void SetUp() override {
        const char* dir = std::getenv("TV_HEROES_SHOTS");
        if (!dir || !*dir) GTEST_SKIP() << "set TV_HEROES_SHOTS to a folder to take the pictures";
        dir_ = dir;
        ASSERT_NO_FATAL_FAILURE(BattleTest::SetUp());
        HeroesInstall::install();
    }
    void TearDown() override {
        if (dir_.empty()) return;
        BattleTest::TearDown();
    }

    HeroPtr begin(int heroNum) {
        BattleTest::SetUp();
        HeroesInstall::install();
        GameData& g = GameData::get();
        g.CurrentHero = heroNum;
        g.heroLevel(heroNum) = 10;
        for (int slot = 1; slot <= 5; ++slot)
            g.HerosMagicsArray[static_cast<size_t>(heroNum - 1)][static_cast<size_t>(slot - 1)] = slot == 4 ? 2 : 3;
        start(1);
        // Level 1's own hero rides in with its third wave; place one now.
        HeroPtr h = HeroManager::getFirstHero();
        if (!h) h = HeroManager::newHero(g.heroLevel(heroNum), heroNum, 420 * S, 330 * S);
        EXPECT_TRUE(h && h->man);
        if (!h || !h->man) return nullptr;
        h->man->x = 420 * S, h->man->y = 330 * S;
        h->man->pointToStay = {h->man->x, h->man->y};
        h->man->mcGuyContainer->x = h->man->x, h->man->mcGuyContainer->y = h->man->y;
        for (int i = 0; i < 5; ++i) {
            auto e = GameEngine::createManInPos(640 + 18 * i, 420 + 6 * (i % 2), 11, TEAM_ENEMY);
            e->isBot = false;
            e->hp = e->maxHp = 3000;
        }
        ally_ = GameEngine::createManInPos(560, 300, 10, TEAM_PLAYER);
        ally_->isBot = false;
        plat::runFrames(3);
        return h;
    }
    void shot(const std::string& name) { EXPECT_TRUE(plat::screenshot(dir_ + "/" + name)) << name; }
    static void tap(const ButtonPtr& b) {
        b->skin->dispatchTouch({plat::TouchPhase::Began, 0, 0});
        b->skin->dispatchTouch({plat::TouchPhase::Ended, 0, 0});
    }
    static void tapField(double x, double y) {
        multitouch::topObject()->dispatchTouch({plat::TouchPhase::Began, x, y});
        multitouch::topObject()->dispatchTouch({plat::TouchPhase::Ended, x, y});
    }
    // Casts the hero's icon of that magic through the panel.
    void cast(const HeroPtr& h, int magic) {
        HeroManager::eventIconClick(1);
        for (const auto& i : h->magicMenu->icons()) {
            if (i->type != magic) continue;
            tap(i->button);
            using A = MagicTables::Aim;
            if (i->aim() == A::Zone) tapField(660, 422);
            else if (i->aim() == A::Friend) tapField(ally_->heart().x, ally_->heart().y);
            else if (i->aim() != A::Instant) {
                for (const auto& u : b().manArray)
                    if (u->team == TEAM_ENEMY && u->type == 11) {
                        tapField(u->heart().x, u->heart().y);
                        break;
                    }
            }
        }
    }

    std::string dir_;
    GameUnitPtr ally_;
};

TEST_F(HeroesShowcase, PanelAimingCastsRespawnAndGun) {
    // The panel of a selected hero, then one of its magics armed.
    HeroPtr h = begin(1);
    ASSERT_TRUE(h);
    HeroManager::eventIconClick(1);
    plat::runFrames(10);
    shot("panel_selected.png");
    tap(h->magicMenu->icons()[0]->button);
    plat::runFrames(12);  // the hero's request is written once its bubble has grown
    shot("magic_aimed.png");

    // One cast of each hero, some frames after its hit frame.
    const int magics[8] = {4, 6, 11, 17, 23, 26, 33, 39};
    const int waits[8] = {60, 75, 25, 18, 25, 30, 30, 40};
    for (int n = 1; n <= 8; ++n) {
        HeroPtr hh = begin(n);
        ASSERT_TRUE(hh);
        cast(hh, magics[n - 1]);
        plat::runFrames(waits[n - 1]);
        shot("cast_hero" + std::to_string(n) + "_magic" + std::to_string(magics[n - 1]) + ".png");
    }

    // The portrait counting down a respawn.
    h = begin(2);
    ASSERT_TRUE(h);
    h->man->haveDemage(1e9, 0);
    plat::runFrames(200);
    EXPECT_GT(h->respawnLeft(), 0);
    shot("respawn_countdown.png");

    // The machine gun, from the bag.
    h = begin(5);
    ASSERT_TRUE(h);
    GameData::get().shopCount(2) = 1;
    GameData::get().rebuildBag();
    HeroManager::eventIconClick(1);
    ASSERT_FALSE(h->magicMenu->items().empty());
    tap(h->magicMenu->items()[0]->button);
    plat::runFrames(60);
    ASSERT_FALSE(Gutling::guns().empty());
    tapField(660, 420);
    plat::runFrames(30);
    EXPECT_TRUE(Gutling::guns().front()->firing());
    shot("machine_gun.png");
}

}  // namespace
}  // namespace tv_test
