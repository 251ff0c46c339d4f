/*
 * Shows a grave with a number that falls by one for each player unit death reported to manDie.
 * When it reaches zero, a unit of the scenario team is created on the spot, the picture and number
 * go, and a medal flag is set. The empty group stays until remove is called.
 */
#include "battle/LevelGrave.h"

#include "battle/GameEngine.h"
#include "core/EffectsEngine.h"
#include "core/SoundManager.h"

LevelGrave::LevelGrave(const plat::GroupPtr& layer, double x, double y) : x_(x), y_(y) {
    group_ = plat::newGroup(layer.get());
    group_->name = "levelGrave";
    group_->x = x;
    group_->y = y;
    loadAnimation();
}

void LevelGrave::loadAnimation() {
    if (!group_) return;
    image_ = plat::newImage(group_.get(), "images/grave.png", -44, -62);
    if (image_) image_->anchorX = image_->anchorY = 0;
    text_ = plat::newText(group_.get(), std::to_string(counter_), -7, -38, "Baldur", 20);
    text_->color = {1, 0, 0, 1};
    text_->rotation = 13;
}

// Resetting both handles makes a second call do nothing, as when remove follows a finished
// countdown.
void LevelGrave::unLoadAnimation() {
    if (image_) image_->removeSelf();
    if (text_) text_->removeSelf();
    image_.reset();
    text_.reset();
}

void LevelGrave::manDie(int team) {
    // Once the counter is at zero later deaths are ignored, so the unit rises only once.
    if (team != TEAM_PLAYER || counter_ <= 0 || !GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    --counter_;
    if (text_) text_->text = std::to_string(counter_);
    EffectsEngine::createEffect(x_, y_ - 30, "manEffects/hero2/Hero2CastEffect", {}, {}, {}, b.mcEffectsContainer);
    if (counter_ > 0) return;
    GameEngine::createManInPos(x_, y_, kRisenType, TEAM_SCENARIO);
    EffectsEngine::createEffect(x_, y_, "manEffects/hero8/GreenHideSmoke", {}, {}, {}, b.mcEffectsContainer);
    EffectsEngine::createEffect(x_, y_, "manEffects/hero2/GreenCircleSlow", {}, {}, {}, b.mcEffectsContainer);
    SoundManager::playSound("sndHero3Cast4");
    unLoadAnimation();
    b.medalFlags.isTobrinRice = true;
}

// Takes the picture and number out before the group that holds them.
void LevelGrave::remove() {
    unLoadAnimation();
    if (group_) group_->removeSelf();
    group_.reset();
}
