/*
 * Builds a bag item's button and carries out its use. A tap runs through eventButtonClick to
 * tryToDo, which picks the effect by id and then reports that id to the owner through the callback
 * given to create. The item does not change the bag or its own count. The callback may remove the
 * item while tryToDo is still running, so that path holds what it needs in locals.
 */
#include "heroes/HeroMagicItem.h"

#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "heroes/Gutling.h"
#include "heroes/Hero.h"

namespace {
constexpr double S = GameData::SCALE_CONST;
}

std::shared_ptr<HeroMagicItem> HeroMagicItem::create(double x, double y, int itemId, const plat::GroupPtr& parent,
                                                     UseFn onUse, int count, const std::shared_ptr<Hero>& hero) {
    auto it = std::make_shared<HeroMagicItem>();
    it->id = itemId;
    it->count = count;
    it->onUse_ = std::move(onUse);
    it->hero_ = hero;
    it->group = plat::newGroup(parent.get());
    it->group->x = x;
    it->group->y = y;
    // The item owns the button, so the button's callback holds the item weakly; a strong pointer
    // would form a cycle.
    std::weak_ptr<HeroMagicItem> weak = it;
    it->button = Button::create(
        "buttons/magicItems/btnHeroItem" + std::to_string(itemId),
        [weak](const ButtonPtr&) {
            if (auto self = weak.lock()) self->eventButtonClick();
        },
        it->group, itemId, 0.0, 0.0);
    // A single item shows no number: count 1 gives the bare button, count 3 adds the badge with a
    // 3.
    if (count > 1) {
        it->badge_ = plat::newImage(it->group.get(), "images/Hero/MagicItemCount.png", 18 * S, 18 * S);
        it->text_ = plat::newText(it->group.get(), std::to_string(count), 20 * S, 16 * S, "Baldur", 18);
    }
    return it;
}

void HeroMagicItem::eventButtonClick() { tryToDo(0, 0); }

void HeroMagicItem::tryToDo(double, double) {
    // Keeps the item alive to the end of the call, since the owner may drop its last pointer in
    // the callback.
    auto self = shared_from_this();
    auto hero = hero_.lock();
    if (!hero || !GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    switch (id) {
        case 1:
            if (hero->isAlive()) {
                hero->man->addHp(hero->man->maxHp);
                EffectsEngine::createEffect(hero->man->x, hero->man->y, "manEffects/hero6/CastDownCircle", {}, {}, {},
                                            b.mcBackContainer);
                EffectsEngine::createEffect(hero->man->x, hero->man->y, "manEffects/castEffects/Attack3_1_67Effect",
                                            {}, {}, {}, b.mcEffectsContainer);
            }
            hero->addMana(hero->maxMana);
            break;
        case 2:
            Gutling::create(b.mcFireBallsLevel, 450);
            break;
        case 3:
            EffectsEngine::createEffect(136 * S, 21 * S, "manEffects/hero5/YellowBall", {}, 1.5, 1.5,
                                        b.mcMenuContainer);
            GameEngine::eventMonsterPass(-5);
            break;
        // An unknown id leaves before the callback, so nothing is reported as used.
        default:
            return;
    }
    if (onUse_) {
        // Called through a copy, because remove() clears onUse_ and would otherwise destroy the
        // function while it runs.
        auto cb = onUse_;
        cb(id);
    }
}

void HeroMagicItem::eventHide() {
    if (button) button->setUnActiv();
}

void HeroMagicItem::remove() {
    onUse_ = nullptr;
    if (badge_) badge_->removeSelf();
    if (text_) text_->removeSelf();
    badge_.reset();
    text_.reset();
    if (button) button->removeSelf();
    button.reset();
    if (group) group->removeSelf();
    group.reset();
}
