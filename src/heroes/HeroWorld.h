// What the heroes need of parts of the game that other subsystems build and
// that no shared face offers yet: the level traps the magics lay, the first-use
// hints, the item shop over the battle. Their owners fill these in; an empty
// entry reads as "not there" and the magic or hint does nothing.
#pragma once

#include <functional>
#include <string>

#include "battle/LevelTrap.h"
#include "battle/TrapEntry.h"
#include "platform/Display.h"

namespace HeroWorld {

// Trap kinds the hero magics make: the traps' own numbers.
inline constexpr int TRAP_TYPE_MINE = LevelTrap::TRAP_TYPE_MINE, TRAP_TYPE_HEEL_WARP = LevelTrap::TRAP_TYPE_HEEL_WARP,
                     TRAP_TYPE_NIKRO = LevelTrap::TRAP_TYPE_NIKRO;

struct Calls {
    // Makes a trap without laying it: the caller appends it to the battle's list.
    std::function<TrapEntryPtr(int kind, const plat::GroupPtr& layer, double x, double y, int facing, int team,
                               int power)>
        createLevelTrap;
    std::function<void(int id, const plat::ObjectPtr& anchor, const std::string& sheet, const std::string& edge)>
        showSmallHelp;
    std::function<void(int id)> hideSmallHelp;
    std::function<bool(int id)> isSmallHelpShowed;
    // Opens the item shop as an overlay; onReturn runs when it closes.
    std::function<void(std::function<void()> onReturn)> openShop;
};

Calls& calls();
void install(Calls c);

}  // namespace HeroWorld
