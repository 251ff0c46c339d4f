#include "battle/ReferencePolicy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/GameEngine.h"
#include "battle/HeroService.h"
#include "battle/PlayerActions.h"
#include "battle/Way.h"
#include "core/GameData.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace ReferencePolicy {

namespace {

// Money is looked at twice a second of game time: often enough to keep up,
// rare enough that a player could.
constexpr int kSpendEvery = 15;
// A post farther than this from every road point (design grid) covers no road.
constexpr double kUsefulReach = 130;
// The hero goes back to a post below this share of its health and returns
// to the road above the second; a crowd worth a magic is this many enemies
// within this reach of the hero (design grid).
constexpr double kRetreatBelow = 0.3, kReturnAbove = 0.8;
constexpr int kCrowd = 3;
constexpr double kCrowdReach = 110;

double roadDistance(const Tower& t) {
    double best = std::numeric_limits<double>::max();
    const double tx = t.x / GameData::SCALE_CONST, ty = t.y / GameData::SCALE_CONST;
    for (const UnitPath& road : Way::getWayPointsArray())
        for (const UnitPoint& p : road) best = std::min(best, Utils::dist2(tx, ty, p.x, p.y));
    return std::sqrt(best);
}

int gradeIndex(int towerType, int unitType) { return towerType == 3 && unitType > 80 ? unitType - 80 : unitType; }

bool closeHelpPageAsAPlayer() {
    if (auto& f = hooks().closeHelpPage) return f();
    // No help pages in this build: a pause that is not the end is a page's.
    PlayerActions::SetPause{false}.execute();
    return true;
}

}  // namespace

Hooks& hooks() {
    static Hooks h;
    return h;
}

int preferredHire(int towerType, int slot) {
    // A post first gets a shooter (it reaches flyers and hits from afar),
    // then a fighter that holds the road, then a caster against armour.
    static const int kMix[3] = {UnitType::ARCHER, UnitType::FOOTMAN, UnitType::APPRENTICE};
    static const int kMix3[3] = {UnitType::CROSSBOWMAN, UnitType::PIKEMAN, UnitType::OUTRIDER};
    if (towerType == 1) return kMix[std::clamp(slot, 1, 3) - 1];
    if (towerType == 3) return kMix3[std::clamp(slot, 1, 3) - 1];
    const auto& list = Tower::startMansArray[static_cast<size_t>(std::clamp(towerType, 1, 4) - 1)];
    return list.empty() ? 0 : list.front();
}

void Policy::start() {
    order_.clear();
    std::vector<std::pair<double, TowerPtr>> ranked;
    for (const TowerPtr& t : GameEngine::current().towerArray)
        if (t && !t->removed) ranked.emplace_back(roadDistance(*t), t);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, t] : ranked)
        if (d <= kUsefulReach || order_.empty()) order_.push_back(t);
}

void Policy::act() {
    if (!GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    if (b.endHandled || b.isGameOwer) return;
    if (b.isPause) {
        closeHelpPageAsAPlayer();
        if (b.isPause) return;
    }
    if (b.stepCount - lastSpendStep_ >= kSpendEvery) {
        lastSpendStep_ = b.stepCount;
        // Towers made later (by the level's own events) join the plan.
        if (order_.size() < b.towerArray.size()) {
            for (const TowerPtr& t : b.towerArray)
                if (t && std::find(order_.begin(), order_.end(), t) == order_.end() && roadDistance(*t) <= kUsefulReach)
                    order_.push_back(t);
        }
        for (int guard = 0; guard < 8 && spendOnce(); ++guard) {
        }
        useHero();
    }
    PlayerActions::CallWave{}.execute();
}

// The current hero, as a player drives it: the enemy walking nearest its
// exit is the one to stop; a hero low on health walks to the post nearest
// it (off the road, under the towers) until it has healed.
void Policy::useHero() {
    auto& h = hooks();
    if (!h.orderHero) return;
    GameUnitPtr body = HeroService::firstHeroBody();
    if (!body || body->isDead || body->isCanDelete || body->maxHp <= 0) return;
    GameEngine::Battle& b = GameEngine::current();
    const double share = body->hp / body->maxHp;
    if (share < kRetreatBelow && !heroRetreating_) {
        heroRetreating_ = true;
        heroTarget_.reset();
        const Tower* post = nullptr;
        double best = std::numeric_limits<double>::max();
        for (const TowerPtr& t : b.towerArray)
            if (t && !t->removed)
                if (const double d = Utils::dist2(t->x, t->y, body->x, body->y); d < best) {
                    best = d;
                    post = t.get();
                }
        if (post) h.orderHero(post->x, post->y);
        return;
    }
    if (heroRetreating_) {
        if (share < kReturnAbove) return;
        heroRetreating_ = false;
    }
    GameUnitPtr lead, closest;
    double closestD = std::numeric_limits<double>::max();
    const double reach2 = std::pow(kCrowdReach * GameData::SCALE_CONST, 2);
    int near = 0;
    for (const GameUnitPtr& u : b.manArray) {
        if (!u || u->team == TEAM_PLAYER || u->isDead || u->isCanDelete || u->isInvisible) continue;
        const double d = Utils::dist2(u->x, u->y, body->x, body->y);
        if (d <= reach2) ++near;
        if (d < closestD) {
            closestD = d;
            closest = u;
        }
        if (u->isFlying || u->pointsLeft <= 0) continue;
        if (!lead || u->pointsLeft < lead->pointsLeft) lead = u;
    }
    if (near >= kCrowd && closest && h.castFirstMagic) h.castFirstMagic(closest->x, closest->y);
    // A hero in a fight finishes it; a new order goes only to a new leader.
    if (!lead || body->isInMeleBattle || heroTarget_.lock() == lead) return;
    heroTarget_ = lead;
    h.orderHero(lead->x, lead->y);
}

// The next purchase: an empty slot of the nearest post that has the fewest
// defenders, while any useful post is empty; afterwards the cheaper of the
// next hire and the cheapest next grade. Answers whether it bought.
bool Policy::spendOnce() {
    const int money = GameEngine::current().money;
    const int level = GameData::get().CurrentLevel;
    TowerPtr hireAt;
    int fewest = std::numeric_limits<int>::max();
    bool anyEmpty = false;
    for (const TowerPtr& t : order_) {
        if (!t || t->removed || t->isFull() || t->statuesCount() >= t->maxMans) continue;
        if (t->occupiedSlots() == 0) anyEmpty = true;
        if (t->occupiedSlots() < fewest) {
            fewest = t->occupiedSlots();
            hireAt = t;
        }
    }
    int hirePrice = std::numeric_limits<int>::max();
    if (hireAt) hirePrice = Tower::priceOf(preferredHire(hireAt->type, hireAt->occupiedSlots() + 1));
    if (hireAt && anyEmpty) return money >= hirePrice && hire(hireAt);

    TowerPtr upAt;
    int upSlot = 0, upType = 0, upPrice = std::numeric_limits<int>::max();
    for (const TowerPtr& t : order_) {
        if (!t || t->removed || !t->isFull() || (t->type != 1 && t->type != 3)) continue;
        for (int s = 1; s <= t->occupiedSlots(); ++s) {
            const GameUnitPtr& m = t->mansArray[static_cast<size_t>(s - 1)];
            if (!m || m->isDead) continue;
            for (int g : Tower::gradesOf(t->type, gradeIndex(t->type, m->type))) {
                if (g <= 0 || !Tower::isNotLocked(g, level)) continue;
                const int price = Tower::priceOf(g);
                if (price < upPrice) {
                    upPrice = price;
                    upAt = t;
                    upSlot = s;
                    upType = g;
                }
            }
        }
    }
    if (hireAt && hirePrice <= upPrice) return money >= hirePrice && hire(hireAt);
    if (upAt) return money >= upPrice && upgrade(upAt, upSlot, upType);
    return false;
}

// A player buys through the post's menu, and opening it wakes the post's
// defenders from a hypnosis or a sleep (every defender is marked selected):
// the menu stays open around the purchase, as a player's tap leaves it.
// Other menus close first.
void Policy::openMenu(const TowerPtr& t) {
    for (auto& other : GameEngine::current().towerArray)
        if (other && other != t && other->menuShown) other->hideMenu();
    t->showMenu();
}

// The wanted defender, else the first the post offers that can be bought.
bool Policy::hire(const TowerPtr& t) {
    openMenu(t);
    const int slot = t->occupiedSlots() + 1;
    std::vector<int> offers{preferredHire(t->type, slot)};
    const auto& list = Tower::startMansArray[static_cast<size_t>(std::clamp(t->type, 1, 4) - 1)];
    offers.insert(offers.end(), list.begin(), list.end());
    bool bought = false;
    for (size_t i = 0; i < offers.size() && !bought; ++i) bought = PlayerActions::Hire{t, slot, offers[i]}.execute().ok();
    t->hideMenu();
    if (bought) ++hires_;
    return bought;
}

bool Policy::upgrade(const TowerPtr& t, int slot, int toType) {
    openMenu(t);
    const bool bought = PlayerActions::Upgrade{t, slot, toType}.execute().ok();
    t->hideMenu();
    if (bought) ++upgrades_;
    return bought;
}

}  // namespace ReferencePolicy
