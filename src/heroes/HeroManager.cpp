/*
 * Keeps the heroes of the current battle and turns touches into selection and orders. The state
 * sits in one State stored with the battle and reached through st(). selectHero marks a hero and
 * has a timer put up a touch catcher; a touch then reaches eventStageClick, which either picks
 * another hero or sends the point through PlayerActions to the rules in orderHero. An order that
 * is carried out ends that hero's selection, and unselect takes down the catcher, the marker and
 * the waiting timer together. Hero indexes passed between these functions count from 1, in order
 * of creation.
 */
#include "heroes/HeroManager.h"

#include <algorithm>

#include "battle/GameEngine.h"
#include "battle/PlayerActions.h"
#include "battle/UnitsInfoWindow.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/multitouch.h"
#include "heroes/HeroIcon.h"
#include "heroes/HeroMagicIcon.h"
#include "heroes/HeroMagicMenu.h"
#include "platform/Runtime.h"
#include "widgets/MaskedBack.h"

namespace HeroManager {
namespace {

// The order marker takes one of two forms. With onUnit set, the sprite belongs to a unit and is
// removed through that unit by sheet name; otherwise it is a free animation removed by its sprite.
// The unit is held weakly, so a marker does not keep a body alive.
struct Marker {
    EffectSpritePtr sprite;
    std::string sheet;
    GameUnitWeak unit;
    bool onUnit = false;
};

// heroes owns while selected is weak, so the selection cannot keep a removed hero alive.
// catcherTimer is set between selectHero and the moment the catcher goes up.
struct State {
    std::vector<HeroPtr> heroes;
    std::weak_ptr<Hero> selected;
    Marker marker;
    std::shared_ptr<plat::Rect> catcher;
    plat::GroupPtr listenTarget;
    int listenId = 0;
    GameTimerPtr catcherTimer;
};

State& st() { return GameEngine::current().modules.get<State>(GameEngine::BattleModule::Heroes); }

constexpr double S = GameData::SCALE_CONST;

// A flying target needs a hero with a second attack; orderHero turns a failed check into a move to
// the tapped point.
bool canAttack(const HeroPtr& hero, const GameUnitPtr& target) {
    return target && hero->man && !(target->isFlying && !hero->man->isHaveSecondAttack);
}

}  // namespace

const std::vector<HeroPtr>& heroes() { return st().heroes; }

HeroPtr newHero(int level, int heroNum, double x, double y) {
    if (!GameEngine::active()) return nullptr;
    State& s = st();
    HeroPtr hero = Hero::create(level, heroNum);
    const int k = static_cast<int>(s.heroes.size());
    // k is the count before this hero joins, so the first portrait gets index 1 and the second
    // index 2, 75 * S further right. eventIconClick reads the same index.
    hero->icon = HeroIcon::create(50 * S - INDENT() + 75 * S * k, 80 * S, GameEngine::current().mcMenuContainer, k + 1,
                                  [](int index) { eventIconClick(index); }, hero->type);
    // The body is made before the hero joins the list, so a lookup made meanwhile does not find
    // this hero.
    hero->createHero(x, y);
    s.heroes.push_back(hero);
    return hero;
}

HeroPtr getFirstHero() { return st().heroes.empty() ? nullptr : st().heroes[0]; }
HeroPtr getSecondHero() { return st().heroes.size() < 2 ? nullptr : st().heroes[1]; }
HeroPtr getSelectedHero() { return st().selected.lock(); }

HeroPtr getHeroByMan(const GameUnitPtr& unit) {
    if (unit)
        for (const HeroPtr& h : st().heroes)
            if (h->man == unit) return h;
    // A null unit takes the same way out as an unknown one: a log line and null.
    plat::log("NO_HERO");
    return nullptr;
}

HeroPtr getHeroByType(int unitType) {
    for (const HeroPtr& h : st().heroes)
        if (h->man && h->man->type == unitType) return h;
    plat::log("NO_HERO");
    return nullptr;
}

void eventIconClick(int index) {
    const auto& list = st().heroes;
    if (index >= 1 && static_cast<size_t>(index) <= list.size()) selectHero(list[static_cast<size_t>(index - 1)]);
}

void eventHyroSelected(const GameUnitPtr& unit) {
    if (!unit) return;
    for (const HeroPtr& h : st().heroes)
        if (h->man == unit) {
            selectHero(h);
            return;
        }
}

// Selecting works as a toggle: choosing the hero already selected just clears the selection. A
// null, dead or removed hero also clears the old selection and sets none.
void selectHero(const HeroPtr& hero) {
    if (!GameEngine::active()) return;
    for (const TowerPtr& t : GameEngine::current().towerArray)
        if (t) t->hideTweenMenu();
    HeroPtr was = getSelectedHero();
    if (was) unselect();
    if (!hero || was == hero) return;
    // Nobody to command: a dead body, or one a cast has taken off the field.
    if (hero->removed() || !hero->isAlive()) return;
    st().selected = hero;
    hero->setSelected();
    if (st().catcherTimer) GameTimersManager::removeTimer(st().catcherTimer);
    // The catcher goes up from a timer, not inside the tap being handled, so that tap is not also
    // taken as an order. By then the hero may have been unselected or destroyed, hence the second
    // check.
    st().catcherTimer = GameTimersManager::addTimer(0, [] {
        st().catcherTimer.reset();
        if (getSelectedHero()) addStageListener();
    });
    if (auto& w = GameEngine::current().unitsInfoWindow) w->setMan(hero->man);
    playSomeVoice();
    MaskedBack::show();
}

void unselect() {
    State& s = st();
    if (GameEngine::active())
        if (auto& w = GameEngine::current().unitsInfoWindow) w->hide();
    MaskedBack::hide();
    if (s.catcherTimer) GameTimersManager::removeTimer(s.catcherTimer);
    s.catcherTimer.reset();
    removeStageListener();
    removeEffect();
    HeroPtr h = s.selected.lock();
    // Cleared before setUnSelected, so code called from there already sees no selected hero; h
    // keeps the hero alive meanwhile.
    s.selected.reset();
    if (h) h->setUnSelected();
}

void addStageListener() {
    State& s = st();
    // A repeated call must not add another catcher and listener, as removeStageListener can undo
    // just one.
    if (s.catcher || !GameEngine::active()) return;
    s.catcher = plat::newRect(GameEngine::current().mcEffectsContainer.get(), 0, 0, 1024, 768);
    s.catcher->anchorX = s.catcher->anchorY = 0;
    s.catcher->x = s.catcher->y = 0;
    // Almost clear at 0.01 alpha yet hit-testable, so it can take touches without hiding the
    // field.
    s.catcher->fill = {1, 1, 1, 0.01};
    s.catcher->isHitTestable = true;
    s.catcher->name = "heroTouchCatcher";
    if (auto top = multitouch::topObject()) {
        // The listener hangs on the topmost object, not on the catcher. Its target and id are kept
        // because another object may be on top when it is removed.
        s.listenTarget = top;
        s.listenId = top->addTouchListener([](const plat::TouchEvent& ev) { return eventStageClick(ev); });
    }
}

void removeStageListener() {
    State& s = st();
    if (s.listenTarget && s.listenId) s.listenTarget->removeTouchListener(s.listenId);
    s.listenTarget.reset();
    s.listenId = 0;
    if (s.catcher) s.catcher->removeSelf();
    s.catcher.reset();
}

bool hasStageListener() { return static_cast<bool>(st().catcher); }

// Returns false just for a tap where the field takes no order; that tap shows a cross and keeps
// the selection. Touch phases other than the end return true without acting, and a dead or missing
// hero clears the selection.
bool eventStageClick(const plat::TouchEvent& ev) {
    HeroPtr hero = getSelectedHero();
    if (!hero || !hero->isAlive() || !GameEngine::active()) {
        unselect();
        return true;
    }
    if (ev.phase != plat::TouchPhase::Ended) return true;
    const double x = ev.x, y = ev.y;
    const auto& list = st().heroes;
    // Turns the position in the list into the 1-based index that orderHero expects: the second
    // hero gives 1 + 1 = 2.
    const int index = static_cast<int>(std::find(list.begin(), list.end(), hero) - list.begin()) + 1;
    const PlayerActions::OrderHero order{index, x, y};
    if (order.query().error == PlayerActions::Refusal::kOffField) {
        EffectsEngine::createEffect(x, y, "ShowPlaceCross");
        return false;
    }
    removeEffect();
    // A tap on a hero's body picks that hero rather than giving an order.
    if (GameUnitPtr friendUnit = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, true); friendUnit && friendUnit->isHero) {
        // Tapping the selected hero itself just unselects it. Another hero is picked from a timer,
        // outside this touch, through a weak pointer because the body may be gone by then.
        unselect();
        if (friendUnit != hero->man) {
            GameUnitWeak w = friendUnit;
            GameTimersManager::addTimer(0, [w] {
                if (auto u = w.lock()) eventHyroSelected(u);
            });
        }
        return true;
    }
    order.execute();
    return true;
}

// The checks come first and change nothing, so apply = false is a pure query. The error names the
// first check that failed: the index, then the hero's life, then the height of the point. Heights
// of exactly 50 * S and 550 * S are accepted.
PlayerActions::Result orderHero(int index, double x, double y, bool apply) {
    namespace R = PlayerActions::Refusal;
    const auto& list = st().heroes;
    if (index < 1 || static_cast<size_t>(index) > list.size()) return {R::kNoHero};
    const HeroPtr hero = list[static_cast<size_t>(index - 1)];
    if (hero->removed() || !hero->isAlive()) return {R::kHeroDead};
    // The top strip and the magic bar's strip take no orders.
    if (y < 50 * S || y > 550 * S) return {R::kOffField};
    if (!apply) return {};
    removeEffect();
    GameUnitPtr target = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, false);
    if (canAttack(hero, target)) {
        hero->man->attackTarget(target);
        EffectsEngine::createEffect(target->hartPoint.x, target->hartPoint.y, "TowerEffectFight", {}, {}, {},
                                    target->mcGuyContainer);
    } else {
        hero->man->moveTo(x, y, false, true);
        EffectsEngine::createEffect(x, y, "TowerEffectMoveTo");
        SoundManager::playSound("sndFlag");
    }
    // An order ends the hero's selection.
    if (getSelectedHero() == hero) {
        // The voice comes first, since playSomeVoice without a type reads the selected hero. An
        // order to a hero that is not selected leaves the selection alone.
        playSomeVoice();
        unselect();
    }
    return {};
}

// The first icon with this magic gives the answer even when it refuses; a later hero with the same
// magic is not tried.
PlayerActions::Result castMagic(int magicType, double x, double y, bool apply) {
    for (const HeroPtr& h : st().heroes) {
        if (!h->magicMenu) continue;
        for (const HeroMagicIconPtr& icon : h->magicMenu->icons())
            if (icon && icon->type == magicType) return apply ? icon->cast(x, y) : icon->castQuery(x, y);
    }
    return {PlayerActions::Refusal::kNoSuchMagic};
}

void removeEffect() {
    Marker& m = st().marker;
    if (m.onUnit) {
        if (auto u = m.unit.lock()) u->removeEffect(m.sheet);
    } else if (m.sprite) {
        EffectsEngine::removeAnimation(m.sprite);
    }
    // Resetting the whole marker makes a second call harmless.
    m = Marker{};
}

void addEffect(double x, double y, const std::string& name, const plat::GroupPtr& parent, const GameUnitPtr& unit) {
    Marker& m = st().marker;
    // A live marker with the same sheet and the same owner is reused and moved, so repeated calls
    // do not restart its animation. A change of sheet or unit replaces it.
    const bool same = m.sprite && !m.sprite->removed() && m.sheet == name && m.onUnit == static_cast<bool>(unit) &&
                      (!unit || m.unit.lock() == unit);
    if (!same) {
        removeEffect();
        m.sheet = name;
        m.onUnit = static_cast<bool>(unit);
        m.unit = unit;
        m.sprite = unit ? unit->addEffect(x, y, name) : EffectsEngine::createAnimation(x, y, name, parent);
    }
    if (m.sprite) {
        m.sprite->x = x;
        m.sprite->y = y;
    }
}

bool hasMarker() { return static_cast<bool>(st().marker.sprite); }
std::string markerSheet() { return st().marker.sheet; }

void eventHpChanged(const GameUnitPtr& unit) {
    for (const HeroPtr& h : st().heroes)
        if (h->man == unit) h->refreshIcon();
}

void eventHeroDie(const GameUnitPtr& unit) {
    for (const HeroPtr& h : st().heroes) {
        if (h->man != unit) continue;
        // The selection is dropped before the hero handles its death, so the catcher and marker do
        // not outlast it.
        if (getSelectedHero() == h) unselect();
        h->eventHeroDie();
        return;
    }
}

void doSome() {
    // Walked by index: a hero's step may add a hero (a script reacting to a
    // respawn) without invalidating the walk.
    const size_t n = st().heroes.size();
    for (size_t i = 0; i < n && i < st().heroes.size(); ++i) {
        // A copy, not a reference: it holds the hero through its step even if the list changes.
        HeroPtr h = st().heroes[i];
        h->doSome();
    }
}

void addShopCompanions(const std::vector<int>& shopBefore) {
    HeroPtr first = getFirstHero();
    if (!first || !first->isAlive()) return;
    const auto& now = GameData::get().shopArray;
    // Ids count from 1, and an id beyond the list counts as not owned. Going from 0 to 1 of a
    // companion item gives a companion, going from 1 to 2 does not.
    auto owned = [](const std::vector<int>& v, int id) {
        return id >= 1 && static_cast<size_t>(id) <= v.size() && v[static_cast<size_t>(id - 1)] > 0;
    };
    // A companion item owned before the shop opened already gave its companion.
    for (const Hero::ShopCompanion& c : Hero::SHOP_COMPANIONS)
        if (owned(now, c.item) && !owned(shopBefore, c.item))
            first->man->createSomeFriends(c.unitType, 0, true, "manEffects/TPEffect");
}

void eventEndGame() {
    unselect();
    State& s = st();
    // The heroes are moved out first, so code reached from remove() finds an empty list rather
    // than half-removed heroes. They go in reverse order of creation.
    auto list = std::move(s.heroes);
    s.heroes.clear();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->remove();
    s.selected.reset();
}

void playSomeVoice(int unitType) {
    // Zero or less stands for the selected hero's type; a positive type is played as given.
    if (unitType <= 0) {
        HeroPtr h = getSelectedHero();
        if (!h || !h->man) return;
        unitType = h->man->type;
    }
    SoundManager::playVoice(unitType);
}

}  // namespace HeroManager
