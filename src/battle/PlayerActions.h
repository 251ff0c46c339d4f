// The player's actions in a battle, as commands with a check and an apply.
// Each action is a small value built with its arguments. query() tells
// whether it may be done now and what it would take, changing nothing;
// execute() runs query() and, unless refused, does it. Both answer a
// Result: an error that says why the action was refused (empty when it is
// allowed or done) and its cost: the money a post's action takes (a sale
// gives money back, a negative cost) or the mana of a magic.
//
// The tower menu, the top bar, the wave icons, the hero orders and the magic
// icons act through these; they keep their own looks and sounds (hints,
// zooms, button swaps, clicks, the refusal cross) around the call. The
// reference player, the soak run and the tests use them directly.
#pragma once

#include <string>

#include "combat/Tower.h"

namespace PlayerActions {

struct Result {
    std::string error;  // why it was refused; empty: allowed, or done
    int cost = 0;       // money of a post's action (negative: paid back), mana of a magic
    bool ok() const { return error.empty(); }
};

// Why an action is refused. A magic's aim and placing refusals are the words
// its hero says when a tap is refused, so a query gives the reason the
// player hears.
namespace Refusal {
inline constexpr const char* kNoBattle = "no battle is running";
inline constexpr const char* kOver = "the battle is over";
inline constexpr const char* kPaused = "the battle is paused";
inline constexpr const char* kNoPost = "there is no such post";
inline constexpr const char* kNotOffered = "the post does not take that defender";
inline constexpr const char* kPostFull = "the post is full";
inline constexpr const char* kSlotTaken = "that slot is taken";
inline constexpr const char* kSlotOrder = "the slots fill in order";
inline constexpr const char* kLocked = "that defender is locked on this level";
inline constexpr const char* kNoGold = "not enough gold";
inline constexpr const char* kNoGrades = "the post offers no upgrades";
inline constexpr const char* kNotFull = "upgrades wait until every slot is taken";
inline constexpr const char* kEmptySlot = "no defender in that slot";
inline constexpr const char* kNotAGrade = "not a next grade of that defender";
inline constexpr const char* kNothingToSell = "the post has no defender to sell";
inline constexpr const char* kNoDefenders = "the post has no defender to move";
inline constexpr const char* kOutOfReach = "out of the post's reach";
inline constexpr const char* kNoHero = "there is no such hero";
inline constexpr const char* kHeroDead = "the hero is dead";
inline constexpr const char* kOffField = "out of the field";
inline constexpr const char* kWaveOut = "a wave is on its way";
inline constexpr const char* kNoWaveLeft = "no wave is left to call";
inline constexpr const char* kNoSuchMagic = "no hero here has that magic";
inline constexpr const char* kFrozen = "the hero is frozen";
inline constexpr const char* kNoMana = "not enough mana";
inline constexpr const char* kRecharging = "the magic is recharging";
inline constexpr const char* kUnseen = "the unit there can't be seen";
inline constexpr const char* kChooseUnit = "Select a Unit!";
inline constexpr const char* kChooseEnemy = "Choose an enemy unit";
inline constexpr const char* kChooseFriend = "Select a friendly unit!";
inline constexpr const char* kNoBosses = "Cant be used against bosses";
inline constexpr const char* kOffRoad = "Too far from the road";
inline constexpr const char* kMinesFull = "I can't place more then 6";
inline constexpr const char* kBadSpeed = "the speed is 1 or 3";
inline constexpr const char* kAlreadyPaused = "the battle is already paused";
inline constexpr const char* kNotPaused = "the battle is not paused";
inline constexpr const char* kHelpPage = "a help page is open";
}  // namespace Refusal

// A defender of unitType into a post's next free slot (slots fill 1, 2, 3).
struct Hire {
    TowerPtr tower;
    int slot = 1;
    int unitType = 0;
    Result query() const;
    Result execute() const;
};

// The defender of a full post's slot replaced by one of its next grades.
struct Upgrade {
    TowerPtr tower;
    int slot = 1;
    int toType = 0;
    Result query() const;
    Result execute() const;
};

// Every defender of a post sold for its share of what the post cost.
struct Sell {
    TowerPtr tower;
    Result query() const;
    Result execute() const;
};

// A post's move order at (x, y) in battle px: its defenders go at the enemy
// there that they can fight, else to the rally point in the post's reach.
struct Rally {
    TowerPtr tower;
    double x = 0, y = 0;
    Result query() const;
    Result execute() const;
};

// A hero's order at (x, y) in battle px (hero 1 the first made, 2 the
// second): it attacks the enemy there that it can fight, else walks there
// and holds the place.
struct OrderHero {
    int hero = 1;
    double x = 0, y = 0;
    Result query() const;
    Result execute() const;
};

// The next wave now; an early call pays its bonus.
struct CallWave {
    Result query() const;
    Result execute() const;
};

// The magic magicType of the hero that has it, aimed at (x, y) in battle px
// (an instant magic ignores the point).
struct CastMagic {
    int magicType = 0;
    double x = 0, y = 0;
    Result query() const;
    Result execute() const;
};

// Normal (1) or fast (3) speed.
struct SetSpeed {
    int speedConst = 1;
    Result query() const;
    Result execute() const;
};

// Pausing opens the pause panel, as the top bar's button does; resuming is
// the pause panel's answer (the panel takes itself down first).
struct SetPause {
    bool paused = true;
    Result query() const;
    Result execute() const;
};

}  // namespace PlayerActions
