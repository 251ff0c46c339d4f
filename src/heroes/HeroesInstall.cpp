/*
 * Connects the heroes to the rest of the battle through tables of functions. install fills
 * HeroService for the battle, GameUnit::hooks for the units, HeroWorld for the traps and hints the
 * heroes use, and projectileWorld for passive effects of projectiles. Many entries pass straight
 * on to HeroManager, and bodyOf turns heroes into their bodies, so those callers deal in GameUnit
 * and need not know Hero. The lambdas look things up when called, so installing needs no running
 * battle.
 */
#include "heroes/HeroesInstall.h"

#include "battle/GameEngine.h"
#include "battle/HeroService.h"
#include "battle/LevelTrap.h"
#include "battle/SmallHelpManager.h"
#include "combat/Projectile.h"
#include "heroes/CastEffectAdder.h"
#include "heroes/Gutling.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroWorld.h"
#include "heroes/PasivSpells.h"
#include "heroes/casts/BigBossCast.h"
#include "heroes/casts/ElementalRocketCast.h"
#include "heroes/casts/TriplShotCast.h"

namespace HeroesInstall {
namespace {

// A missing hero gives a null body, so callers have one null to check whether no hero is selected
// or none exists.
GameUnitPtr bodyOf(const HeroPtr& h) { return h ? h->man : nullptr; }

// Reduces a unit type's passive skills to (type, count) pairs in their given order, so units and
// projectiles need not know the Hero type. Both tables below share it.
std::vector<std::pair<int, int>> pasivPairs(int unitType) {
    std::vector<std::pair<int, int>> out;
    for (const auto& p : Hero::getPasivSkills(unitType)) out.emplace_back(p.type, p.count);
    return out;
}

}  // namespace

// The HeroService table is built complete and installed in one go. The other tables are changed
// entry by entry, so entries not named here keep what they held.
void install() {
    HeroService::Calls c;
    c.doSome = [] { HeroManager::doSome(); };
    c.unselect = [] { HeroManager::unselect(); };
    c.getSelectedHero = [] { return bodyOf(HeroManager::getSelectedHero()); };
    c.isHeroBody = [](const GameUnitPtr& u) {
        if (!u) return false;
        for (const HeroPtr& h : HeroManager::heroes())
            if (h->man == u) return true;
        return false;
    };
    c.eventHyroSelected = [](const GameUnitPtr& u) { HeroManager::eventHyroSelected(u); };
    // The heroes go first, then the guns, and the shot count returns to 0 so that it does not
    // carry over into another battle.
    c.eventEndGame = [] {
        HeroManager::eventEndGame();
        Gutling::removeAll();
        TriplShotCast::shotsCount = 0;
    };
    c.newHero = [](int level, int heroNum, double x, double y) {
        // An empty list means this is the battle's first hero, so the shot count starts at 0;
        // adding a second hero leaves a running count alone.
        if (HeroManager::heroes().empty()) TriplShotCast::shotsCount = 0;
        return bodyOf(HeroManager::newHero(level, heroNum, x, y));
    };
    // Writes mana and maxMana only when the body belongs to a hero. On false both keep the
    // caller's values, so the result must be checked before they are used.
    c.heroMana = [](const GameUnitPtr& body, double& mana, double& maxMana) {
        for (const HeroPtr& h : HeroManager::heroes())
            if (h->man == body) {
                mana = h->mana;
                maxMana = h->maxMana;
                return true;
            }
        return false;
    };
    c.firstHeroBody = [] { return bodyOf(HeroManager::getFirstHero()); };
    c.secondHeroBody = [] { return bodyOf(HeroManager::getSecondHero()); };
    c.addEffect = [](double x, double y, const std::string& sheet, const plat::GroupPtr& parent,
                     const GameUnitPtr& unit) { HeroManager::addEffect(x, y, sheet, parent, unit); };
    c.removeEffect = [] { HeroManager::removeEffect(); };
    c.addShopCompanions = [](const std::vector<int>& before) { HeroManager::addShopCompanions(before); };
    c.orderHero = [](int hero, double x, double y, bool apply) { return HeroManager::orderHero(hero, x, y, apply); };
    c.castMagic = [](int magic, double x, double y, bool apply) { return HeroManager::castMagic(magic, x, y, apply); };
    c.newGutling = [](const plat::GroupPtr& layer, int frames) { Gutling::create(layer, frames); };
    // The rocket is given a start point and a team in place of a caster, so it can be fired with
    // no hero behind it. The pointer made here lasts just for this statement.
    c.elementalRocket = [](double fromX, double fromY, int team, double x, double y, int power) {
        std::make_shared<ElementalRocketCast>(CastSource{fromX, fromY, team}, x, y, power)->execute();
    };
    HeroService::install(std::move(c));

    GameUnit::Hooks& k = GameUnit::hooks;
    k.eventHeroDie = [](const GameUnitPtr& u) { HeroManager::eventHeroDie(u); };
    k.eventHpChanged = [](const GameUnitPtr& u) { HeroManager::eventHpChanged(u); };
    k.castEffect = [](const GameUnitPtr& u) { CastEffectAdder::eventDoMove(u); };
    // The power is looked up at each call, not stored at install, so the hook follows what
    // Hero::getMagicData returns at that time.
    k.magicPower = [](int magicType) { return Hero::getMagicData(magicType).power; };
    k.pasivSkills = pasivPairs;
    k.firstHeroBody = [] { return bodyOf(HeroManager::getFirstHero()); };
    k.bossCast = [](const GameUnitPtr& u) { bossCast(u); };
    k.tripleShot = [](const GameUnitPtr& u) { TriplShotCast::doShot(u); };
    k.pasivHit = [](const GameUnitPtr& u, int passive, int level) { PasivSpells::pasivHit(u, passive, level); };
    k.pasivTimer = [](const GameUnitPtr& u, int passive, int level) { PasivSpells::pasivTimer(u, passive, level); };

    // The traps the magics lay and the first-use hints are the battle's own;
    // a shop hook a test installed is kept. The trap is only made here: the
    // magic lays it on the battle's list, once.
    HeroWorld::calls().createLevelTrap = [](int kind, const plat::GroupPtr& layer, double x, double y, int facing,
                                            int team, int power) -> TrapEntryPtr {
        // With no battle running there is no trap, and the caller has to cope with null.
        if (!GameEngine::active()) return nullptr;
        return LevelTrap::create(kind, layer, x, y, facing, team, power);
    };
    HeroWorld::Calls& hw = HeroWorld::calls();
    hw.showSmallHelp = [](int id, const plat::ObjectPtr& anchor, const std::string& sheet, const std::string& edge) {
        SmallHelpManager::showHelp(id, anchor, sheet, edge);
    };
    hw.hideSmallHelp = [](int id) { SmallHelpManager::hideHelp(id); };
    hw.isSmallHelpShowed = [](int id) { return SmallHelpManager::isHelpShowed(id); };

    ProjectileWorld& w = projectileWorld();
    w.pasivSkills = pasivPairs;
    // Projectiles pass the shooter's type rather than its body, so a hit can be settled without
    // the shooter at hand.
    w.passiveSpell = [](int magicType, int level, const GameUnitPtr& target, int shooterType) {
        PasivSpells::boltHit(magicType, level, target, shooterType);
    };
}

}  // namespace HeroesInstall
