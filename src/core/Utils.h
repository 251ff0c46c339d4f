// Small helpers shared across the game.
#pragma once

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Utils {

// The square of the plain distance between two points.
inline double dist2(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}

// The same elements in a random order drawn from rng (battle logic passes
// the battle's generator, visuals the looks generator).
template <class T>
std::vector<T> shuffled(std::vector<T> list, std::mt19937& rng) {
    std::shuffle(list.begin(), list.end(), rng);
    return list;
}

// Position of the first element equal to value, or -1.
template <class C, class V>
int indexOfElement(const C& list, const V& value) {
    int i = 0;
    for (const auto& e : list) {
        if (e == value) return i;
        ++i;
    }
    return -1;
}
// The element test: is value in the list?
template <class C, class V>
bool hasElement(const C& list, const V& value) {
    return indexOfElement(list, value) >= 0;
}

// The generator for looks only (blood variants, effect offsets, fireworks),
// so visuals never change play. A battle owns one and hands it over while
// it lives; without one, the process's own is drawn, seeded from
// Config::seed() on first use.
std::mt19937& looksRng();
// A looks generator for a seed (0 means from the clock), kept apart from
// the logic stream of the same seed.
std::mt19937 makeLooks(unsigned long long seed);
// The generator looksRng answers from now on; null gives the process's own.
void useLooks(std::mt19937* rng);
// Reseeds the one in use from Config::seed().
void reseedLooks();
// A whole number from lo to hi, both included, from the looks generator.
int looksInt(int lo, int hi);

// A number from the data (or worked out from it) as an int, cut towards zero
// like a cast: a value beyond lo..hi answers the nearer end and NaN answers
// lo, so the conversion is always defined whatever a file held.
int toInt(double v, int lo = std::numeric_limits<int>::min(), int hi = std::numeric_limits<int>::max());

}  // namespace Utils
