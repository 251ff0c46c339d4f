// The play state as one number, for comparing two runs of a battle.
#include <cmath>
#include <cstdint>

#include "battle/GameEngine.h"

namespace GameEngine {

namespace {

// FNV-1a over 64-bit words: stable across runs and builds.
struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void add(std::int64_t v) {
        auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i) {
            h ^= (u >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    // Rounded, so a value printed or compared never depends on the last bit.
    void addRounded(double v, double unit) {
        add(std::isfinite(v) ? static_cast<std::int64_t>(std::llround(v / unit)) : INT64_MIN);
    }
};

}  // namespace

std::uint64_t stateHash() {
    Digest d;
    if (!active()) return d.h;
    const Battle& b = current();
    d.add(b.money);
    d.add(b.monstersLeft);
    d.add(b.currentWave);
    d.add(b.enemysCount);
    d.add(b.isGameOwer ? 1 : 0);
    d.add(static_cast<std::int64_t>(b.manArray.size()));
    for (const GameUnitPtr& u : b.manArray) {
        if (!u) continue;
        d.add(u->type);
        d.add(u->team);
        d.addRounded(u->hp, 0.001);
        d.addRounded(u->x, 1);
        d.addRounded(u->y, 1);
    }
    d.add(static_cast<std::int64_t>(b.fireballsArray.size()));
    return d.h;
}

}  // namespace GameEngine
