// The on-screen debug log is switched off: players never see diagnostics.
// Lines still reach the platform log, where maintainers look.
#pragma once

#include <string>

namespace Debuger {
void showText(const std::string& text);
}
