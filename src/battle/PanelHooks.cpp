/*
 * Holds one program-wide set of panel callbacks; installing again replaces all four.
 */
#include "battle/PanelHooks.h"

namespace PanelHooks {

namespace {
Panels& slot() {
    static Panels p;
    return p;
}
}  // namespace

void install(Panels panels) { slot() = std::move(panels); }
const Panels& installed() { return slot(); }

}  // namespace PanelHooks
