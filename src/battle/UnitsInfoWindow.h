// The unit information panel, as little as the battle needs of it: it
// shows the tapped unit's name and health, refreshes once per frame, hides,
// and lets go of its unit when the battle ends.
#pragma once

#include <memory>

#include "combat/GameUnit.h"
#include "platform/Display.h"

class UnitsInfoWindow {
public:
    explicit UnitsInfoWindow(const plat::GroupPtr& parent);
    void setMan(const GameUnitPtr& unit);
    void hide();
    void update();
    void remove();
    GameUnitPtr unit() const { return unit_.lock(); }
    bool shown() const { return group_ && group_->isVisible; }

private:
    plat::GroupPtr group_;
    std::shared_ptr<plat::Text> text_;
    GameUnitWeak unit_;
};
