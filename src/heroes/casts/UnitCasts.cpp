/*
 * Carries out casts that pass health, gold or a body from one unit to another, or send new units
 * along the roads. Casts with delayed steps hand them to after() and lock their weak pointers
 * again in the callback, since a unit may have died in between. replaceOnRoad is the swap used by
 * the sheep cast, once to turn a unit and once to turn it back. Values needed from a unit are read
 * before it is killed or deleted.
 */
#include "heroes/casts/UnitCasts.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "heroes/casts/CastEngine.h"
#include "battle/LevelData.h"
#include "battle/Way.h"
#include "core/GameData.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "heroes/Hero.h"

using namespace CastKit;

namespace {
constexpr double S = GameData::SCALE_CONST;

void yellowBall(const GameUnitPtr& u) {
    fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero5/YellowBall", u->mcGuyContainer);
}
}  // namespace

// A bot is created anew with the old destination, current point and random point, so that it
// carries on along its way; any other unit is placed at the old x and y. When the old unit is not
// alive or creation fails, the answer is null and the old unit is left unchanged.
GameUnitPtr replaceOnRoad(const GameUnitPtr& old, int type, bool keepFraction) {
    if (!alive(old)) return nullptr;
    GameUnitPtr nu = old->isBot ? GameEngine::createMan(old->pointToGo, type, old->currentPoint, old->team, true,
                                                        old->randomPoint)
                                : GameEngine::createManInPos(old->x, old->y, type, old->team);
    if (!nu) return nullptr;
    if (keepFraction) {
        // A unit with 50 of 200 replaced by one with a maximum of 80 gets 20. The result is at
        // least 1, and the divisor is at least 1 so a zero maximum cannot divide.
        nu->hp = std::max(1.0, std::floor(nu->maxHp * old->hp / std::max(1.0, old->maxHp)));
    } else {
        // The old maximum comes along with the health, so damage taken in the new shape still
        // counts if the unit is swapped back.
        nu->maxHp = old->maxHp;
        nu->hp = old->hp;
    }
    // What the old unit would have paid goes with its replacement, once.
    nu->goldCount = old->goldCount;
    nu->coinsCount = old->coinsCount;
    old->goldCount = 0;
    old->coinsCount = 0;
    nu->haveDemage(0, 0);
    old->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
    return nu;
}

// ---- reinforcements ----------------------------------------------------------------

HelpMove::HelpMove(int power, EndFn end) : power_(power) { onEnd = std::move(end); }

void HelpMove::execute() {
    GameEngine::Battle& b = GameEngine::current();
    const int l11 = Hero::getMagicData(11).power;
    // Power 3 of spell 11 gives type 73; without the spell the type is 71, the same as at power 1.
    const int animal = l11 > 0 ? 70 + l11 : 71;
    // Held to the last wave, whose roads then go on deciding where help is sent.
    const int w = std::min(b.currentWave, b.waveCount);
    const WaveTable* table = GameInfo::LevelEnemys(b.level);
    const auto roads = Way::getWayPointsArray();
    for (size_t i = 0; i < roads.size(); ++i) {
        // Waves count from 1 and the table from 0. Before the first wave, or without a table
        // entry, no road gets a squad.
        if (!table || w < 1 || static_cast<size_t>(w) > table->size()) break;
        const Wave& wave = (*table)[static_cast<size_t>(w - 1)];
        // Help goes only to roads where the first group of the current wave has both a type and a
        // count.
        if (i >= wave.size() || wave[i].empty() || wave[i].front().type == 0 || wave[i].front().count == 0) continue;
        if (roads[i].empty()) continue;
        const UnitPoint end = roads[i].back();
        std::vector<int> squad = {animal};
        // Integer division: power 1 adds one unit of type 132, powers 2 and 3 add two.
        for (int k = 0; k < 1 + power_ / 2; ++k) squad.push_back(132);
        // The whole squad starts at the last point of the road, scaled by S, and goWayPoints takes
        // the road number counted from 1.
        for (int t : squad)
            if (GameUnitPtr u = GameEngine::createManInPos(end.x * S, end.y * S, t, TEAM_PLAYER))
                u->goWayPoints(static_cast<int>(i) + 1);
    }
    end();
}

// ---- sacrifice ---------------------------------------------------------------------

HeelKillCast::HeelKillCast(const GameUnitPtr& hero, const GameUnitPtr& victim, int power, EndFn end)
    : hero_(hero), victim_(victim), power_(power) {
    onEnd = std::move(end);
}

void HeelKillCast::execute() {
    GameUnitPtr v = victim_.lock();
    if (!alive(v)) return;
    const double hx = v->x + v->hartPoint.x, hy = v->y + v->hartPoint.y;
    fx(hx, hy, "manEffects/hero3/BeastFireEffect", units());
    fx(hx, hy, "manEffects/hero3/HeroSoul", effects());
    // Must be read before death() below. A victim with 120 health at power 2 gives 240 to the
    // healing.
    const double amount = v->hp * power_;
    v->death(0);
    GameUnitPtr h = hero_.lock();
    // Remembered now, so that if the hero object is gone when the callback runs, the healing still
    // lands where he stood.
    const double px = h ? h->x : 0, py = h ? h->y : 0;
    const int team = h ? h->team : TEAM_PLAYER;
    after(16, [this, amount, px, py, team] {
        GameUnitPtr hh = hero_.lock();
        const double x = hh ? hh->x : px, y = hh ? hh->y : py;
        fx(x, y, "manEffects/hero3/HeelCircle", back());
        CastEngine::heelSomeOne(x, y, 100, amount, team, true, true);
        end();
    });
}

// ---- health exchange ------------------------------------------------------------------

LifeExchange::LifeExchange(const std::shared_ptr<Hero>& hero, const GameUnitPtr& unit, int, EndFn end)
    : hero_(hero), unit_(unit) {
    onEnd = std::move(end);
}

// The two swap shares of health, not points. With the unit at 30 of 100 and the hero at 160 of
// 200, the unit goes to 80 at once and the hero to 60 after the delay.
void LifeExchange::execute() {
    auto hero = hero_.lock();
    GameUnitPtr u = unit_.lock();
    if (!hero || !hero->isAlive() || !alive(u)) return;
    GameUnitPtr h = hero->man;
    fx(u->hartPoint.x, u->hartPoint.y, "manEffects/hero4/HartOutEffect", u->mcGuyContainer);
    // Taken before the unit's health is overwritten below, because the hero receives this old
    // share later.
    const double f = u->hp / std::max(1.0, u->maxHp);
    double hp = std::floor(u->maxHp * h->hp / std::max(1.0, h->maxHp));
    // These four types come out with at least half of their maximum, however weak the hero is.
    if (u->type == 79 || u->type == 80 || u->type == 100 || u->type == 114) hp = std::max(hp, std::floor(u->maxHp * 0.5));
    u->hp = hp;
    u->haveDemage(0, 0);
    after(15, [this, f] {
        auto hh = hero_.lock();
        if (hh && hh->isAlive()) {
            GameUnitPtr m = hh->man;
            m->hp = std::max(1.0, std::floor(m->maxHp * f));
            m->haveDemage(0, 0);
            fx(m->x, m->y - 2, "manEffects/hero4/HartEatEffect", units(), {}, static_cast<double>(m->leftOrRight));
        }
        remove();
    });
}

// ---- seizing ----------------------------------------------------------------------------

SetFriendCast::SetFriendCast(const GameUnitPtr& enemy, const std::shared_ptr<Hero>& hero, int power, EndFn end)
    : enemy_(enemy), hero_(hero), power_(power) {
    onEnd = std::move(end);
}

GameUnitPtr SetFriendCast::heroBody() const {
    auto h = hero_.lock();
    return h && h->isAlive() ? h->man : nullptr;
}

void SetFriendCast::execute() {
    GameUnitPtr e = enemy_.lock();
    // The hero and the enemy are both checked here and again after the first delay, so if either
    // dies in between, the enemy is not taken.
    if (!heroBody() || !alive(e) || isImba(e->type)) return end();
    fx(e->x, e->y + 5, "manEffects/hero5/HandGetUnitEffect", units());
    after(13, [this] {
        GameUnitPtr en = enemy_.lock();
        if (!heroBody() || !alive(en)) return end();
        // The enemy is deleted just below, so the friend made in the last step is built from these
        // two fields alone.
        hp_ = en->hp;
        type_ = en->type;
        en->deleteIt();
        after(15, [this] {
            GameUnitPtr body = heroBody();
            if (!body) return end();
            GameUnitPtr c = body->createSomeFriends(type_, 900 * power_, false);
            if (c) {
                // Remaining health and maximum are both tripled: 40 left of 100 becomes 120 of 300
                // when the new body also starts with 100.
                c->hp = std::max(1.0, hp_) * 3;
                c->maxHp *= 3;
                // Only entries 1 and 2 of each damage array are doubled; entry 0 stays as it is,
                // and a shorter array is not overrun.
                for (auto* arr : {&c->demageArray, &c->randomDemageArray})
                    for (size_t i = 1; i <= 2 && i < arr->size(); ++i) (*arr)[i] *= 2;
                c->haveDemage(0, 0);
                fx(c->x, c->y, "manEffects/hero5/HandSetUnitEffect", units());
                if (c->type == 97) MedalManager::addOne(55);
                // Comes after the medal count, so a flying unit of type 97 would still be counted
                // before it dies.
                if (c->isFlying) c->death(0);
            }
            end();
        });
    });
}

// ---- dolls --------------------------------------------------------------------------------

DollFriendsCast::DollFriendsCast(double x, double y, int power, EndFn end) : x_(x), y_(y), power_(power) {
    onEnd = std::move(end);
}

void DollFriendsCast::execute() {
    auto found = CastEngine::getUnits(x_, y_, 75, TEAM_PLAYER, true);
    // Power 2 looks at no more than the first six units found. Heroes and dead units among them
    // are skipped but still use up a place.
    const size_t n = std::min(found.size(), static_cast<size_t>(3 * power_));
    for (size_t i = 0; i < n; ++i) {
        const GameUnitPtr& u = found[i];
        if (u->isHero || !alive(u)) continue;
        GameUnitPtr nu = GameEngine::createManInPos(u->x, u->y, 119, TEAM_PLAYER);
        if (!nu) continue;
        // Keeps the share of health, as replaceOnRoad does with keepFraction: 30 of 60 on a doll
        // with a maximum of 100 gives 50.
        nu->hp = std::max(1.0, std::floor(nu->maxHp * u->hp / std::max(1.0, u->maxHp)));
        nu->goldCount = u->goldCount;
        u->goldCount = 0;
        u->coinsCount = 0;
        nu->haveDemage(0, 0);
        nu->goWayPoints();
        u->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
        yellowBall(nu);
    }
    end();
}

SheepCast::SheepCast(double x, double y, double radius, int power, EndFn end)
    : x_(x), y_(y), radius_(radius), power_(power) {
    onEnd = std::move(end);
}

void SheepCast::execute() {
    std::vector<GameUnitPtr> found;
    for (const GameUnitPtr& u : CastEngine::getUnits(x_, y_, radius_, TEAM_ENEMY, true)) found.push_back(u);
    const int n = static_cast<int>(found.size());
    // With nobody found no timer would be started, so the cast has to end here.
    if (n == 0) return end();
    for (int k = 1; k <= n; ++k) {
        const GameUnitPtr& u = found[static_cast<size_t>(k - 1)];
        MedalManager::addOne(54);
        // Stays empty when the unit is immune to the change or the swap fails; the callback then
        // finds nothing to turn back.
        GameUnitWeak doll;
        int former = u->type;
        if (!isImba(u->type))
            if (GameUnitPtr d = replaceOnRoad(u, 116, false)) {
                yellowBall(d);
                doll = d;
            }
        // At power 2 this is 600 plus 1 to 60, so the dolls turn back at scattered moments. The
        // timer is started even for a unit that was not turned, because the callback of the last
        // index is what ends the cast.
        after((10 + 5 * power_) * 30 + rnd(1, 60), [this, k, n, doll, former] {
            if (GameUnitPtr d = doll.lock(); alive(d))
                if (GameUnitPtr back = replaceOnRoad(d, former, false)) yellowBall(back);
            if (k == n) end();
        });
    }
}

// ---- falling sign ----------------------------------------------------------------------------

SingsFallCast::SingsFallCast(const GameUnitPtr& enemy, int, EndFn end) : enemy_(enemy), v_(rnd(1, 4)) {
    onEnd = std::move(end);
}

void SingsFallCast::execute() {
    if (!alive(enemy_)) return end();
    // One number drawn in the constructor picks the sound, the wish and the falling picture, so
    // the three belong together.
    SoundManager::playSound("sndHero6Cast2_" + std::to_string(v_));
    after(10, [this] {
        GameUnitPtr e = enemy_.lock();
        if (!alive(e)) return end();
        if (!isImba(e->type)) {
            // Holds the unit in place, since the sign is aimed at where it stands now.
            e->speed = 0;
            e->goStay();
            fx(e->x + e->hartPoint.x, e->y + e->hartPoint.y - e->radius, "manEffects/hero6/Wish" + std::to_string(v_),
               units());
            EffectsEngine::tCreateBitmapEffect(e->x, e->y, "manEffects/hero6/SingFall" + std::to_string(v_), {}, {}, {},
                                               projectiles(), 44);
            // The callback holds only this weak pointer and not the cast, because end() below runs
            // long before the 58 are up.
            GameUnitWeak w = e;
            after(58, [w] {
                GameUnitPtr t = w.lock();
                if (!alive(t)) return;
                // Read before death(), as the victim's health becomes the blast: a unit with 80
                // left deals 80 within 30 of its place.
                const double hp = t->hp, x = t->x, y = t->y;
                t->death(0, GameUnit::DEMAGE_SUB_TYPE_EAT);
                CastEngine::bigBum(x, y, 30, hp, 0, true, TEAM_PLAYER);
                CastEngine::setStun(x, y, 30, 150, true, 1, TEAM_PLAYER);
                fx(x, y, "effects/DeathBlood" + std::to_string(rnd(1, 3)), back());
            });
        }
        end();
    });
}
