// A battle is the same battle at any game speed: the same seed and the same
// commands at the same game steps reach the same state hash step for step,
// whether the frames run one step each, three each, or a mix of both.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "battle/PlayerActions.h"
#include "battle_fixture.h"
#include "combat/Tower.h"
#include "core/GameData.h"
#include "platform/Runtime.h"

namespace {

constexpr long long kSteps = 2700;  // past the first waves' fights
constexpr long long kSample = 30;   // a hash every 30 steps

class SpeedDeterminismTest : public tv_test::BattleTest {
protected:
    // Commands by game step; every step is a multiple of 3, so a frame at
    // fast-forward ends right before each.
    std::map<long long, std::function<void()>> commands() {
        std::map<long long, std::function<void()>> c;
        auto hire = [this](size_t tower, int icon) {
            return [this, tower, icon] {
                auto& towers = b().towerArray;
                if (tower < towers.size() && towers[tower])
                    PlayerActions::Hire{towers[tower], towers[tower]->occupiedSlots() + 1, icon}.execute();
            };
        };
        c[3] = [hire] {
            hire(0, 1)();
            hire(1, 10)();
        };
        c[30] = [] { PlayerActions::CallWave{}.execute(); };
        c[300] = hire(0, 1);
        c[600] = [hire] {
            hire(2, 1)();
            hire(1, 10)();
        };
        c[900] = [] { PlayerActions::CallWave{}.execute(); };
        c[1500] = hire(0, 1);
        c[1800] = [] { PlayerActions::CallWave{}.execute(); };
        return c;
    }

    // speedAt(frame) picks the frame's speed (1 or 3).
    std::vector<std::uint64_t> play(const std::function<int(long long)>& speedAt) {
        restart();
        ManDataStore::reset();  // the shipped records
        GameData::get().gameMode = 1;
        Config::setSeed(31337);
        start(1);
        std::vector<std::uint64_t> hashes;
        if (!GameEngine::active()) return hashes;
        b().money = 100000;  // every hire of the script is bought
        auto todo = commands();
        long long nextSample = kSample;
        for (long long frame = 0; frame < 4 * kSteps && GameEngine::active(); ++frame) {
            const long long step = b().stepCount;
            if (step >= kSteps) break;
            // A command due now: its step must fall between frames.
            if (auto it = todo.find(step); it != todo.end()) {
                it->second();
                todo.erase(it);
            }
            // Fast-forward only from a multiple of 3, so no frame runs past
            // a command or a sample.
            const int speed = step % 3 == 0 ? speedAt(frame) : 1;
            if (speed != b().speedConst) PlayerActions::SetSpeed{speed}.execute();
            plat::runFrames(1);
            if (!GameEngine::active()) break;
            if (b().stepCount >= nextSample) {
                EXPECT_EQ(b().stepCount, nextSample) << "a frame ran past a sample";
                hashes.push_back(GameEngine::stateHash());
                nextSample += kSample;
            }
        }
        EXPECT_TRUE(todo.empty()) << "commands left at step " << (GameEngine::active() ? b().stepCount : -1);
        if (GameEngine::active()) GameEngine::remove();
        return hashes;
    }
};

TEST_F(SpeedDeterminismTest, TheSameCommandsAtTheSameStepsGiveTheSameHashAtEverySpeed) {
    const auto normal = play([](long long) { return 1; });
    ASSERT_EQ(normal.size(), static_cast<size_t>(kSteps / kSample)) << "the battle stopped early";
    EXPECT_NE(normal.front(), normal.back());

    const auto fast = play([](long long) { return 3; });
    ASSERT_EQ(fast.size(), normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        ASSERT_EQ(fast[i], normal[i]) << "fast-forward parts at step " << (i + 1) * kSample;

    // Toggled now and then, as a player does.
    const auto mixed = play([](long long frame) { return (frame / 7) % 3 == 0 ? 1 : 3; });
    ASSERT_EQ(mixed.size(), normal.size());
    for (size_t i = 0; i < normal.size(); ++i)
        ASSERT_EQ(mixed[i], normal[i]) << "toggled speed parts at step " << (i + 1) * kSample;
}

}  // namespace
