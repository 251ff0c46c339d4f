// Puts the heroes into the battle: fills in the battle's hero service, the
// battle unit's hero hooks and the projectiles' passive-spell services. The
// app calls it once at start-up; every call reaches the running battle
// through GameEngine::current().
#pragma once

namespace HeroesInstall {

void install();

}  // namespace HeroesInstall
