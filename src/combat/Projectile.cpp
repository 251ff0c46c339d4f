#include "combat/Projectile.h"

#include <algorithm>
#include <map>

#include "battle/GameEngine.h"
#include "core/EffectsEngine.h"

namespace {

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

struct PoolEntry {
    EffectSpritePtr sprite;
    plat::Group* parent = nullptr;
    bool busy = false;
};
using PoolEntryPtr = std::shared_ptr<PoolEntry>;

std::map<std::string, std::vector<PoolEntryPtr>>& pool() {
    static std::map<std::string, std::vector<PoolEntryPtr>> p;
    return p;
}

}  // namespace

ProjectileWorld& projectileWorld() {
    static ProjectileWorld w = engineWorld();
    return w;
}
void resetProjectileWorld() { projectileWorld() = engineWorld(); }

namespace ProjectileTrails {

void play(const std::string& sheet, double x, double y, double rotation, double xScale, double yScale,
          const plat::GroupPtr& parent) {
    plat::GroupPtr target = parent && !parent->removed() ? parent : EffectsEngine::defaultParent();
    auto& list = pool()[sheet];
    // Sprites taken down with their layer (a battle's end) leave the pool.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const PoolEntryPtr& e) { return !e->sprite || e->sprite->removed(); }),
               list.end());
    for (const auto& e : list) {
        if (e->busy || e->parent != target.get()) continue;
        e->busy = true;
        auto& s = *e->sprite;
        s.x = x;
        s.y = y;
        s.rotation = rotation;
        s.xScale = xScale;
        s.yScale = yScale;
        s.isVisible = true;
        s.isPaused = false;
        s.setFrame(1);
        s.play();
        return;
    }
    auto sprite = EffectsEngine::createAnimation(x, y, sheet, target, rotation, xScale, yScale);
    if (!sprite) return;
    auto entry = std::make_shared<PoolEntry>();
    entry->sprite = sprite;
    entry->parent = sprite->parent();
    entry->busy = true;
    std::weak_ptr<PoolEntry> weak = entry;
    sprite->addSpriteListener([weak](const plat::SpriteEvent& ev) {
        if (ev.phase != plat::SpritePhase::Loop) return;
        auto e = weak.lock();
        if (!e || !e->sprite) return;
        e->sprite->pause();
        e->sprite->isVisible = false;
        e->sprite->isPaused = true;  // a resumed battle leaves idle trails alone
        e->busy = false;
    });
    list.push_back(entry);
}

size_t pooledCount() {
    size_t n = 0;
    for (const auto& [k, v] : pool()) n += v.size();
    return n;
}
size_t busyCount() {
    size_t n = 0;
    for (const auto& [k, v] : pool())
        n += static_cast<size_t>(std::count_if(v.begin(), v.end(), [](const PoolEntryPtr& e) { return e->busy; }));
    return n;
}
void clear() {
    for (auto& [k, v] : pool())
        for (const auto& e : v)
            if (e->sprite) e->sprite->removeSelf();
    pool().clear();
}

}  // namespace ProjectileTrails
