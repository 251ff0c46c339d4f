/*
 * Runs the boss attacks: bossCast picks one by unit type, and BigBossCast picks again at random
 * among portals, life drain and fire. The longer attacks do their work in timers set with after(),
 * often one timer inside another. Bosses and victims are held weakly across those waits and locked
 * again when a timer fires, so one that has died is passed over. InfernoBossCast marks places
 * first and hands each to an InfernoCast when its wait is over.
 */
#include "heroes/casts/BossCasts.h"

#include <algorithm>
#include <cmath>

#include "battle/Commands.h"
#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "battle/Way.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "heroes/casts/AreaCasts.h"

using namespace CastKit;

namespace {
constexpr double S = GameData::SCALE_CONST;
}

// A dead boss or an unlisted type starts nothing. Type 136 takes its number of fires from the
// first entry of randomDemageArray, or 3 when that is empty.
void bossCast(const GameUnitPtr& boss) {
    if (!alive(boss)) return;
    CastPtr c;
    if (boss->type == 133) c = std::make_shared<BigBossCast>(boss);
    else if (boss->type == 134) c = std::make_shared<PricklyCast>(boss);
    else if (boss->type == 136)
        c = std::make_shared<InfernoBossCast>(boss, static_cast<int>(boss->randomDemageArray.empty() ? 3 : boss->randomDemageArray[0]));
    if (c) c->execute();
}

BigBossCast::BigBossCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) { onEnd = std::move(end); }

void BigBossCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    // Rises as health falls: 1 at full health, 3 at half, 4 below a third. It sets how many bosses
    // are summoned or fires are called; the life drain ignores it.
    const int p = 4 - static_cast<int>(std::floor(3 * b->hp / std::max(1.0, b->maxHp)));
    choice_ = rnd(1, 3);
    CastPtr c;
    if (choice_ == 1) {
        std::vector<int> types;
        // Makes p + 1 summons, so between two and five for health from full down to nothing.
        for (int i = 0; i < p + 1; ++i) types.push_back(rnd(134, 136));
        c = std::make_shared<CreateEnemysCast>(types);
    } else if (choice_ == 2) {
        c = std::make_shared<HeelRoundCast>(b);
    } else {
        c = std::make_shared<InfernoBossCast>(b, std::max(1, p));
    }
    c->execute();
    b->saySomeText();
}

CreateEnemysCast::CreateEnemysCast(std::vector<int> types, EndFn end)
    : types_(std::move(types)), n_(static_cast<int>(types_.size())) {
    onEnd = std::move(end);
}

void CreateEnemysCast::execute() {
    // Shuffles in place from the back, so the order of arrival differs from the order the caller
    // gave.
    for (size_t i = types_.size(); i > 1; --i)
        std::swap(types_[i - 1], types_[static_cast<size_t>(rnd(0, static_cast<int>(i) - 1))]);
    const int level = GameEngine::current().level;
    const int lines = Way::getLinesCount(level);
    if (lines <= 0 || types_.empty()) return;
    auto list = types_;
    while (!list.empty()) {
        const int line = rnd(1, lines);
        const UnitPath& way = Way::getWay(level, line);
        const int m = static_cast<int>(way.size());
        // A line with no points has nowhere to open a portal, so this summon is dropped; erasing
        // it also keeps the loop from running for ever.
        if (m == 0) {
            list.erase(list.begin());
            continue;
        }
        const int third = std::max(1, m / 3);
        // Picks a 1-based point in about the middle third of the way. With 30 points, third is 10
        // and the index falls in 11 to 20; with 2 points it is 1. The clamp keeps it on the way.
        const int index = std::clamp(m / 3 + rnd(1, third), 1, m);
        const int type = list.front();
        list.erase(list.begin());
        // Counts what is left after this one, so the first drawn waits longest: three summons open
        // at 40, 20 and 0 steps.
        const int k = static_cast<int>(list.size());
        const UnitPoint rp{static_cast<double>(rnd(-50, 50)), static_cast<double>(rnd(-50, 50))};
        after(20 * k, [this, line, index, type, k, rp, level] {
            const UnitPath& w = Way::getWay(level, line);
            if (w.empty()) return;
            // The index is 1-based, hence the minus one, and is held to the way's length as it is
            // when the timer fires.
            const UnitPoint p = w[static_cast<size_t>(std::min<int>(index, static_cast<int>(w.size())) - 1)];
            fx(p.x * S + rp.x, p.y * S + rp.y - 20, "manEffects/hero3/EnimalHide", back());
            SoundManager::playSound("sndPortal");
            after(6, [this, line, index, type, k, rp, level] {
                UnitPath road;
                // The way is stored unscaled, so a scaled copy is made for the new unit. It keeps
                // the same number of points, so index still names the portal's point.
                for (const UnitPoint& q : Way::getWay(level, line)) road.push_back({q.x * S, q.y * S});
                GameEngine::createMan(road, type, index, TEAM_ENEMY, true, rp);
                if (k == n_ - 1) end();
            });
        });
    }
}

HeelRoundCast::HeelRoundCast(const GameUnitPtr& boss, EndFn end) : boss_(boss) { onEnd = std::move(end); }

void HeelRoundCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    std::vector<GameUnitPtr> list;
    // The search can return the boss itself, which must not drain its own life.
    for (const GameUnitPtr& u : CastEngine::getUnits(b->x, b->y, 250 * S, TEAM_NOBODY))
        if (u != b) list.push_back(u);
    fx(b->hartPoint.x, b->hartPoint.y - b->radius, "manEffects/hero4/CenterGlowEffect", b->mcGuyContainer);
    fx(b->x, b->y, "manEffects/hero4/GroundDustEffect", back());
    const int n = static_cast<int>(list.size());
    if (n == 0) return end();
    for (int k = 1; k <= n; ++k) {
        GameUnitWeak w = list[static_cast<size_t>(k - 1)];
        // Half the victim's health at the moment of the cast, used for the hit, the blast and the
        // healing alike. A unit with 80 health is hit for 40, and the boss later gains 20, even if
        // the unit has died by then.
        const double share = list[static_cast<size_t>(k - 1)]->hp * 0.5;
        after(5 * k, [this, w, k, n, share] {
            if (GameUnitPtr u = w.lock(); alive(u)) {
                fx(u->x, u->y, "manEffects/hero3/DeathDust", back());
                fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero4/LifeOutEffectFire", u->mcGuyContainer);
                u->haveDemage(share, 0);
            }
            // Starts from the victim's own hit, so unit k feeds the boss at step 30 + 10 * k:
            // three victims are hit at 5, 10 and 15 and pay out at 40, 50 and 60. The last payout
            // ends the cast even if the boss is dead.
            after(30 + 5 * k, [this, k, n, share] {
                if (GameUnitPtr bb = boss_.lock(); alive(bb)) {
                    fx(bb->x, bb->y, "manEffects/hero3/DeathDust", back());
                    // The radius is given once scaled and the blast scales it
                    // again, as the boss has always struck.
                    CastEngine::bigBum(bb->x, bb->y, 50 * S, share, GameUnit::ARMOR_MAGIC, true, bb->team);
                    bb->addHp(share * 0.5);
                }
                if (k == n) end();
            });
        });
    }
}

InfernoBossCast::InfernoBossCast(const GameUnitPtr& boss, int count, EndFn end)
    : boss_(boss), count_(std::max(1, count)) {
    onEnd = std::move(end);
}

void InfernoBossCast::execute() {
    GameUnitPtr b = boss_.lock();
    if (!alive(b)) return;
    auto list = CastEngine::getUnits(b->x, b->y, 800 * S, b->team);
    // Cut to the number found, since each pick below removes one unit from the list and an empty
    // list cannot be drawn from.
    count_ = std::min<int>(count_, static_cast<int>(list.size()));
    const int team = b->team;
    for (int r = 0; r < count_; ++r) {
        const size_t pick = static_cast<size_t>(rnd(0, static_cast<int>(list.size()) - 1));
        const GameUnitPtr u = list[pick];
        list.erase(list.begin() + static_cast<long>(pick));
        // The place is kept, not the unit, so the fire falls where the victim stood 180 steps
        // earlier and one that walks on can escape it.
        const double x = u->x, y = u->y;
        fx(x, y, "manEffects/castEffects/Attack3_1_67Effect", effects());
        SoundManager::playSound("sndNoMagic");
        EffectsEngine::createLiteEffects(x, y, "casts/AlertAnimation", back(), 9, 20);
        after(180, [this, x, y, team] {
            std::make_shared<InfernoCast>(x, y, team)->execute();
            // The fires share one delay, so they are counted as they fall and the last of them
            // ends the cast.
            if (++fired_ >= count_) end();
        });
    }
}

InfernoCast::InfernoCast(double x, double y, int team, double demage, EndFn end)
    : x_(x), y_(y), demage_(demage), team_(team) {
    onEnd = std::move(end);
}

// Does its work in one call and ends at once, so onEnd does not wait for a timer.
void InfernoCast::execute() {
    CastEngine::setFire(x_, y_, 60, demage_, true, team_);
    fx(x_, y_, "manEffects/hero3/DeathDust", back());
    Commands::CreateScaleRoundEmiter(x_, y_, "manEffects/hero3/BeastFireEffect", 80, 8, units(), false, false, 4, 2,
                                     0.1, false)
        .execute();
    end();
}
