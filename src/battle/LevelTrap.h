// A trap on the battlefield: it watches for units of other teams, acts on
// them in a fixed cycle (lead, action, reload) and may expire. The healing
// grounds, healing artefacts and the worm come from the level scripts; the
// mine, healing ward and necro totem from hero magics; the ice-ball rain
// from the rain ability of some units. Its sprites live in the battle's
// world layers, so they advance once per game step like the units: a mine
// blows on the same game step at any display speed.
#pragma once

#include <memory>
#include <string>

#include "battle/TrapEntry.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"

class LevelTrap : public TrapEntry, public std::enable_shared_from_this<LevelTrap> {
public:
    // Kind numbers as getType answers them. The necro totem keeps the number
    // the battle's death hook looks for.
    enum Kind : int {
        TRAP_TYPE_MINE = 1,
        TRAP_TYPE_WORM = 2,
        TRAP_TYPE_NIKRO = 3,
        TRAP_TYPE_HEEL = 4,
        TRAP_TYPE_ICE_BALLS = 5,
        TRAP_TYPE_HEEL_WARP = 6,
        TRAP_TYPE_HEEL_ARTEFACT = 7,
    };
    static constexpr int kIceProjectileKind = 5;
    static const char* sheetOf(int kind);
    static bool isNonAnimated(int kind);
    static inline const std::string ANIM_WAIT = "Stay", ANIM_ATTACK = "Attack", ANIM_RELOADING = "Reloading";
    static inline const std::string TRAP_TYPE_EMPTY = "casts/EmptyEffect";

    // `new`: builds and runs init. A null layer means the effects layer.
    static std::shared_ptr<LevelTrap> create(int kind, plat::GroupPtr layer, double x, double y, int facing = 1,
                                             int team = 1, double power = 1);

    bool doSome() override;
    int getType() const override { return kind_; }
    double getPowerValue() const { return power_; }
    int getPower() const override { return static_cast<int>(power_); }
    UnitPoint getPoint() const override { return {x_, y_}; }
    void clearIt() override;

    bool isEnemyInRange() const;
    void doAttack();
    void doMoveTo(double tx, double ty, double speed);
    void loadAnimation(const std::string& state);
    void unLoadAnimation();

    // Fixed by kind.
    int lead = 1;
    double radius = 50;
    int reload = 90;
    double life = 0;  // 0: unlimited

    // State (tests read it).
    int age = 1;
    bool acting = false;
    int actCounter = 0;
    bool finished = false;
    std::string state;
    EffectSpritePtr sprite, baseSprite;
    UnitPoint goal;
    int facing = 1;

private:
    void init();
    UnitPoint trapPoint() const { return {x_ + dx_ * facing, y_ + dy_}; }
    int kind_ = 0;
    plat::GroupPtr layer_;
    double x_ = 0, y_ = 0;
    int team_ = 1;
    double power_ = 1;
    double dx_ = 0, dy_ = 0;
    int spriteListener_ = 0;
};
using LevelTrapPtr = std::shared_ptr<LevelTrap>;

namespace GameEngine {
// Makes a trap and appends it to the battle's trap list.
LevelTrapPtr createLevelTrap(int kind, const plat::GroupPtr& layer, double x, double y, int facing = 1, int team = 1,
                             double power = 1);
}  // namespace GameEngine
