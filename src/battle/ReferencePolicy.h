// The reference player of the balance check: one simple, general way to
// play every level, never a script for one. It builds on the tower points
// nearest the roads, fills every useful post before it upgrades, then buys
// the cheapest next grade it can afford, and calls each wave as soon as the
// call is allowed. It acts only as a player can: through the player's
// actions (PlayerActions: hire, upgrade, call a wave, resume), closing a
// help page that paused the battle, and the current hero's portrait, field
// and magic taps: it sends the hero to the enemy nearest an exit, pulls it
// back to a post when its health runs low, and casts its first magic into a
// crowd.
#pragma once

#include <functional>
#include <vector>

#include "combat/Tower.h"

namespace ReferencePolicy {

// The help pages live above this module; they install how a player closes
// the page that paused the battle (answering whether one was closed).
struct Hooks {
    std::function<bool()> closeHelpPage;

    // ---- heroes: a player's taps on the current hero (installed above) ----
    // Tap the hero's portrait, then the field at (x, y) (screen values): an
    // enemy there is attacked, anywhere else the hero walks to.
    std::function<void(double x, double y)> orderHero;
    // Tap the hero's first magic icon and, when it aims, the field at (x, y);
    // answers whether the cast began.
    std::function<bool(double x, double y)> castFirstMagic;
};
Hooks& hooks();

// Defender wanted for a tower's empty slot k (1..3) when its menu offers it.
int preferredHire(int towerType, int slot);

class Policy {
public:
    // Ranks the battle's towers; call after the battle has started.
    void start();
    // One look at the battle: close a help page, call a wave, spend money.
    // Call once per displayed frame, before the frame's steps.
    void act();

    // Towers in the order the policy builds them (tests).
    const std::vector<TowerPtr>& order() const { return order_; }
    int hires() const { return hires_; }
    int upgrades() const { return upgrades_; }

private:
    bool spendOnce();
    bool hire(const TowerPtr& t);
    bool upgrade(const TowerPtr& t, int slot, int toType);
    void openMenu(const TowerPtr& t);
    void useHero();

    std::vector<TowerPtr> order_;
    int hires_ = 0, upgrades_ = 0;
    long long lastSpendStep_ = -1000;
    bool heroRetreating_ = false;
    GameUnitWeak heroTarget_;
};

}  // namespace ReferencePolicy
