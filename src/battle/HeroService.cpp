/*
 * Forwards the battle's calls to the hero functions held in one shared table, and gives a neutral
 * answer where an entry is empty. The order marker differs: without installed functions it is
 * drawn here, from a single shared record. Each new marker request either moves the current one or
 * replaces it.
 */
#include "battle/HeroService.h"

namespace HeroService {
namespace {
Calls& table() {
    static Calls c;
    return c;
}

// The marker shown by the fallback code. The unit is held weakly, so a marker does not keep its
// unit alive.
struct Marker {
    EffectSpritePtr sprite;
    std::string sheet;
    GameUnitWeak unit;
    bool onUnit = false;
};
Marker& marker() {
    static Marker m;
    return m;
}
}  // namespace

// Replaces the whole table without merging: an entry left empty in calls loses its earlier
// function.
void install(Calls calls) { table() = std::move(calls); }

void doSome() {
    if (table().doSome) table().doSome();
}
void unselect() {
    if (table().unselect) table().unselect();
}
GameUnitPtr getSelectedHero() { return table().getSelectedHero ? table().getSelectedHero() : nullptr; }
bool isHeroBody(const GameUnitPtr& unit) { return table().isHeroBody ? table().isHeroBody(unit) : false; }
void eventHyroSelected(const GameUnitPtr& unit) {
    if (table().eventHyroSelected) table().eventHyroSelected(unit);
}
void eventEndGame() {
    // Goes first and runs even without heroes, so a marker drawn here does not outlast the battle.
    removeEffect();
    if (table().eventEndGame) table().eventEndGame();
}

GameUnitPtr newHero(int heroLevel, int heroNum, double x, double y) {
    return table().newHero ? table().newHero(heroLevel, heroNum, x, y) : nullptr;
}
bool heroMana(const GameUnitPtr& body, double& mana, double& maxMana) {
    return table().heroMana ? table().heroMana(body, mana, maxMana) : false;
}
GameUnitPtr firstHeroBody() { return table().firstHeroBody ? table().firstHeroBody() : nullptr; }
GameUnitPtr secondHeroBody() { return table().secondHeroBody ? table().secondHeroBody() : nullptr; }

void removeEffect() {
    if (table().removeEffect) return table().removeEffect();
    Marker& m = marker();
    if (m.onUnit) {
        // A marker on a unit is taken off through that unit, by sheet name; if the unit is gone,
        // only the record is cleared.
        if (auto u = m.unit.lock()) u->removeEffect(m.sheet);
    } else if (m.sprite) {
        EffectsEngine::removeAnimation(m.sprite);
    }
    m = Marker{};
}

void addEffect(double x, double y, const std::string& sheet, const plat::GroupPtr& parent, const GameUnitPtr& unit) {
    if (table().addEffect) return table().addEffect(x, y, sheet, parent, unit);
    Marker& m = marker();
    // The same sheet on the same unit, or on none both times, reuses the sprite. Moving from unit
    // A to unit B, or from a unit to bare ground, makes a new one.
    const bool same = m.sprite && !m.sprite->removed() && m.sheet == sheet && m.onUnit == static_cast<bool>(unit) &&
                      (!unit || m.unit.lock() == unit);
    if (!same) {
        // Must precede the assignments below: it needs the old sheet and unit to find the old
        // marker, and then resets the whole record.
        removeEffect();
        m.sheet = sheet;
        m.onUnit = static_cast<bool>(unit);
        m.unit = unit;
        m.sprite = unit ? unit->addEffect(x, y, sheet) : EffectsEngine::createAnimation(x, y, sheet, parent);
    }
    if (m.sprite) {
        m.sprite->x = x;
        m.sprite->y = y;
    }
}

// ---- level scripts ------------------------------------------------------------
void newGutling(const plat::GroupPtr& layer, int durationFrames) {
    if (table().newGutling) table().newGutling(layer, durationFrames);
}
void elementalRocket(double fromX, double fromY, int team, double x, double y, int power) {
    if (table().elementalRocket) table().elementalRocket(fromX, fromY, team, x, y, power);
}

// ---- heroes: the item shop over the battle ----------------------------------

void addShopCompanions(const std::vector<int>& shopBefore) {
    if (table().addShopCompanions) table().addShopCompanions(shopBefore);
}

PlayerActions::Result orderHero(int hero, double x, double y, bool apply) {
    if (!table().orderHero) return {PlayerActions::Refusal::kNoHero};
    return table().orderHero(hero, x, y, apply);
}

PlayerActions::Result castMagic(int magicType, double x, double y, bool apply) {
    if (!table().castMagic) return {PlayerActions::Refusal::kNoSuchMagic};
    return table().castMagic(magicType, x, y, apply);
}

}  // namespace HeroService
