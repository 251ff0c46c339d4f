// The result panels the battle opens (win, lose, survival, pause) live with
// the menus, above the battle; the app installs them here. Each panel is
// shown in the layer it is given, removes itself and then answers once with
// one word: "next", "restart", "quit", "shop" or "resume".
#pragma once

#include <functional>
#include <string>

#include "platform/Display.h"

namespace PanelHooks {

using Answer = std::function<void(const std::string& word)>;

struct Panels {
    std::function<void(const plat::GroupPtr& layer, int livesTotal, int livesLeft, const Answer&)> win;
    std::function<void(const plat::GroupPtr& layer, const Answer&)> lose;
    std::function<void(const plat::GroupPtr& layer, const Answer&)> survival;
    std::function<void(const plat::GroupPtr& layer, const Answer&)> pause;
};

void install(Panels panels);
const Panels& installed();

}  // namespace PanelHooks
