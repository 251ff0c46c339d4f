// Small helpers the unit's source files share (not part of its face).
#pragma once

#include <cmath>
#include <vector>

#include "battle/GameEngine.h"
#include "combat/GameUnit.h"
#include "combat/UnitTypes.h"
#include "core/GameData.h"

namespace unit_detail {

constexpr double S = GameData::SCALE_CONST;

// Entry k (1-based, as the records number them) of a list, 0 when absent.
template <class T>
inline T col(const std::vector<T>& v, int k) {
    return k >= 1 && static_cast<size_t>(k) <= v.size() ? v[static_cast<size_t>(k - 1)] : T{};
}
template <class T>
inline void setCol(std::vector<T>& v, int k, T value) {
    if (k >= 1 && static_cast<size_t>(k) <= v.size()) v[static_cast<size_t>(k - 1)] = value;
}

inline GameEngine::Rng& rng() { return GameEngine::current().rng; }
inline double dist2(double x1, double y1, double x2, double y2) { return GameEngine::dist2(x1, y1, x2, y2); }
// GameEngine::dist2's formula, inlined for the walks over every unit.
inline double combatDist2(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = 1.33 * (y1 - y2);
    return dx * dx + dy * dy;
}
inline int skill(int num) {
    auto& g = GameData::get();
    return num >= 1 && static_cast<size_t>(num) <= g.SkillsBooleanArray.size() ? g.SkillsBooleanArray[num - 1] : 0;
}
inline int shopItem(int id) {
    auto& g = GameData::get();
    return id >= 1 && static_cast<size_t>(id) <= g.shopArray.size() ? g.shopArray[id - 1] : 0;
}
inline int magicPower(int magicType) {
    return GameUnit::hooks.magicPower ? GameUnit::hooks.magicPower(magicType) : 0;
}
inline bool alive(const GameUnitPtr& u) { return u && !u->isDead && !u->isCanDelete; }
// The battle layers; null outside a battle (the effects service then uses
// its default parent).
inline plat::GroupPtr unitsLayer() { return GameEngine::current().mcUnitsContainer; }
inline plat::GroupPtr effectsLayer() { return GameEngine::current().mcEffectsContainer; }
inline plat::GroupPtr backLayer() { return GameEngine::current().mcBackContainer; }
inline bool paused() { return GameEngine::current().isPause; }

}  // namespace unit_detail
