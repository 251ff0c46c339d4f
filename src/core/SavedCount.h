// The range of every count and amount the slot record keeps (gold, crystals,
// shop stock, medal counters, experience, best waves and scores), and the
// one way play adds to them. The loader accepts 0..kMaxSavedCount and
// repairs anything else to its new-game value, so a count that play pushed
// past it would be lost at the next start; adding here holds it at the
// bound instead.
#pragma once

#include <algorithm>
#include <cmath>

namespace SavedCount {

// Far above anything play reaches, and far enough below INT_MAX that sums
// of a few saved counts still fit in an int.
inline constexpr int kMaxSavedCount = 1000000000;

// A whole count after adding gain (negative to spend), held to 0..kMaxSavedCount.
inline int add(int& field, long long gain) {
    const long long v = std::clamp(static_cast<long long>(field) + gain, 0LL, static_cast<long long>(kMaxSavedCount));
    field = static_cast<int>(v);
    return field;
}

// A real amount (experience, a score) held to the same range; a gain that
// is not a finite number leaves the amount as it was.
inline double add(double& field, double gain) {
    if (!std::isfinite(gain)) return field;
    field = std::clamp(field + gain, 0.0, static_cast<double>(kMaxSavedCount));
    return field;
}

// A value stored whole (a best wave, a best score): held to the same range.
inline int heldCount(long long value) { return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(kMaxSavedCount))); }
inline double heldAmount(double value) {
    if (!std::isfinite(value)) return 0;
    return std::clamp(value, 0.0, static_cast<double>(kMaxSavedCount));
}

}  // namespace SavedCount
