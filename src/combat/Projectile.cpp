/*
 * Gives projectiles their link to the battle and recycles the sprites of their trails.
 * projectileWorld() holds one shared set of callbacks, filled at first with calls into GameEngine.
 * A trail sprite goes in a circle: play() starts it, its Loop event hides it and puts it among the
 * idle ones of its lane, and a later play() with the same sheet and parent takes it out again. The
 * lanes live in the current battle's module store, not in a global.
 */
#include "combat/Projectile.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "battle/GameEngine.h"
#include "core/EffectsEngine.h"

namespace {

// pasivSkills, passiveSpell and wayPointsForDefender stay empty here. Calling an empty
// std::function throws, so callers test each one first.
ProjectileWorld engineWorld() {
    ProjectileWorld w;
    w.setDemage = [](double d, int c, double x, double y, int team, int sub) {
        return GameEngine::setDemage(d, c, x, y, team, sub);
    };
    w.bigBum = [](double x, double y, double r, double d, int c, bool all, int team) {
        return GameEngine::bigBum(x, y, r, d, c, all, team);
    };
    w.setFire = [](double x, double y, double r, double d, bool all, int team) {
        GameEngine::setFire(x, y, r, d, all, team);
    };
    w.setPoison = [](double x, double y, double r, double d, bool all, int team) {
        GameEngine::setPoison(x, y, r, d, all, team);
    };
    w.setFear = [](double x, double y, double r, int s, bool all, int team) {
        GameEngine::setFear(x, y, r, s, all, team);
    };
    w.setSleep = [](double x, double y, double r, int s, bool all, int team) {
        GameEngine::setSleep(x, y, r, s, all, team);
    };
    w.setStun = [](double x, double y, double r, int s, bool all, int kind, int team) {
        GameEngine::setStun(x, y, r, s, all, kind, team);
    };
    w.createHpOut = [](double x, double y, const std::string& v, const std::string& icon) {
        GameEngine::createHpOut(x, y, v, icon);
    };
    return w;
}

// One lane per sheet and parent. A play takes the idle sprite made first,
// as a walk over the lane in the order its sprites were made would, so the
// sprites keep their places in the parent's stacking as before; the idle
// ones wait in a map keyed by that order, so a play does not walk the lane.
struct Lane;
// The lane owns its entries, so the way back is a weak pointer; a shared one would keep both alive
// for good.
struct PoolEntry {
    EffectSpritePtr sprite;
    unsigned long long made = 0;
    bool busy = false;
    std::weak_ptr<Lane> lane;
};
using PoolEntryPtr = std::shared_ptr<PoolEntry>;
// parent serves only for comparison and is not followed.
struct Lane {
    plat::Group* parent = nullptr;
    std::vector<PoolEntryPtr> all;  // made order; swept of removed sprites now and then
    std::map<unsigned long long, PoolEntryPtr> idle;
    size_t sweepAt = 16;
};
using LanePtr = std::shared_ptr<Lane>;

// One counter numbers the sprites of all lanes; it only grows, so a number is not given twice
// within a pool.
struct Pool {
    std::unordered_map<std::string, std::vector<LanePtr>> lanes;
    unsigned long long made = 0;
};
Pool& pool() { return GameEngine::current().modules.get<Pool>(GameEngine::BattleModule::Trails); }

bool gone(const PoolEntryPtr& e) { return !e->sprite || e->sprite->removed(); }

}  // namespace

ProjectileWorld& projectileWorld() {
    static ProjectileWorld w = engineWorld();
    return w;
}
// Assigns into the same object, so references already held stay valid, but callbacks installed by
// other modules are dropped.
void resetProjectileWorld() { projectileWorld() = engineWorld(); }

namespace ProjectileTrails {

void play(const std::string& sheet, double x, double y, double rotation, double xScale, double yScale,
          const plat::GroupPtr& parent) {
    plat::GroupPtr target = parent && !parent->removed() ? parent : EffectsEngine::defaultParent();
    Pool& p = pool();
    auto& lanes = p.lanes[sheet];
    LanePtr lane;
    for (const auto& l : lanes)
        if (l->parent == target.get()) lane = l;
    if (lane) {
        // Sprites taken down with their layer (a battle's end) leave the pool.
        while (!lane->idle.empty()) {
            // Copied before the erase, which would otherwise drop the map's hold on the entry.
            // begin() is the lowest number, the sprite made first.
            PoolEntryPtr e = lane->idle.begin()->second;
            lane->idle.erase(lane->idle.begin());
            if (gone(e)) continue;
            e->busy = true;
            auto& s = *e->sprite;
            s.x = x;
            s.y = y;
            s.rotation = rotation;
            s.xScale = xScale;
            s.yScale = yScale;
            s.isVisible = true;
            s.isPaused = false;
            // The sprite stopped wherever its last run ended, so it is put back to the first frame
            // before it plays.
            s.setFrame(1);
            s.play();
            return;
        }
    }
    auto sprite = EffectsEngine::createAnimation(x, y, sheet, target, rotation, xScale, yScale);
    if (!sprite) return;
    // The lane follows the parent the sprite really has, which need not be the one asked for;
    // filed wrongly, it would later be replayed in another group.
    if (!lane || lane->parent != sprite->parent()) {
        lane = nullptr;
        for (const auto& l : lanes)
            if (l->parent == sprite->parent()) lane = l;
        if (!lane) {
            lane = std::make_shared<Lane>();
            lane->parent = sprite->parent();
            lanes.push_back(lane);
        }
    }
    auto entry = std::make_shared<PoolEntry>();
    entry->sprite = sprite;
    entry->made = ++p.made;
    entry->busy = true;
    entry->lane = lane;
    // The entry holds the sprite and the sprite holds the listener, so a shared pointer in the
    // capture would close a ring that never frees.
    std::weak_ptr<PoolEntry> weak = entry;
    sprite->addSpriteListener([weak](const plat::SpriteEvent& ev) {
        if (ev.phase != plat::SpritePhase::Loop) return;
        auto e = weak.lock();
        // Only a busy entry may go idle, so a further Loop event cannot file it a second time.
        if (!e || !e->sprite || !e->busy) return;
        e->sprite->pause();
        e->sprite->isVisible = false;
        e->sprite->isPaused = true;  // a resumed battle leaves idle trails alone
        e->busy = false;
        if (auto l = e->lane.lock()) l->idle.emplace(e->made, e);
    });
    lane->all.push_back(entry);
    // The limit moves with what is left, so sweeps stay rare as a lane grows: if 16 sprites all
    // remain, the next sweep comes at 32; if 6 remain, again at 16.
    if (lane->all.size() >= lane->sweepAt) {
        std::erase_if(lane->all, gone);
        lane->sweepAt = std::max<size_t>(16, 2 * lane->all.size());
    }
}

// Removed sprites can stay in the list until a sweep, so they are left out of the count.
size_t pooledCount() {
    size_t n = 0;
    for (const auto& [k, lanes] : pool().lanes)
        for (const auto& l : lanes)
            n += static_cast<size_t>(std::count_if(l->all.begin(), l->all.end(), [](const PoolEntryPtr& e) { return !gone(e); }));
    return n;
}
size_t busyCount() {
    size_t n = 0;
    for (const auto& [k, lanes] : pool().lanes)
        for (const auto& l : lanes)
            n += static_cast<size_t>(
                std::count_if(l->all.begin(), l->all.end(), [](const PoolEntryPtr& e) { return e->busy && !gone(e); }));
    return n;
}
// Takes down busy sprites as well as idle ones. Dropping the lanes frees the entries, and the
// listeners' weak pointers then find nothing.
void clear() {
    for (auto& [k, lanes] : pool().lanes)
        for (const auto& l : lanes)
            for (const auto& e : l->all)
                if (e->sprite) e->sprite->removeSelf();
    pool().lanes.clear();
}

}  // namespace ProjectileTrails
