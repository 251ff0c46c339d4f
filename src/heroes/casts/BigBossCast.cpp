/*
 * Maps a boss's type to its special attack and starts it at once; types without one do nothing.
 * BigBossCast goes a step further and draws one of three attacks by chance, two of which grow as
 * its health falls.
 */
#include "heroes/casts/BigBossCast.h"

#include <algorithm>
#include <cmath>

#include "core/UnitTypeIds.h"
#include "heroes/casts/CastKit.h"
#include "heroes/casts/CreateEnemysCast.h"
#include "heroes/casts/HeelRoundCast.h"
#include "heroes/casts/InfernoBossCast.h"
#include "heroes/casts/PricklyCast.h"

using namespace CastKit;

void bossCast(const GameUnitPtr& boss) {
    if (!alive(boss)) return;
    CastPtr c;
    if (boss->type == UnitType::THE_MIREWIGHT) c = std::make_shared<BigBossCast>(boss);
    else if (boss->type == UnitType::SPINEBACK) c = std::make_shared<PricklyCast>(boss);
    else if (boss->type == UnitType::MUSCLE_BRUTE)
        c = std::make_shared<InfernoBossCast>(boss, static_cast<int>(boss->randomDemageArray.empty() ? 3 : boss->randomDemageArray[0]));
    if (c) c->execute();
}

BigBossCast::BigBossCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) { onEnd = std::move(end); }

void BigBossCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    // Full health gives 1, half health 3 and anything under a third 4. The floor of 1.0 on maxHp
    // keeps the division from meeting zero.
    const int p = 4 - static_cast<int>(std::floor(3 * b->hp / std::max(1.0, b->maxHp)));
    choice_ = rnd(1, 3);
    CastPtr c;
    if (choice_ == 1) {
        std::vector<int> types;
        // The call brings two bosses at full health and five when nearly dead.
        for (int i = 0; i < p + 1; ++i) types.push_back(rnd(UnitType::SPINEBACK, UnitType::MUSCLE_BRUTE));
        c = std::make_shared<CreateEnemysCast>(types);
    } else if (choice_ == 2) {
        c = std::make_shared<HeelRoundCast>(b);
    } else {
        // Health above the maximum could bring p down to 0, so at least one fire is asked for.
        c = std::make_shared<InfernoBossCast>(b, std::max(1, p));
    }
    c->execute();
    b->saySomeText();
}
