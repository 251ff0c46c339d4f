// A headless battle on a small level of our own: start it, run game steps
// or frames until a predicate holds or a limit passes, and read what the
// battle answered. Seeded, so a run repeats step for step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "battle/PanelHooks.h"
#include "combat/ManData.h"
#include "core/Config.h"
#include "core/GameData.h"
#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "widgets/Button.h"

namespace tv_test {

// Map 2: two roads along the top and the bottom of the field, three tower
// points, four waves. Wave 2 line 1 is {0,3},{10,2}; wave 3's lines both
// begin with a pause.
inline const char* kFixtureLevel = R"({
  "level": 2, "startMoney": 200, "monstersTotal": 5, "pointSpacing": 2,
  "MPoints": [{"x": 200, "y": 250}, {"x": 400, "y": 250}, {"x": 600, "y": 250}],
  "TreeArray": [{"x": 100, "y": 500, "frame": 2, "xScale": 0.5, "yScale": 0.5}],
  "roads": [
    {"points": [{"x": 0, "y": 150}, {"x": 800, "y": 150}]},
    {"points": [{"x": 0, "y": 450}, {"x": 400, "y": 420}, {"x": 800, "y": 450}]}
  ],
  "waves": [
    [[[10, 2]], [[11, 1]]],
    [[[0, 3], [10, 2]], [[10, 5]]],
    [[[0, 2], [10, 1]], [[0, 1], [11, 1]]],
    [[[11, 3]], [[10, 1]]]
  ]
})";

class BattleTest : public HeadlessTest {
protected:
    BattleTest() : HeadlessTest(AssetRoot::Shipped) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(prepare());
    }

    // A second battle within one test starts from the game SetUp leaves.
    void restart() {
        resetGameServices();
        prepare();
    }

    // The fixture's level and records, seed and recorded panels.
    void prepare() {
        LevelFile f;
        std::string err;
        ASSERT_TRUE(LevelData::parse(kFixtureLevel, "fixture", f, err)) << err;
        LevelData::put(2, f);
        for (int t : {10, 11}) {
            ManData& m = ManDataStore::mutableRecord(t);
            m.type = t;
            m.maxHp = t == 10 ? 50 : 120;
            m.coinsCount = t == 10 ? 1 : 3;
            m.speed = 0.05;  // nobody reaches the exit within a test
        }
        GameData::get().CurrentLevel = 2;
        Config::setSeed(1234);
        PanelHooks::Panels p;
        p.win = [this](const plat::GroupPtr&, int total, int left, const PanelHooks::Answer& a) {
            panels.push_back("win " + std::to_string(total) + " " + std::to_string(left));
            answer = a;
        };
        p.lose = [this](const plat::GroupPtr&, const PanelHooks::Answer& a) {
            panels.push_back("lose");
            answer = a;
        };
        p.survival = [this](const plat::GroupPtr&, const PanelHooks::Answer& a) {
            panels.push_back("survival");
            answer = a;
        };
        p.pause = [this](const plat::GroupPtr&, const PanelHooks::Answer& a) {
            panels.push_back("pause");
            answer = a;
        };
        PanelHooks::install(p);
    }

    void start(int level = 2) {
        GameData::get().CurrentLevel = level;
        // The level's own pages that open at once would pause the battle
        // under a test that is about something else.
        if (seeScriptedPagesAsRead)
            for (int id : {67, 75, 76, 78, 105, 180, 191, 193}) GameData::get().HelpShowerArray.push_back(id);
        GameEngine::showMenu(plat::stage(), [this](const std::string& cmd, const std::string& own) {
            exits.push_back(cmd + " " + own);
        });
    }

    GameEngine::Battle& b() { return GameEngine::current(); }

    // Display frames through the battle's own frame callback.
    void frames(int n) {
        for (int i = 0; i < n; ++i) GameEngine::eventEnterFrame();
    }
    // Frames until pred holds; false when the limit passed first.
    bool framesUntil(const std::function<bool()>& pred, int limit = 20000) {
        for (int i = 0; i < limit; ++i) {
            if (pred()) return true;
            GameEngine::eventEnterFrame();
        }
        return pred();
    }
    // Game steps one by one (the frame's pause and end checks included).
    void steps(int n) { frames(n); }

    // Removes every live enemy, as if the defence had killed them.
    void killEnemies() {
        for (const auto& u : b().manArray)
            if (u->team == TEAM_ENEMY) u->deleteIt();
    }

    std::vector<std::string> exits, panels;
    PanelHooks::Answer answer;
    bool seeScriptedPagesAsRead = true;
};

}  // namespace tv_test
