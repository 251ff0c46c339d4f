// The generators' one hash: stable across runs and builds, so a sheet's or
// a sound's placeholder is the same every time it is made.
#pragma once

#include <cstdint>
#include <string>

inline uint32_t fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}
