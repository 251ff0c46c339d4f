// The battle's state hash, for the balance check and determinism tests.
#include <cmath>

#include "battle/GameEngine.h"

namespace GameEngine {

namespace {

struct Fnv {
    std::uint64_t h = 14695981039346656037ULL;
    void add(long long v) {
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<std::uint64_t>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ULL;
        }
    }
    // Rounded, so a hash never depends on the last bits of a sum.
    void addRounded(double v) { add(std::isfinite(v) ? std::llround(v) : 0x7ff0); }
};

}  // namespace

std::uint64_t stateHash() {
    if (!active()) return 0;
    const Battle& b = current();
    Fnv f;
    f.add(b.money);
    f.add(b.monstersLeft);
    f.add(b.currentWave);
    f.add(static_cast<long long>(b.manArray.size()));
    for (const auto& u : b.manArray) {
        if (!u) continue;
        f.add(u->type);
        f.add(u->team);
        f.addRounded(u->hp);
        f.addRounded(u->x);
        f.addRounded(u->y);
    }
    return f.h;
}

}  // namespace GameEngine
