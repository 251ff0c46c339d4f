/*
 * Writes each message to the platform log with "debug: " in front.
 */
#include "core/Debuger.h"

#include "platform/Runtime.h"

namespace Debuger {
void showText(const std::string& text) { plat::log("debug: " + text); }
}  // namespace Debuger
