/*
 * Holds the one shared Calls table, built on first use.
 */
#include "heroes/HeroWorld.h"

namespace HeroWorld {

Calls& calls() {
    static Calls c;
    return c;
}

void install(Calls c) { calls() = std::move(c); }

}  // namespace HeroWorld
