// One libFuzzer binary per target; TV_FUZZ_ENTRY names its entry point.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::TV_FUZZ_ENTRY(data, size); }
