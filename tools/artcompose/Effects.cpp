// Projectiles, explosions, status and cast effects, composed from the
// package's projectiles and halos (tables: data/art/effects.json).
#include "Compose.h"

namespace art {

int composeEffects(Context&) { return 0; }

}  // namespace art
