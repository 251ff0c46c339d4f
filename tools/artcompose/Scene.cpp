// The scene domain of the composer (tables: data/art/scene.json).
#include "Compose.h"

namespace art {

int composeScene(Context&) { return 0; }

}  // namespace art
