// The reference player's hero taps. The policy lives with the battle, below
// the heroes, so the app hands it the taps a player makes on the current
// hero: its portrait, the field, its first magic icon.
#pragma once

namespace ReferenceHeroes {

void install();

}  // namespace ReferenceHeroes
