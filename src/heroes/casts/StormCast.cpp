/*
 * Spreads clouds over the aimed spot and sets a strike under each at a random moment. A strike
 * looks for units only when it falls, and hits one of those near its own spot.
 */
#include "heroes/casts/StormCast.h"

#include "heroes/casts/CastEngine.h"
#include "heroes/casts/CastKit.h"

using namespace CastKit;

StormCast::StormCast(double x, double y, int power, int team, EndFn end)
    : x_(x), y_(y), power_(power), team_(team), n_(30 * power + 10) {
    onEnd = std::move(end);
}

void StormCast::execute() {
    EffectsEngine::createLiteEffects(x_, y_ - 150, "casts/ElectricEffect", effects(), n_ / 2, 40, "", 60, 20);
    // Power 1 makes n_ 40, hence 160 clouds, the last at step 795.
    for (int k = 1; k <= 4 * n_; ++k) {
        const double ox = x_ + rnd(-60, 60), oy = y_ + rnd(-20, 20);
        EffectsEngine::tCreateBitmapEffect(ox, oy - 150, "zerg/Cloud", {}, {}, {}, effects(), 5 * (k - 1));
        EffectsEngine::tCreateBitmapEffect(ox, oy, "zerg/CloudShadow", {}, {}, {}, back(), 5 * (k - 1));
        // At that power the strikes fall between steps 16 and 815.
        after(15 + rnd(1, 20 * n_), [this, k, ox, oy] { stormHit(k, ox, oy); });
    }
}

void StormCast::stormHit(int k, double x, double y) {
    auto found = CastEngine::getUnits(x, y, 65 * S, team_);
    // A strike with nobody in reach is lost; otherwise one unit is drawn at random and takes 50.
    if (!found.empty()) {
        GameUnitPtr u = found[static_cast<size_t>(rnd(0, static_cast<int>(found.size()) - 1))];
        CastEngine::setEffectsElectric(u->x, y - 150, u->x, u->y);
        u->haveDemage(50, GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
    }
    if (k == n_) end();
}
