/*
 * Fills two hooks of the reference policy, orderHero and castFirstMagic. Both go through
 * selectFirst, which answers null unless the first hero is alive, present and selected. A cast
 * attempt leaves by way of HeroManager::unselect whether it works or not.
 */
#include "app/ReferenceHeroes.h"

#include "battle/ReferencePolicy.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "platform/Display.h"

namespace ReferenceHeroes {

namespace {

plat::TouchEvent tapAt(double x, double y) {
    plat::TouchEvent ev;
    ev.phase = plat::TouchPhase::Ended;
    ev.x = x;
    ev.y = y;
    return ev;
}

// The portrait of the first hero, as the player taps it; answers the hero
// once it is the selected one.
HeroPtr selectFirst() {
    HeroPtr hero = HeroManager::getFirstHero();
    if (!hero || !hero->isAlive() || hero->removed()) return nullptr;
    // Clicks only when another hero or none is selected. The selection is then read again, since
    // the click alone does not prove that it took.
    if (HeroManager::getSelectedHero() != hero) HeroManager::eventIconClick(1);
    return HeroManager::getSelectedHero() == hero ? hero : nullptr;
}

}  // namespace

void install() {
    auto& h = ReferencePolicy::hooks();
    h.orderHero = [](double x, double y) {
        if (selectFirst()) HeroManager::eventStageClick(tapAt(x, y));
    };
    h.castFirstMagic = [](double x, double y) {
        HeroPtr hero = selectFirst();
        if (!hero || !hero->magicMenu || hero->magicMenu->icons().empty()) {
            HeroManager::unselect();
            return false;
        }
        const HeroMagicIconPtr& icon = hero->magicMenu->icons().front();
        if (!icon || !icon->button || icon->button->locked || !icon->button->enabled) {
            HeroManager::unselect();
            return false;
        }
        // The click gives no result here, so a cast is read from its traces: less mana than
        // before, or an icon that is cooling.
        const double manaBefore = hero->mana;
        icon->eventButtonClick();
        if (icon->isButtonActiv()) {
            // An aimed magic: the friend it helps is the hero itself.
            const bool friendly = icon->aim() == MagicTables::Aim::Friend;
            icon->eventStageClick(friendly ? tapAt(hero->man->x, hero->man->y) : tapAt(x, y));
            // An icon still active after the field tap did not use its aim, so it is put down.
            if (icon->isButtonActiv()) icon->unselectIt();
        }
        const bool cast = hero->mana < manaBefore || icon->cooling();
        HeroManager::unselect();
        return cast;
    };
}

}  // namespace ReferenceHeroes
