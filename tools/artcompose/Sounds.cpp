// The sounds domain of the composer (tables: data/art/sounds.json).
#include "Compose.h"

namespace art {

int composeSounds(Context&) { return 0; }

}  // namespace art
