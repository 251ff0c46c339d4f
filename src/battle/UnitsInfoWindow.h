// The panel at the top of the battle screen that describes one unit: the
// one the player tapped or the selected hero. It shows name, kind, armour,
// life, the damage of both attacks, and an enemy's bounty and the lives it
// costs, or a hero's mana. It follows its unit every unpaused frame and
// hides when the unit dies. The unit is held by a weak handle, so a unit
// that leaves the battle never keeps the panel pointing at freed state.
#pragma once

#include <memory>
#include <string>

#include "combat/GameUnit.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"

class UnitsInfoWindow {
public:
    explicit UnitsInfoWindow(const plat::GroupPtr& parent);
    void setMan(const GameUnitPtr& unit);
    void hide();
    void update();
    void updateFields(const GameUnitPtr& unit);
    void remove();
    GameUnitPtr unit() const { return unit_.lock(); }
    bool shown() const { return group_ && group_->isVisible; }

    // The fields as shown (tests, screenshots).
    struct Fields {
        std::string name, armor, life, attack1, attack2, bounty, lives, mana;
        int kindFrame = 1, attackFrame = 1, manaFrame = 1;
    };
    Fields fields() const;

private:
    plat::GroupPtr group_;
    std::shared_ptr<plat::Image> back_;
    EffectSpritePtr kindIcon_, attackIcon_, manaIcon_;
    std::shared_ptr<plat::Text> armor_, life_, attack1_, attack2_, bounty_, lives_, mana_, name_;
    GameUnitWeak unit_;
};
