/*
 * Looks draws go through one shared pointer to the process's own generator or to one lent through
 * useLooks, which must stay alive until useLooks is called again.
 */
#include "core/Utils.h"

#include <chrono>

#include "core/Config.h"

namespace Utils {

namespace {
// Kept apart from the battle's stream even under one --seed.
constexpr unsigned long long kLooksSalt = 0x9e3779b97f4a7c15ULL;

struct Looks {
    std::mt19937 own = makeLooks(Config::seed());
    std::mt19937* inUse = &own;
};

Looks& looks() {
    static Looks l;
    return l;
}

std::mt19937& looksState() { return *looks().inUse; }
}  // namespace

std::mt19937 makeLooks(unsigned long long s) {
    if (s == 0) {
        s = static_cast<unsigned long long>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    }
    s ^= kLooksSalt;
    // Both 32-bit halves go into the seed, so the upper bits of a 64-bit seed count too.
    std::seed_seq seq{static_cast<unsigned>(s), static_cast<unsigned>(s >> 32)};
    return std::mt19937(seq);
}

std::mt19937& looksRng() { return looksState(); }

void useLooks(std::mt19937* rng) { looks().inUse = rng ? rng : &looks().own; }

void reseedLooks() { looksState() = makeLooks(Config::seed()); }

int toInt(double v, int lo, int hi) {
    // NaN fails every comparison, so the negated test catches it. With bounds 0 and 10, 10.7 gives
    // 10 and 9.9 gives 9.
    if (!(v > lo)) return lo;  // NaN too
    if (!(v < hi)) return hi;
    return static_cast<int>(v);
}

int looksInt(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(looksState());
}

}  // namespace Utils
