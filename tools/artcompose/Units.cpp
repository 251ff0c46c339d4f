// The unit sheets, composed from the package's unit pictures (tables:
// data/art/units.json).
#include "Compose.h"

namespace art {

int composeUnits(Context&) { return 0; }

}  // namespace art
