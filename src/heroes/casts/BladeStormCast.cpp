/*
 * Strikes a randomly picked enemy at each blow, then shows the hero again and ends the cast on the
 * last one; power 2 makes 40 blows over 200 steps.
 */
#include "heroes/casts/BladeStormCast.h"

#include "core/SoundManager.h"
#include "heroes/Hero.h"
#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

BladeStormCast::BladeStormCast(const std::shared_ptr<Hero>& hero, int power, EndFn end)
    : BladeFlurryCast(hero, 20 * power, 5, std::move(end)) {}

void BladeStormCast::blow(int k) {
    // Searched afresh for each blow, so newcomers can be hit; a blow that finds nobody is spent.
    auto found = CastEngine::getUnits(400 * S, 300 * S, 500 * S, TEAM_PLAYER);
    if (!found.empty()) {
        GameUnitPtr v = found[static_cast<size_t>(rnd(0, static_cast<int>(found.size()) - 1))];
        const UnitPoint h = v->heart();
        fx(h.x, h.y, nextEffect(), units(), {}, rnd(1, 100) > 50 ? -1.0 : 1.0);
        bladeSound();
        v->haveDemage(demage_, 0);
        bladeProcs(v, hidden_.twin);
    }
    // Stands outside the search, so the hero returns even if the field is empty.
    if (k == n_) {
        if (auto hero = hero_.lock()) {
            bringBack(*hero, hidden_, hidden_.x, hidden_.y);
            if (hero->man) fx(hero->man->x, hero->man->y, "manEffects/hero8/HideBladeMasterEffect");
        }
        SoundManager::playSound("sndHero8EndCast");
        end();
    }
}
