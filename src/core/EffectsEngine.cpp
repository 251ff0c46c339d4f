/*
 * Builds animated sprites from cached sheets, places them in a group and holds a strong reference
 * to each until it is removed. The create functions share one path: find the sheet, make the
 * sprite, place it, name its type, then register it, which gives it the step clock or the current
 * speed factor. Delayed effects wait in a game timer as a request record and then join that path.
 * A registered sprite carries its own index into the list, so code that moves entries must
 * renumber them.
 */
#include "core/EffectsEngine.h"

#include <algorithm>
#include <any>
#include <set>

#include "core/GameTimersManager.h"
#include "core/Utils.h"
#include "platform/Runtime.h"
#include "widgets/Button.h"

namespace EffectsEngine {

namespace {

struct State {
    // In creation order. A removed effect leaves an empty slot, so a removal
    // costs no search and no shift; the slots are closed up, order kept,
    // once they are half the list and before anyone walks it.
    std::vector<EffectSpritePtr> effects;
    size_t holes = 0;
    double speed = 1;
    // The stage in use: a battle's while it hands one over, else this one.
    Stage own;
    // Not owned. At first it points into this same State, so a copied State would go on using the
    // old object's stage.
    Stage* stage = &own;
};

State& st() {
    static State s;
    return s;
}

Stage& stage() { return *st().stage; }

// Afterwards no slot is null and each sprite's registryIndex equals its position, which
// registered() and the walks rely on.
void closeUp() {
    State& s = st();
    if (s.holes == 0) return;
    std::erase(s.effects, nullptr);
    for (size_t i = 0; i < s.effects.size(); ++i) s.effects[i]->registryIndex = i;
    s.holes = 0;
}

// Empties the registry slot of `e`, which is registered; the caller holds it.
void unregister(EffectSprite& e) {
    State& s = st();
    s.effects[e.registryIndex].reset();
    e.registryIndex = static_cast<size_t>(-1);
    // With 4 slots, two removals leave the list as it is (4 > 4 fails); the third gives 6 > 4 and
    // closes it up to one slot.
    if (++s.holes * 2 > s.effects.size()) closeUp();
}

// An index alone proves nothing, so the slot must also hold this very sprite. An unregistered
// sprite's index is the largest size_t, which fails the range check before any slot is read.
bool registered(const EffectSprite* e) {
    const auto& fx = st().effects;
    return e && e->registryIndex < fx.size() && fx[e->registryIndex].get() == e;
}

// createAnimation and its kin want a parent that is itself inside a group;
// unit and object sprites take any live parent.
plat::GroupPtr resolveParent(const plat::GroupPtr& parent, bool mustBeInsideGroup,
                             const std::string& what) {
    if (!parent) return defaultParent();
    if (parent->removed() || (mustBeInsideGroup && parent->parent() == nullptr)) {
        plat::log("EffectsEngine: " + what + " given a parent that is not inside a group; default parent used");
        return defaultParent();
    }
    return parent;
}

void place(const EffectSpritePtr& s, const plat::GroupPtr& parent, double x, double y, OptD rotation,
           OptD xScale, OptD yScale) {
    parent->insert(s);
    s->x = x;
    s->y = y;
    if (rotation) s->rotation = *rotation;
    if (xScale) s->xScale = *xScale;
    if (yScale) s->yScale = *yScale;
}

bool inside(const plat::DisplayObject& o, const plat::Group* g) {
    for (const plat::Group* p = o.parent(); p; p = p->parent())
        if (p == g) return true;
    return false;
}

// The step clock a sprite placed where it is goes on, or null.
plat::StepClockPtr clockFor(const plat::DisplayObject& o) {
    auto clock = stage().clock.lock();
    // scoped remembers that a scope was given. Once that group has died its weak pointer reads
    // null, and a new sprite must then get no clock rather than count as unscoped.
    if (!clock || !stage().scoped) return clock;
    auto scope = stage().clockScope.lock();
    return scope && inside(o, scope.get()) ? clock : nullptr;
}

// Call it after place, since clockFor climbs the sprite's parents to choose the clock. A sprite
// put on the step clock doesn't take the speed factor.
void registerSprite(const EffectSpritePtr& s) {
    s->registryIndex = st().effects.size();
    st().effects.push_back(s);
    if (auto clock = clockFor(*s)) {
        s->setClock(clock);
    } else {
        s->timeScale *= st().speed;
    }
}

void dropLoopListener(EffectSprite& s) {
    if (s.loopListener != 0) {
        s.removeSpriteListener(s.loopListener);
        s.loopListener = 0;
    }
}

}  // namespace

std::string effectSheetName(const std::string& name) {
    return name.size() < 4 ? "Effect" + name : name;
}

// The stage isn't owned: its owner must pass null before destroying it, which brings back the
// service's own stage with the settings it had.
void useStage(Stage* s) { st().stage = s ? s : &st().own; }

void setStage(const plat::GroupPtr& group) { stage().defaultParent = group; }

plat::GroupPtr defaultParent() {
    const auto& g = stage().defaultParent;
    // A default parent that was taken down can hold nothing; the stage can.
    return g && !g->removed() ? g : plat::stage();
}

EffectSpritePtr createAnimation(double x, double y, const SheetId& name, const plat::GroupPtr& parent,
                                OptD rotation, OptD xScale, OptD yScale) {
    const std::string sheet = effectSheetName(name.text);
    auto entry = UnitsLoader::findEffect(sheet);
    if (!entry) {
        plat::log("EffectsEngine: no sprite for " + sheet);
        return nullptr;
    }
    auto s = UnitsLoader::makeSpriteAs<EffectSprite>(entry);
    place(s, resolveParent(parent, true, sheet), x, y, rotation, xScale, yScale);
    s->play();
    s->type = sheet;
    registerSprite(s);
    return s;
}

EffectSpritePtr createEffect(double x, double y, const SheetId& name, OptD rotation, OptD xScale,
                             OptD yScale, const plat::GroupPtr& parent) {
    auto s = createAnimation(x, y, name, parent, rotation, xScale, yScale);
    if (!s) return nullptr;
    // The sprite holds its listener, so a strong pointer captured here would form a cycle and keep
    // the sprite alive.
    std::weak_ptr<EffectSprite> weak = s;
    s->loopListener = s->addSpriteListener([weak](const plat::SpriteEvent& ev) {
        if (ev.phase != plat::SpritePhase::Loop) return;
        if (auto me = weak.lock()) {
            dropLoopListener(*me);
            removeAnimation(me);
        }
    });
    return s;
}

EffectSpritePtr createBitmapEffect(double x, double y, const SheetId& name, OptD rotation, OptD xScale,
                                   OptD yScale, const plat::GroupPtr& parent) {
    return createEffect(x, y, name, rotation, xScale, yScale, parent);
}

EffectSpritePtr createSprite(double x, double y, const SheetId& name, const plat::GroupPtr& parent,
                             int frame, OptD rotation, OptD xScale, OptD yScale) {
    auto s = createAnimation(x, y, name, parent, rotation, xScale, yScale);
    if (!s) return nullptr;
    s->pause();
    // Frame 0 becomes 1, and frame 9 of a 6-frame sheet becomes 6. The inner max keeps the upper
    // bound at 1 or more, because std::clamp needs its bounds in order.
    s->setFrame(std::clamp(frame, 1, std::max(1, s->numFrames())));
    s->isPaused = true;
    return s;
}

EffectSpritePtr createUnitAnimation(double x, double y, const SheetId& unitType,
                                    const plat::GroupPtr& parent, OptD rotation, OptD xScale,
                                    OptD yScale) {
    auto entry = UnitsLoader::findUnit(unitType.text);
    if (!entry) {
        plat::log("EffectsEngine: no unit sprite for " + unitType.text);
        return nullptr;
    }
    auto s = UnitsLoader::makeSpriteAs<EffectSprite>(entry);
    place(s, resolveParent(parent, false, "unit " + unitType.text), x, y, rotation, xScale, yScale);
    s->setSequence("move2");
    s->play();
    s->type = unitType.text;
    registerSprite(s);
    return s;
}

EffectSpritePtr createObject(double x, double y, const std::string& name, const plat::GroupPtr& parent,
                             const UnitsLoader::FrameRanges& ranges, OptD rotation, OptD xScale,
                             OptD yScale) {
    auto entry = UnitsLoader::findObject(name, ranges);
    if (!entry) {
        plat::log("EffectsEngine: no object sprite for " + name);
        return nullptr;
    }
    auto s = UnitsLoader::makeSpriteAs<EffectSprite>(entry);
    place(s, resolveParent(parent, false, name), x, y, rotation, xScale, yScale);
    s->type = name;
    registerSprite(s);
    return s;
}

void tCreateBitmapEffect(double x, double y, const SheetId& name, OptD rotation, OptD xScale, OptD yScale,
                         const plat::GroupPtr& parent, int steps, const std::string& style) {
    EffectRequest r;
    r.x = x;
    r.y = y;
    r.rotation = rotation;
    r.xScale = xScale;
    r.yScale = yScale;
    r.name = name.text;
    // Stored weakly, so a waiting effect doesn't keep a closed screen's group alive.
    r.parent = parent;
    r.style = style;
    // A negative delay counts as 0. The record travels in a std::any, and the pointer form of
    // any_cast gives null instead of throwing on another type.
    GameTimersManager::addTimer(
        std::max(steps, 0),
        [](const std::any& data) {
            if (const auto* req = std::any_cast<EffectRequest>(&data)) tShoweffect(*req);
        },
        std::move(r));
}

EffectSpritePtr tShoweffect(const EffectRequest& request) {
    // The parent may have gone with its screen or unit in the meantime; the
    // effect then shows in the default parent (createEffect's rule).
    plat::GroupPtr parent = request.parent.lock();
    auto s = createEffect(request.x, request.y, request.name, request.rotation, request.xScale,
                          request.yScale, parent);
    if (s && request.style == "alpha") {
        // Starts invisible, then fades on the sprite's own clock, so the fade keeps pace with the
        // frames. A 12-frame sheet takes 120 ms.
        s->alpha = 0;
        plat::Tween t;
        t.time = s->numFrames() * 10.0;
        t.alpha = 0.9;
        plat::transitionTo(s, t, s->clock());
    }
    return s;
}

void createLiteEffects(double x, double y, const SheetId& name, const plat::GroupPtr& parent, int count,
                       int interval, const std::string& style, int dx, int dy) {
    // The first effect has no delay: count 3 and interval 20 give delays of 0, 20 and 40 steps. A
    // count of 0 or less makes none.
    for (int i = 1; i <= count; ++i) {
        // Separate statements fix the order of the random draws, x before y; between call
        // arguments it would be unspecified.
        const int ox = Utils::looksInt(-dx, dx);
        const int oy = Utils::looksInt(-dy, dy);
        tCreateBitmapEffect(x + ox, y + oy, name, 0.0, 1.0, 1.0, parent, interval * (i - 1), style);
    }
}

// Takes any sprite: one that isn't registered is just taken off its parent.
void removeAnimation(const plat::SpritePtr& sprite) {
    if (!sprite) return;
    auto* e = dynamic_cast<EffectSprite*>(sprite.get());
    if (registered(e)) {
        EffectSpritePtr keep = st().effects[e->registryIndex];  // alive until we are done with it
        dropLoopListener(*keep);
        // Tested again because unregister indexes the list with registryIndex, and dropping the
        // listener came in between.
        if (registered(e)) unregister(*e);
    }
    if (sprite->parent()) sprite->removeSelf();
}

void clearAllEffects() {
    // Swapping the list out first means that code run by these removals meets an empty registry
    // and can't disturb the loop. The newest effects go first.
    std::vector<EffectSpritePtr> all;
    all.swap(st().effects);
    st().holes = 0;
    for (size_t i = all.size(); i-- > 0;) {
        if (!all[i]) continue;
        all[i]->registryIndex = static_cast<size_t>(-1);
        dropLoopListener(*all[i]);
        if (all[i]->parent()) all[i]->removeSelf();
    }
}

void checkAnimations() {
    closeUp();
    auto& fx = st().effects;
    // Runs backwards, so an erase shifts only entries already visited. Their indexes are stale
    // until the renumbering below.
    for (size_t i = fx.size(); i-- > 0;) {
        if (!fx[i]->parent() || fx[i]->removed()) {
            dropLoopListener(*fx[i]);
            fx[i]->registryIndex = static_cast<size_t>(-1);
            fx.erase(fx.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = 0; i < fx.size(); ++i) fx[i]->registryIndex = i;
}

void pauseAnimations(bool paused) {
    checkAnimations();
    // A copy, so effects added or removed while sprites start or stop can't invalidate the walk.
    const auto all = st().effects;
    for (const auto& s : all) {
        if (s->isPaused) continue;
        if (paused) {
            s->pause();
        } else {
            s->play();
        }
    }
}

// Leaves the stored speed alone, so sprites made later don't get this ratio; updateAnimationSpeed
// stores the new speed itself.
void addAnimationsSpeed(double ratio) {
    closeUp();
    const auto all = st().effects;
    for (const auto& s : all)
        if (!s->onStepClock()) s->timeScale *= ratio;
}

void updateAnimationSpeed(double speed) {
    // Written as a negation so that NaN is refused too. The stored speed thus stays above 0 and
    // can be divided by.
    if (!(speed > 0)) {
        plat::log("EffectsEngine: animation speed " + std::to_string(speed) + " ignored");
        return;
    }
    // Going from 2 to 3 gives 1.5: a sprite whose own scale is 0.5 moves from 1 to 1.5, which is
    // 0.5 × 3, so its own scale survives.
    const double ratio = speed / st().speed;
    if (ratio != 1) addAnimationsSpeed(ratio);
    st().speed = speed;
}

double speedFactor() { return st().speed; }

// Acts on the stage in use, so a battle's stage must be handed over with useStage first.
void setStepClock(plat::StepClockPtr clock, plat::GroupPtr scope) {
    Stage& s = stage();
    s.clock = clock;
    s.clockScope = scope;
    s.scoped = clock && scope;
}

plat::StepClockPtr stepClock() { return stage().clock.lock(); }

std::vector<std::string> sheetsInUse() {
    std::vector<std::string> keep;
    std::set<std::string> seen;
    closeUp();
    for (const auto& s : st().effects) {
        if (seen.insert(s->type).second) keep.push_back(s->type);
    }
    // A separate set, so a name used by both a sprite and a button is listed twice.
    std::set<std::string> seenButtons;
    for (const auto& b : Button::buttonsArray()) {
        if (seenButtons.insert(b->type).second) keep.push_back(b->type);
    }
    return keep;
}

void unloadTrash() { UnitsLoader::unloadTrash(sheetsInUse()); }

// The live list, not a copy: creating or removing effects during a walk can move entries or leave
// null slots.
const std::vector<EffectSpritePtr>& effectsArray() {
    closeUp();
    return st().effects;
}

bool isRegistered(const plat::Sprite* sprite) {
    return registered(dynamic_cast<const EffectSprite*>(sprite));
}

// Blanks the stage in use but doesn't switch stages, so a stage handed over by useStage loses its
// settings and stays in use.
void reset() {
    clearAllEffects();
    st().speed = 1;
    stage() = Stage{};
}

}  // namespace EffectsEngine
