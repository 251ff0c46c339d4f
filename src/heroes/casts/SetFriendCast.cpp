/*
 * Takes an enemy off the field and makes a new unit of its type through the hero's body, in three
 * stages: the hand appears, the enemy goes at step 13, the ally comes at step 28. The hero is
 * checked again at each stage, and a failed check calls end() and drops the rest.
 */
#include "heroes/casts/SetFriendCast.h"

#include <algorithm>

#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/UnitTypeIds.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

SetFriendCast::SetFriendCast(const GameUnitPtr& enemy, const std::shared_ptr<Hero>& hero, int power, EndFn end)
    : enemy_(enemy), hero_(hero), power_(power) {
    onEnd = std::move(end);
}

// Null covers both a hero that no longer exists and a dead one.
GameUnitPtr SetFriendCast::heroBody() const {
    auto h = hero_.lock();
    return h && h->isAlive() ? h->man : nullptr;
}

void SetFriendCast::execute() {
    GameUnitPtr e = enemy_.lock();
    if (!heroBody() || !alive(e) || isImba(e->type)) return end();
    fx(e->x, e->y + 5, "manEffects/hero5/HandGetUnitEffect", units());
    after(13, [this] {
        GameUnitPtr en = enemy_.lock();
        if (!heroBody() || !alive(en)) return end();
        // Copied before the enemy is deleted, as the last stage has only these to build from.
        hp_ = en->hp;
        type_ = en->type;
        en->deleteIt();
        after(15, [this] {
            GameUnitPtr body = heroBody();
            if (!body) return end();
            GameUnitPtr c = body->createSomeFriends(type_, 900 * power_, false);
            if (c) {
                // An enemy taken at 40 health returns with 120, and its maximum is tripled to
                // match.
                c->hp = std::max(1.0, hp_) * 3;
                c->maxHp *= 3;
                // Doubles slots 1 and 2 of both arrays, leaving slot 0 alone and stopping early in
                // a shorter array.
                for (auto* arr : {&c->demageArray, &c->randomDemageArray})
                    for (size_t i = 1; i <= 2 && i < arr->size(); ++i) (*arr)[i] *= 2;
                c->haveDemage(0, 0);
                fx(c->x, c->y, "manEffects/hero5/HandSetUnitEffect", units());
                if (c->type == UnitType::STONE_TORTOISE) MedalManager::addOne(MedalId::UNLIKELY_ALLY);
                // A flying unit dies as soon as it is set down.
                if (c->isFlying) c->death(0);
            }
            end();
        });
    });
}
