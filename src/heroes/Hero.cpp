/*
 * Computes hero stats and rewards from fixed tables and saved skill levels, and carries a hero
 * through a battle: body, death, grave, respawn and mana. create writes the stats into the shared
 * body record, but the hero has no body until createHero places one in an active battle.
 * eventHeroDie starts a countdown that doSome, called once per step, runs down until it calls
 * createHero again. Timers hold the hero weakly and check removed_, so a late one does nothing
 * after remove.
 */
#include "heroes/Hero.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "combat/ManData.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"

const std::vector<int> Hero::HERO_SKINS = {
    UnitType::SYLVA_THE_RANGER, UnitType::MORWEN_THE_WITCH, UnitType::BRANN_THE_BEASTLORD, UnitType::KORG_STONEFIST,
    UnitType::ILYRA_FLAMECALLER, UnitType::TAMSIN_QUICKSHOT, UnitType::VEYRA_THE_STORM, UnitType::DUSK_THE_BLADE,
    UnitType::RANGER_CAPTAIN, UnitType::LORD_COMMANDER, UnitType::ALDRIC_THE_BOLD, UnitType::NESSA_FROSTVEIL,
    UnitType::GARTH_IRONHIDE, UnitType::LUNE_SHADOWSTEP};
const std::vector<int> Hero::HERO_HP = {100, 100, 120, 140, 100, 110, 120, 120, 100, 120, 100, 100, 100, 100};
const std::vector<int> Hero::HERO_HP_BONUS = {12, 8, 20, 40, 8, 10, 15, 20, 10, 20};
const std::vector<int> Hero::HERO_MANA = {100, 120, 80, 60, 150, 200, 150, 80, 90, 80, 100, 100, 100, 100};
const std::vector<int> Hero::HERO_MANA_BONUS = {12, 15, 10, 8, 18, 24, 15, 10, 12, 10};
const std::vector<int> Hero::HERO_DEMAGE = {3, 2, 2, 3, 2, 3, 3, 6, 4, 3, 6, 6, 6, 6};
const std::vector<int> Hero::HERO_DEMAGE_BONUS = {1, 1, 1, 1, 1, 2, 2, 2, 1, 2};
// Indexed by level: 800 opens level 1 and 5310400 opens level 20. The last threshold is repeated,
// so reading the level after MAX_LEVEL stays in range.
const std::vector<double> Hero::MAIN_HERO_LEVEL_XP_ARRAY = {
    0,      800,    1400,   3200,   5600,    9600,    15200,   24000,   37600,   57600,   88000,
    133600, 202400, 305600, 460800, 693600, 1043200, 1568000, 2356000, 3537600, 5310400, 5310400};
const std::vector<Hero::ShopCompanion> Hero::SHOP_COMPANIONS = {{4, UnitType::LOYAL_HOUND}, {8, UnitType::EMBER_HOUND}};

namespace {

// Turns a 1-based hero number into an index. v.at throws std::out_of_range for 0 or for a number
// past the table, so callers clamp first or pass a number found in a table.
int at(const std::vector<int>& v, int heroNum) { return v.at(static_cast<size_t>(heroNum - 1)); }

}  // namespace

int Hero::levelXp(int row, int column) {
    // Rows above 20 repeat row 20; a survival win with nothing completed
    // still reads row 1.
    row = std::clamp(row, 1, 20);
    column = std::clamp(column, 1, 4);
    static const int k[] = {1, 3, 4, 5};
    // A row is worth half as much again as the one before, and the fraction is cut: row 5, column
    // 1 gives 200 * 5.0625 = 1012.5, so 1012; row 3, column 2 gives 200 * 2.25 * 3 = 1350.
    return static_cast<int>(std::floor(200 * std::pow(1.5, row - 1) * k[column - 1]));
}

int Hero::levelGold(int level) {
    level = std::clamp(level, 1, 30);
    if (level == 1) return 70;
    if (level <= 3) return 100;
    if (level == 4) return 150;
    return 200;
}

// Keeps look-ups in the ten-entry bonus tables in range: heroes 11 to 14 get the stats of hero 10.
int Hero::statsHero(int heroNum) { return std::clamp(heroNum, 1, 10); }

// Base plus level times bonus, with the level held to 0..20: hero 4 at level 5 has 140 + 5 * 40 =
// 340. Mana and damage below follow the same form.
double Hero::maxHpOf(int heroNum, int level) {
    const int h = statsHero(heroNum);
    return at(HERO_HP, h) + std::clamp(level, 0, MAX_LEVEL) * at(HERO_HP_BONUS, h);
}
double Hero::maxManaOf(int heroNum, int level) {
    const int h = statsHero(heroNum);
    return at(HERO_MANA, h) + std::clamp(level, 0, MAX_LEVEL) * at(HERO_MANA_BONUS, h);
}
double Hero::demageOf(int heroNum, int level) {
    const int h = statsHero(heroNum);
    return at(HERO_DEMAGE, h) + std::clamp(level, 0, MAX_LEVEL) * at(HERO_DEMAGE_BONUS, h);
}

// A hero or slot number outside the saved table reads as level 0, so callers can pass numbers
// unchecked. A stored -1 is raised to 0 as well.
int Hero::learnedLevel(int heroNum, int slot) {
    const GameData& g = GameData::get();
    if (heroNum < 1 || static_cast<size_t>(heroNum) > g.HerosMagicsArray.size()) return 0;
    const auto& row = g.HerosMagicsArray[static_cast<size_t>(heroNum - 1)];
    if (slot < 1 || static_cast<size_t>(slot) > row.size()) return 0;
    return std::clamp(row[static_cast<size_t>(slot - 1)], 0, slot == 4 ? 2 : 4);
}

// A unit type that is not in HERO_SKINS yields an empty list, and so does a hero without a row in
// the magic table. Passive skills at level 0 are left out.
std::vector<Hero::PasivSkill> Hero::getPasivSkills(int unitType) {
    std::vector<PasivSkill> out;
    const auto it = std::find(HERO_SKINS.begin(), HERO_SKINS.end(), unitType);
    if (it == HERO_SKINS.end()) return out;
    const int heroNum = static_cast<int>(it - HERO_SKINS.begin()) + 1;
    if (static_cast<size_t>(heroNum) > GameData::HeroTypesMagics.size()) return out;
    for (int slot = 1; slot <= GameData::kMagicSlots; ++slot) {
        const int magic = GameData::heroTypeMagic(heroNum, slot);
        const int level = learnedLevel(heroNum, slot);
        if (GameData::isPassiveMagic(magic) && level > 0) out.push_back({magic, level});
    }
    return out;
}

// Searches row by row, so the first hero that lists the magic wins; row and position become the
// 1-based heroNum and slot. A magic found in no row returns all zeros, which reads as power 0.
Hero::MagicData Hero::getMagicData(int magicType) {
    for (size_t r = 0; r < GameData::HeroTypesMagics.size(); ++r) {
        const auto& row = GameData::HeroTypesMagics[r];
        const auto it = std::find(row.begin(), row.end(), magicType);
        if (it == row.end()) continue;
        MagicData d;
        d.heroNum = static_cast<int>(r) + 1;
        d.heroType = at(HERO_SKINS, d.heroNum);
        d.magic = static_cast<int>(it - row.begin()) + 1;
        d.power = learnedLevel(d.heroNum, d.magic);
        return d;
    }
    return {};
}

// Slot 4 costs two points a level, the other slots one: a level 10 hero with 3 in slot 1, 2 in
// slot 4 and nothing else has spent 3 + 4 = 7 and has 3 left.
int Hero::getHeroFreeSkills(int heroNum) {
    const GameData& g = GameData::get();
    if (heroNum < 1 || static_cast<size_t>(heroNum) > g.heroLevelsArray.size()) return 0;
    int spent = 0;
    // A slot marked -1 (not available) spends nothing.
    for (int slot = 1; slot <= GameData::kMagicSlots; ++slot)
        spent += learnedLevel(heroNum, slot) * (slot == 4 ? 2 : 1);
    return g.heroLevelsArray[static_cast<size_t>(heroNum - 1)] - spent;
}

// ---- the object ---------------------------------------------------------------

std::shared_ptr<Hero> Hero::create(int level, int heroNum) {
    auto h = std::make_shared<Hero>();
    h->type = statsHero(heroNum);
    h->currentLevel = std::clamp(level, 0, MAX_LEVEL);
    // The body record is shared: every body made from it from now on takes
    // this hero's stats.
    ManData& rec = ManDataStore::mutableRecord(at(HERO_SKINS, h->type));
    const double d = demageOf(h->type, h->currentLevel);
    // Indexes 1 and 2 are written below, so a shorter array is grown first; entries already there
    // are kept.
    if (rec.demageArray.size() < 4) rec.demageArray.resize(4, 0);
    if (rec.randomDemageArray.size() < 4) rec.randomDemageArray.resize(4, 0);
    rec.demageArray[1] = rec.demageArray[2] = d;
    // The random part is half the base, rounded down: hero 8 at level 20 has 6 + 20 * 2 = 46, so
    // 23 here.
    rec.randomDemageArray[1] = rec.randomDemageArray[2] = std::floor(d / 2);
    rec.maxHp = maxHpOf(h->type, h->currentLevel);
    h->maxMana = maxManaOf(h->type, h->currentLevel);
    h->mana = h->maxMana;
    // Made last, so the menu receives a hero whose type and mana are already set.
    h->magicMenu = HeroMagicMenu::create(h);
    return h;
}

void Hero::refreshIcon() {
    if (icon && man) icon->setHpMana(man->hp, man->maxHp, mana, maxMana);
}

// Gives the hero a new body at x, y, whether for a respawn or a change of form. Does nothing once
// the hero is removed or while no battle is active.
void Hero::createHero(double x, double y, int unitType, bool recreated, bool noCompanions) {
    (void)recreated;
    if (removed_ || !GameEngine::active()) return;
    if (unitType <= 0) unitType = at(HERO_SKINS, type);
    // Must be zero before removeGrave runs below, because that drops a pending grave timer only
    // when no respawn is counting.
    respawn_ = 0;
    GameUnitPtr body = GameEngine::createManInPos(x, y, unitType, TEAM_PLAYER);
    if (!body) return;
    // A living old body hands its children to the new one before it is deleted; a dead one is
    // simply replaced as man.
    if (man && !man->isDead) {
        man->changeChildrensParent(body);
        man->deleteIt();
    }
    man = body;
    // Companions also come again with a respawn, since doSome leaves noCompanions false. Types 9
    // and 10 never bring them.
    if (!noCompanions && type != 9 && type != 10) {
        GameData& g = GameData::get();
        for (const ShopCompanion& c : SHOP_COMPANIONS)
            if (g.shopCount(c.item) > 0) man->createSomeFriends(c.unitType, 0, true, "manEffects/TPEffect");
    }
    man->isHero = true;
    refreshIcon();
    if (icon) icon->lockIcon(false);
    removeGrave();
}

// Swaps a living hero's body where it stands and sets a timer to swap it back. Both swaps pass
// noCompanions, or each would summon the companions again.
void Hero::changeHeroSkin(int unitType, int steps) {
    if (!isAlive()) return;
    createHero(man->x, man->y, unitType, true, true);
    // A second change during a form restarts the time; otherwise the first timer would end the new
    // form early.
    if (skinTimer_) GameTimersManager::removeTimer(skinTimer_);
    std::weak_ptr<Hero> weak = weak_from_this();
    skinTimer_ = GameTimersManager::addTimer(steps, [weak] {
        auto self = weak.lock();
        // A hidden hero comes back by its cast: the form's end does not bring
        // it back early. (A beast that died took this timer with it.)
        if (!self || self->removed_ || !self->isAlive()) return;
        // Type 0 selects the hero's own skin. After this call man is the new body, so the effect
        // below is placed on that one.
        self->createHero(self->man->x, self->man->y, 0, true, true);
        const UnitPoint h = self->man->heart();
        EffectsEngine::createEffect(h.x, h.y, "manEffects/hero3/BeastHide");
        SoundManager::playSound("sndBeast2");
    });
}

// Health is capped at the body's maximum and ignored for a dead hero; mana is kept within
// 0..maxMana either way.
void Hero::setLifeMana(double hp, double newMana) {
    if (man && !man->isDead) man->hp = std::min(hp, man->maxHp);
    mana = std::clamp(newMana, 0.0, maxMana);
    if (man && !man->isDead) man->haveDemage(0, 0);
    refreshIcon();
}

// A negative delta spends mana. The menu is told the clamped total, not the delta.
void Hero::addMana(double delta) {
    mana = std::clamp(mana + delta, 0.0, maxMana);
    if (magicMenu) magicMenu->eventManaChanged(mana);
    refreshIcon();
}

void Hero::eventHeroDie() {
    if (removed_) return;
    respawn_ = RESPAWN_TIME;
    // The beast's end would otherwise swap out the body that respawns.
    if (skinTimer_) GameTimersManager::removeTimer(skinTimer_);
    skinTimer_.reset();
    if (icon) {
        icon->setHpMana(0, man ? man->maxHp : 1, mana, maxMana);
        icon->lockIcon(true);
    }
    // Copied now, because man can point at another body by the time the grave timer fires.
    const double gx = man ? man->x : 0, gy = man ? man->y : 0;
    if (graveTimer_) GameTimersManager::removeTimer(graveTimer_);
    std::weak_ptr<Hero> weak = weak_from_this();
    graveTimer_ = GameTimersManager::addTimer(90, [weak, gx, gy] {
        if (auto self = weak.lock(); self && !self->removed_) self->showGrave(gx, gy);
    });
    if (GameEngine::active()) GameEngine::current().medalFlags.isHeroDie = true;
}

void Hero::showGrave(double gx, double gy) {
    removeGrave();
    if (!GameEngine::active()) return;
    grave_ = EffectsEngine::createAnimation(gx, gy, "hero/HeroGrave", GameEngine::current().mcUnitsContainer);
    if (!grave_) return;
    std::weak_ptr<EffectSprite> g = grave_;
    // When the animation first loops it is put on its last frame and stopped there, so the grave
    // stays on the field. The listener holds the sprite weakly, since a shared pointer stored in
    // the sprite's own listener would keep it alive.
    graveListener_ = grave_->addSpriteListener([g](const plat::SpriteEvent& ev) {
        auto s = g.lock();
        if (!s || ev.phase != plat::SpritePhase::Loop) return;
        s->setFrame(s->numFrames());
        s->pause();
        s->isPaused = true;
    });
}

void Hero::removeGrave() {
    // During a countdown the timer is left alone: showGrave calls this from that very timer,
    // normally while respawn_ is still above 0.
    if (graveTimer_ && respawn_ == 0) {
        GameTimersManager::removeTimer(graveTimer_);
        graveTimer_.reset();
    }
    if (!grave_) return;
    if (graveListener_) grave_->removeSpriteListener(graveListener_);
    graveListener_ = 0;
    EffectsEngine::removeAnimation(grave_);
    grave_.reset();
}

void Hero::setSelected() {
    if (man) man->setSelected();
    if (magicMenu) magicMenu->showMenu();
}

void Hero::setUnSelected() {
    if (man) man->setUnSelected();
    if (magicMenu) magicMenu->hideMenu();
}

void Hero::doSome() {
    if (removed_) return;
    if (magicMenu) magicMenu->doSome();
    if (respawn_ > 0) {
        --respawn_;
        if (icon) icon->setRestoreProgress(respawn_, RESPAWN_TIME);
        // Fires at 1 rather than 0, and createHero then sets respawn_ to 0 itself. Starting from
        // 450, this is the 449th step.
        if (respawn_ == 1) {
            const double bx = man ? man->x : 0, by = man ? man->y : 0;
            createHero(bx, by, 0, true);
            if (man) HeroManager::playSomeVoice(man->type);
            if (icon && GameEngine::active()) {
                const plat::Point p = icon->getPosition();
                EffectsEngine::createEffect(p.x, p.y, "towers/TowerCreateEffect", {}, {}, {},
                                            GameEngine::current().mcMenuContainer);
            }
        }
    }
    // Runs for a dead hero too. With manaRegen at 2, 1200 steps bring back 20 mana.
    if (++regen_ >= 120) {
        regen_ = 0;
        addMana(manaRegen);
    }
}

void Hero::remove() {
    if (removed_) return;
    // Set before anything is torn down, so that a call coming back in, such as eventHeroDie or
    // createHero, returns at once.
    removed_ = true;
    for (auto* t : {&graveTimer_, &skinTimer_}) {
        if (*t) GameTimersManager::removeTimer(*t);
        t->reset();
    }
    removeGrave();
    if (icon) icon->remove();
    if (man) man->deleteIt();
    if (magicMenu) magicMenu->remove();
}
