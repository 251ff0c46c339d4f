// Area effects, heals, unit queries and the factories. Every walk goes over
// manArray in creation order, up to the entry that was last when it began.
#include <cmath>
#include <deque>
#include <limits>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "combat/FireBall.h"
#include "combat/Rocket.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

namespace GameEngine {

namespace {

constexpr double S = GameData::SCALE_CONST;

// Candidate lists for the searches, one per depth of nesting (an area
// effect's damage may set off another), so no search allocates once warm.
class NearList {
public:
    NearList() {
        if (depth_ == pool_.size()) pool_.emplace_back();
        list_ = &pool_[depth_++];
    }
    ~NearList() { --depth_; }
    NearList(const NearList&) = delete;
    NearList& operator=(const NearList&) = delete;
    std::vector<std::uint32_t>& operator*() { return *list_; }

private:
    static inline std::deque<std::vector<std::uint32_t>> pool_;
    static inline size_t depth_ = 0;
    std::vector<std::uint32_t>* list_;
};

// Calls fn for every unit of another team than `team` within the scaled
// radius of (x, y), measured to the unit's position; fn answers whether to
// go on. Answers whether any unit was reached. fn may move units or add
// some: once the grid changes under the walk, the rest of it goes over
// manArray itself, as the candidates may no longer hold.
template <class Fn>
bool eachInReach(double x, double y, double radius, int team, Fn fn) {
    Battle& b = current();
    const double r2 = (radius * S) * (radius * S);
    const size_t n = b.manArray.size();
    bool any = false;
    NearList near;
    unitsNear(x, y, radius * S, *near);
    const std::uint64_t version = unitGridVersion();
    auto visit = [&](size_t i) {
        GameUnitPtr u = b.manArray[i];
        if (!u || u->team == team || dist2(x, y, u->x, u->y) >= r2) return true;
        any = true;
        return fn(u);
    };
    size_t next = 0;  // the first index not yet walked
    for (const std::uint32_t i : *near) {
        if (unitGridVersion() != version) break;
        if (i >= n || i >= b.manArray.size()) return any;
        next = i + 1;
        if (!visit(i)) return any;
    }
    if (unitGridVersion() == version) return any;
    for (size_t i = next; i < n && i < b.manArray.size(); ++i)
        if (!visit(i)) break;
    return any;
}

// Units chosen by the query rule: of another team, or of the same team.
bool chosen(const GameUnit& u, int team, bool sameTeam) { return sameTeam ? u.team == team : u.team != team; }

}  // namespace

double dist2(double x1, double y1, double x2, double y2) {
    const double dx = x1 - x2, dy = 1.33 * (y1 - y2);
    return dx * dx + dy * dy;
}

bool isInCube(double x, double y, double cx, double cy, double hw, double hh) {
    return std::abs(x - cx) < hw && std::abs(y - cy) < hh;
}

bool bigBum(double x, double y, double radius, double damage, int armorKind, bool all, int team) {
    Battle& b = current();
    return eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        if (armorKind == 4) {
            // A roll of 1..2 x damage; a damage below 0.5 rolls 1.
            const int hi = std::max(1, static_cast<int>(std::floor(std::min(2 * damage, 1e9))));
            u->haveDemage(b.rng.range(1, hi) + damage, GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
        } else {
            u->haveDemage(damage, armorKind);
        }
        return all;
    });
}

void setStun(double x, double y, double radius, int steps, bool all, int stunKind, int team) {
    eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->stun(steps, false, stunKind);
        return all;
    });
}

void setPoison(double x, double y, double radius, double damage, bool all, int team) {
    eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->setPoison(damage, 30, 10);
        return all;
    });
}

void setSlow(double x, double y, double radius, double factor, int steps, bool all, int team) {
    eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->slaw(factor, steps);
        return all;
    });
}

void setFire(double x, double y, double radius, double damage, bool all, int team) {
    const bool any = eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->setFire(damage, 10);
        return all;
    });
    if (any && all) SoundManager::playSound("sndFire");
}

void setFear(double x, double y, double radius, int steps, bool all, int team) {
    eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->setFear(steps);
        return all;
    });
}

void setSleep(double x, double y, double radius, int steps, bool all, int team) {
    eachInReach(x, y, radius, team, [&](const GameUnitPtr& u) {
        u->setSleep(steps);
        return all;
    });
}

bool heelSomeOne(double x, double y, double radius, double amount, int team, bool all, bool sameTeam, bool percent) {
    Battle& b = current();
    const double r2 = (radius * S) * (radius * S);
    const size_t n = b.manArray.size();
    bool healed = false;
    for (size_t i = 0; i < n && i < b.manArray.size(); ++i) {
        GameUnitPtr u = b.manArray[i];
        if (!u || !chosen(*u, team, sameTeam) || dist2(x, y, u->x, u->y) >= r2) continue;
        u->setUnAll();
        if (u->hp > 0 && u->hp < u->maxHp) {
            u->addHp(percent ? u->maxHp * amount / 100 : amount);
            healed = true;
            if (!all) break;
        }
    }
    return healed;
}

bool isNeedHeel(double x, double y, double radius, int team) {
    const double r2 = (radius * S) * (radius * S);
    return anyNear(x, y, radius * S, [&](const GameUnit& u) {
        return u.team == team && dist2(x, y, u.x, u.y) < r2 && u.hp < u.maxHp;
    });
}

namespace {

void indexByType(Battle::UnitsByType& ix, GameUnit* u) {
    if (u->type >= 0 && u->type < Battle::UnitsByType::kFlat) {
        const size_t t = static_cast<size_t>(u->type);
        if (ix.flat.size() <= t) ix.flat.resize(t + 1);
        ix.flat[t].push_back(u);
    } else {
        ix.lists[u->type].push_back(u);
    }
}

// The index now stands for manArray as it is.
void markTypeIndexCurrent(Battle& b) {
    auto& ix = b.unitsByType;
    ix.stamp = b.manArrayStamp;
    ix.size = b.manArray.size();
    ix.data = b.manArray.data();
}

}  // namespace

const std::vector<GameUnit*>& unitsOfType(int unitType) {
    Battle& b = current();
    auto& ix = b.unitsByType;
    if (ix.stamp != b.manArrayStamp || ix.size != b.manArray.size() || ix.data != b.manArray.data()) {
        // Rebuilt whenever a unit comes or goes, often several times a
        // step: the usual type numbers index a flat table.
        for (auto& list : ix.flat) list.clear();
        for (auto& [t, list] : ix.lists) list.clear();
        for (const GameUnitPtr& u : b.manArray)
            if (u) indexByType(ix, u.get());
        markTypeIndexCurrent(b);
    }
    static const std::vector<GameUnit*> none;
    if (unitType >= 0 && unitType < Battle::UnitsByType::kFlat)
        return static_cast<size_t>(unitType) < ix.flat.size() ? ix.flat[static_cast<size_t>(unitType)] : none;
    auto it = ix.lists.find(unitType);
    return it == ix.lists.end() ? none : it->second;
}

// A unit just put at the end of manArray by createMan joins the indexes
// that were current before it came, so a wave's arrivals cost no rebuilds.
void detail::unitAppended() {
    Battle& b = current();
    auto& ix = b.unitsByType;
    const GameUnitPtr& u = b.manArray.back();
    if (ix.stamp + 1 == b.manArrayStamp && ix.size + 1 == b.manArray.size()) {
        indexByType(ix, u.get());
        markTypeIndexCurrent(b);
    }
    detail::unitGridAppended();
}

// Every unit asks this of two or three aura types at every step; a type's
// own list gives the same units in the same order as the walk over manArray.
bool testDistToUnitType(double x, double y, double radius, int team, int unitType) {
    const double r2 = (radius * S) * (radius * S);
    for (const GameUnit* u : unitsOfType(unitType))
        if (u->team == team && dist2(x, y, u->x, u->y) < r2) return true;
    return false;
}

bool setDemage(double damage, int armorKind, double x, double y, int team, int subKind) {
    const double r2 = DEMAGE_RANGE() * DEMAGE_RANGE();
    Battle& b = current();
    const size_t n = b.manArray.size();
    for (size_t i = 0; i < n && i < b.manArray.size(); ++i) {
        GameUnitPtr u = b.manArray[i];
        if (!u || u->isDead || u->team == team) continue;
        const UnitPoint h = u->heart();
        if (dist2(h.x, h.y, x, y) < r2) {
            u->haveDemage(damage, armorKind, subKind);
            return true;
        }
    }
    return false;
}

GameUnitPtr findFirstTarget(double x, double y, int team) {
    Battle& b = current();
    double best = 62500;
    GameUnitPtr nearest;
    // The nearest is kept as found: looked up again by its distance alone, a
    // marked, sleeping or hidden unit at the same distance (every unit of an
    // evenly spaced file) would be chosen instead, and a chain would strike
    // the same unit twice.
    for (const GameUnitPtr& u : b.manArray) {
        if (!u || u->team == team || u->isSleep || u->isDead || u->isDemaged || u->isInvisible || u->x < 0) continue;
        if (u->x == x && u->y == y) continue;
        const double d = dist2(x, y, u->x, u->y);
        if (d < best) {
            best = d;
            nearest = u;
        }
    }
    return nearest;
}

void setEffectMultiLight(double x, double y, int jumps, double damage, int team) {
    GameUnitPtr first = findFirstTarget(x, y, team);
    if (!first) return;
    first->haveDemage(damage, GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
    GameUnitPtr prev = first;
    for (int i = 1; i <= jumps; ++i) {
        GameUnitPtr next = findFirstTarget(prev->x, prev->y, team);
        if (!next) break;
        next->isDemaged = true;
        const double jumpDamage = damage / (i + 2) * 1.5;
        // The jump holds both units weakly and keeps where the previous one
        // stood, so a bolt still has a start when that unit is gone.
        GameUnitWeak from = prev, to = next;
        const UnitPoint fromHeart = prev->heart();
        GameTimersManager::addTimer(8 * i, [from, to, fromHeart, jumpDamage] {
            if (!active()) return;
            GameUnitPtr target = to.lock();
            if (!target || target->isDead) return;
            GameUnitPtr source = from.lock();
            const UnitPoint a = source ? source->heart() : fromHeart;
            const UnitPoint h = target->heart();
            setEffectsElectric(a.x, a.y, h.x, h.y);
            if (!target->isSleep)
                target->haveDemage(jumpDamage, GameUnit::ARMOR_MAGIC, GameUnit::DEMAGE_SUB_TYPE_FLASH_LIGHT);
        });
        prev = next;
    }
}

void setEffectsElectric(double x1, double y1, double x2, double y2) {
    Cues::CreateEffectElectric(x1, y1, x2, y2, "effects/MageLight", current().mcEffectsContainer).execute();
    SoundManager::playSound("sndLight");
}

std::vector<GameUnitPtr> getUnits(double x, double y, double radius, int team, bool sameTeam) {
    std::vector<GameUnitPtr> out;
    Battle& b = current();
    const double r2 = radius * radius;
    for (const GameUnitPtr& u : b.manArray) {
        if (!u || u->isDead || !chosen(*u, team, sameTeam)) continue;
        const UnitPoint h = u->heart();
        if (dist2(h.x, h.y, x, y) < r2) out.push_back(u);
    }
    return out;
}

GameUnitPtr getUnitInPos(double x, double y, double radius, int team, bool sameTeam) {
    Battle& b = current();
    const double r2 = radius * radius;
    for (const GameUnitPtr& u : b.manArray) {
        if (!u || u->isDead || !chosen(*u, team, sameTeam)) continue;
        const UnitPoint h = u->heart();
        if (dist2(h.x, h.y, x, y) < r2) return u;
    }
    return nullptr;
}

GameUnitPtr getUnitInCube(double x, double y, int team, bool sameTeam) {
    for (const GameUnitPtr& u : current().manArray) {
        if (!u || u->isDead || !chosen(*u, team, sameTeam)) continue;
        const UnitPoint h = u->heart();
        if (isInCube(x, y, h.x, h.y, u->unitWidth, u->unitHeight)) return u;
    }
    return nullptr;
}

// Asked whenever a unit leaves a fight; the unit found fighting last time
// is asked first, and still counts only while it holds its place in the list.
bool isPlayMeeleSound() {
    Battle& b = current();
    auto& hint = b.meleeSoundHint;
    if (hint.unit && hint.index < b.manArray.size() && b.manArray[hint.index].get() == hint.unit &&
        hint.unit->isPlayMeeleSound())
        return true;
    hint.unit = nullptr;
    const size_t n = b.manArray.size();
    for (size_t i = 0; i < n; ++i) {
        GameUnit* u = b.manArray[i].get();
        if (u && u->isPlayMeeleSound()) {
            hint.unit = u;
            hint.index = i;
            return true;
        }
    }
    return false;
}

// ---- factories ------------------------------------------------------------

GameUnitPtr createMan(const UnitPath& road, int unitType, double startPoint, int team, bool isBot,
                      std::optional<UnitPoint> randomPoint) {
    if (unitType < 1) return nullptr;
    Battle& b = current();
    auto u = GameUnit::create();
    u->initMan(unitType, road, startPoint, team, isBot, randomPoint);
    u->bossTextIndex = Utils::looksInt(1, 3);  // which taunt a boss opens with is a look, never play
    b.manArray.push_back(u);
    ++b.manArrayStamp;
    detail::unitAppended();
    if (b.level == 1 && b.currentWave == 1 && !b.isWaveGoTime && b.manArray.size() == 4) detail::startWaveTutorial();
    if (isBot && b.goldCarrier.type == unitType && b.goldCarrier.type > 0) {
        if (++b.goldCarrierCount == b.goldCarrier.rand) {
            GameData& gd = GameData::get();
            const double g = b.level > GameData::kSurvivalLevelBase
                                 ? gd.getSurvivalData(b.level).SurvivalLevelGoldForUnit
                                 : detail::levelGold(b.level) /
                                       std::max(1, b.waveCount);
            u->goldCount = Utils::toInt(std::floor(0.6 * g + 0.8 * g * b.rng.uniform()));
        }
    }
    return u;
}

GameUnitPtr createManInPos(double x, double y, int unitType, int team, UnitPoint randomPoint) {
    return createMan({{x, y}}, unitType, 1, team, false, randomPoint);
}

TowerPtr createTower(double x, double y, int kind) {
    auto t = Tower::create();
    t->setParams(kind, x, y);
    current().towerArray.push_back(t);
    return t;
}

HpOutPtr createHpOut(double x, double y, const std::string& value, const std::string& iconSheet,
                     const std::vector<double>& rgb) {
    auto h = HpOut::create(x, y, value, current().mcFireBallsLevel, iconSheet, rgb);
    if (h) current().hpOutArray.push_back(h);
    return h;
}

void fireBallFall(double fromX, double fromY, double toX, double toY, double radius, double damage, int kind,
                  int steps, const plat::GroupPtr& layer, int damageClass, int team) {
    auto f = FireBall::create();
    f->init(fromX, fromY, toX, toY, radius, damage, kind, steps, layer ? layer : current().mcFireBallsLevel,
            damageClass, team);
    current().fireballsArray.push_back(f);
}

void createRocket(double damage, double radius, double x, double y, int kind, const GameUnitPtr& target, double angle,
                  double targetX, double targetY, int damageClass, int team) {
    auto r = Rocket::create();
    r->newRocket(damage, radius, x, y, kind, target, angle, current().mcFireBallsLevel, targetX, targetY, damageClass,
                 team);
    current().fireballsArray.push_back(r);
}

void addTrap(const TrapEntryPtr& trap) {
    if (trap) current().trapsArray.push_back(trap);
}

}  // namespace GameEngine
