// The interface domain of the composer (tables: data/art/interface.json).
#include "Compose.h"

namespace art {

int composeInterface(Context&) { return 0; }

}  // namespace art
