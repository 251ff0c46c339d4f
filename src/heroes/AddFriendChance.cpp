/*
 * Rolls for a clone of the unit, halves its values, places it and returns it, or returns null if
 * none was made. The unit's alpha marks its generation: a clone starts 0.3 below its source, and
 * alpha sets both the chance and whether a copy is allowed.
 */
#include "heroes/AddFriendChance.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "heroes/Hero.h"
#include "heroes/PasivSpells.h"

namespace PasivSpells {

GameUnitPtr AddFriendChance::execute() const {
    if (!alive(unit) || !unit->mcGuyContainer || !GameEngine::active()) return nullptr;
    const double alpha = unit->mcGuyContainer->alpha;
    // At alpha 0.9 or more, level 3 gives 5 * 3 + 5 = 20; a fainter unit gets a flat 10.
    const double chance = alpha < 0.9 ? 10 : 5.0 * level + 5;
    if (!roll(chance)) return nullptr;
    const int l40 = Hero::getMagicData(MagicId::MIRROR_IMAGE).power;
    // From alpha 1 the first clone has 0.7 and needs a power of at least 4 to be copied; its own
    // clone has 0.4 and is refused at any power.
    if (alpha < 0.6 || (l40 < 4 && alpha < 0.9)) return nullptr;
    GameUnitPtr c = unit->createSomeFriends(unit->type, 450, false, "manEffects/hero8/HideBladeMasterEffect");
    if (!c) return nullptr;
    for (auto* arr : {&c->demageArray, &c->randomDemageArray}) {
        const auto& src = arr == &c->demageArray ? unit->demageArray : unit->randomDemageArray;
        for (size_t i = 0; i < 2 && i < arr->size() && i < src.size(); ++i) (*arr)[i] = std::floor(src[i] / 2);
    }
    c->maxHp = std::floor(unit->maxHp / 2);
    c->hp = std::floor(unit->hp / 2);
    c->haveDemage(0, 0);
    if (c->mcGuyContainer) c->mcGuyContainer->alpha = alpha - 0.3;
    GameEngine::Rng& r = GameEngine::current().rng;
    const double bx = hasPoint ? px : unit->x, by = hasPoint ? py : unit->y;
    const double tx = bx + r.range(-50, 50), ty = by + r.range(-50, 50);
    c->x = tx;
    c->y = ty;
    GameEngine::unitMoved(*c);
    c->moveTo(tx, ty, true, true);
    MedalManager::addOne(MedalId::HALL_OF_MIRRORS);
    return c;
}

}  // namespace PasivSpells
