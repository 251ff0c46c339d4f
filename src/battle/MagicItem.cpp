/*
 * Takes a level device from button press to effect and through its recharge. A press reaches
 * doMagic: the cannon puts up a screen-wide touch catcher and waits for a release, while the stun
 * machine goes straight to tryToDo. tryToDo locks the button and starts the countdown, then
 * eventTimeToAttack sets the effects on game timers. doSome runs the countdown and resetButton
 * makes the device ready again. Delayed work holds copied coordinates and weak pointers, so it
 * never keeps the device alive.
 */
#include "battle/MagicItem.h"

#include <cmath>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/SoundManager.h"
#include "core/multitouch.h"

namespace {

GameEngine::Battle& B() { return GameEngine::current(); }

// Runs fn after the given game steps, if the battle is still on.
void later(int steps, std::function<void()> fn) {
    GameTimersManager::addTimer(steps, [fn = std::move(fn)] {
        if (GameEngine::active()) fn();
    });
}

}  // namespace

namespace GameEngine {

// Three blasts, 7, 14 and 21 steps after the call, each scattered by up to 50 units on both axes.
// The battle is looked up inside the callback, when the blast happens.
void sheepFire(double x, double y) {
    for (int k = 1; k <= 3; ++k)
        later(7 * k, [x, y] {
            Battle& b = current();
            const double bx = x + b.rng.range(-50, 50), by = y + b.rng.range(-50, 50);
            bigBum(bx, by, 50, 100, 0, true, TEAM_PLAYER);
            EffectsEngine::createEffect(bx, by, "effects/BotleBang", {}, {}, {}, b.mcUnitsContainer);
            SoundManager::playSound("sndBarrelExplosion");
        });
}

void stunDemage(double x, double y, double radius, int stunSteps, double damage, int team) {
    setStun(x, y, radius, stunSteps, true, 1, team);
    bigBum(x, y, radius, damage, 0, true, team);
}

std::shared_ptr<MagicItem> createMagicItem(int type, double x, double y, const plat::GroupPtr& layer) {
    if (!active()) return nullptr;
    auto m = MagicItem::create(x, y, type, layer);
    addTrap(m);
    return m;
}

}  // namespace GameEngine

// init must follow the creation of the shared_ptr, as it takes weak_from_this for the button's
// callback.
std::shared_ptr<MagicItem> MagicItem::create(double x, double y, int type, const plat::GroupPtr& layer) {
    auto m = std::shared_ptr<MagicItem>(new MagicItem());
    m->x_ = x;
    m->y_ = y;
    m->type_ = type;
    m->layer_ = layer;
    m->init();
    return m;
}

void MagicItem::init() {
    const double S = GameData::SCALE_CONST;
    model_ = plat::newGroup(layer_.get());
    model_->name = "magicItem";
    model_->x = x_;
    model_->y = y_;
    // The item owns the button and the button owns the callback, so a strong pointer would form a
    // cycle that is never freed.
    std::weak_ptr<MagicItem> weak = weak_from_this();
    auto makeButton = [&] {
        button_ = Button::create(
            "buttons/BtnFire",
            [weak](const ButtonPtr&) {
                if (auto m = weak.lock()) m->eventButtonClick();
            },
            model_, type_, 0.0, 0.0);
    };
    if (type_ == TYPE_STUN_ROUND_BUTTON) {
        const UnitsLoader::FrameRanges ranges = {{1, 1}, {25, 1}, {2, 24}, {25, 1}, {25, 1}, {25, 1}};
        machine_ = EffectsEngine::createObject(0, 0, "buttons/btnMashine2", model_, ranges);
        if (machine_) machine_->setSequence("move1");
        makeButton();
    } else {
        makeButton();
    }
    const bool cannon = type_ == TYPE_FIRE_BUTTON;
    progress_ = EffectsEngine::createSprite(cannon ? 90 * S : 0, cannon ? 0 : 30 * S, "traps/FireProgressLine", model_,
                                            1);
    // The line rests on its last frame, hidden until a recharge. max keeps the frame at 1 or more
    // if the sheet reports none.
    if (progress_) {
        const int n = progress_->sheet() ? progress_->sheet()->frameCount() : 1;
        progress_->setFrame(std::max(1, n));
        progress_->isVisible = false;
    }
}

void MagicItem::eventButtonClick() {
    if (!button_ || !button_->enabled || button_->locked) return;
    doMagic();
}

// Relies on eventButtonClick having checked that the button exists. For the cannon a second press
// while aiming calls the aim off.
void MagicItem::doMagic() {
    if (type_ == TYPE_FIRE_BUTTON) {
        if (button_->activ) {
            eventHide();
        } else if (!button_->locked) {
            addHideRect();
            button_->setActiv();
        }
    } else if (!button_->locked) {
        // The stun machine strikes around its own position, so the target is a dummy.
        tryToDo(0, 0);
    }
}

// At most one catcher exists, and aiming() is defined by its presence. It is almost transparent,
// takes touches all the same, and is put behind the other objects of its layer.
void MagicItem::addHideRect() {
    if (catcher_ || !GameEngine::active()) return;
    catcher_ = plat::newRect(B().mcEffectsContainer.get(), 512, 384, 1024, 768);
    catcher_->fill = {1, 1, 1, 0.01};
    catcher_->isHitTestable = true;
    catcher_->toBack();
    std::weak_ptr<MagicItem> weak = weak_from_this();
    catcher_->addTouchListener([weak](const plat::TouchEvent& ev) {
        auto m = weak.lock();
        return m ? m->eventStageClick(ev) : true;
    });
}

void MagicItem::removeHideRect() {
    if (catcher_) catcher_->removeSelf();
    catcher_.reset();
    if (marker_) EffectsEngine::removeAnimation(marker_);
    marker_.reset();
}

// Answers true on every path, so the touch counts as handled. Pressing sets the marker and moving
// drags it; only the release fires.
bool MagicItem::eventStageClick(const plat::TouchEvent& ev) {
    if (!GameEngine::active()) return true;
    const plat::Point p = multitouch::getScalePoint({ev.x, ev.y});
    switch (ev.phase) {
        case plat::TouchPhase::Moved:
            if (marker_) {
                marker_->x = p.x;
                marker_->y = p.y;
            }
            break;
        case plat::TouchPhase::Began:
            if (marker_) EffectsEngine::removeAnimation(marker_);
            marker_ = EffectsEngine::createAnimation(p.x, p.y, "manEffects/hero3/HeelCircle", B().mcBackContainer, 0.0,
                                                     1.0, 1.0);
            break;
        case plat::TouchPhase::Cancelled:
            // A touch the system took away was never a choice of target.
            eventHide();
            break;
        case plat::TouchPhase::Ended: {
            GameUnitPtr u = GameEngine::getUnitInCube(p.x, p.y, TEAM_NOBODY);
            // Releasing over an invisible unit fires nothing and leaves the catcher and marker up,
            // so the player is still aiming.
            if (u && u->isInvisible) break;
            tryToDo(p.x, p.y);
            // Firing has already cleared the aim through showFader; this call matters when tryToDo
            // returned early because of a running recharge.
            removeHideRect();
            break;
        }
        default: break;
    }
    return true;
}

void MagicItem::eventHide() {
    removeHideRect();
    if (button_) button_->setUnActiv();
    if (machine_) machine_->setSequence("move1");
}

// The order matters: showFader sets the machine back to move1, which would undo the move3 that
// eventTimeToAttack starts.
void MagicItem::tryToDo(double x, double y) {
    if (recharging_) return;
    showFader(kRecharge);
    eventTimeToAttack(x, y);
}

void MagicItem::showFader(int steps) {
    eventHide();
    // The cap matters because resetButton runs with 1 step still left: a press at that moment
    // would otherwise give 3601.
    remaining_ = std::min(kRecharge, remaining_ + steps);
    if (button_) button_->lock();
    if (progress_) {
        progress_->setFrame(1);
        progress_->isVisible = true;
    }
    recharging_ = true;
}

// Only the cannon uses the target. Its shell takes 30 steps, and sheepFire then adds its own
// delays. For the stun machine the order in steps is bang 7, cracks and second sound 10, stun with
// 50 damage over a radius of 170 at 13, and move4 at 24.
void MagicItem::eventTimeToAttack(double x, double y) {
    if (!GameEngine::active()) return;
    GameEngine::Battle& b = B();
    if (type_ == TYPE_FIRE_BUTTON) {
        SoundManager::playSound("sndShipShot");
        EffectsEngine::createEffect(100, 550, "traps/ShipShotEffect", {}, {}, {}, b.mcEffectsContainer);
        later(30, [x, y] { GameEngine::sheepFire(x, y); });
        return;
    }
    const double mx = x_, my = y_;
    std::weak_ptr<plat::Group> back = b.mcBackContainer;
    later(10, [mx, my, back] {
        Cues::CreateScaleRoundEmiter(mx, my, "manEffects/hero4/CrackEffect", 170, 8, back.lock(), false, false, 3,
                                         1, 0.5, false)
            .execute();
    });
    later(13, [mx, my] { GameEngine::stunDemage(mx, my, 170, 150, 50, TEAM_PLAYER); });
    if (machine_) {
        machine_->setSequence("move3");
        machine_->play();
        std::weak_ptr<EffectSprite> m = machine_;
        later(24, [m] {
            if (auto s = m.lock()) s->setSequence("move4");
        });
    }
    std::weak_ptr<plat::Group> layer = layer_;
    later(7, [mx, my, layer] {
        EffectsEngine::createEffect(mx, my, "casts/MashineBang", {}, {}, {}, layer.lock());
    });
    SoundManager::playSound("sndBarrelExplosion");
    later(10, [] { SoundManager::playSound("sndFire"); });
}

// Always answers false: the device outlasts its shots and goes only through clearIt.
bool MagicItem::doSome() {
    if (remaining_ > 0) {
        if (progress_) {
            const int n = progress_->sheet() ? std::max(1, progress_->sheet()->frameCount()) : 1;
            // Maps the time gone to frames 1 to n. With 50 frames and 1800 steps left it is
            // floor(50 - 25) + 1 = 26; min holds the result at the last frame.
            progress_->setFrame(std::min(
                n, static_cast<int>(std::floor(n - n * static_cast<double>(remaining_) / kRecharge)) + 1));
        }
        --remaining_;
        if (remaining_ == 1) resetButton();
    }
    return false;
}

void MagicItem::resetButton() {
    if (button_) button_->unLock();
    if (progress_) {
        const int n = progress_->sheet() ? progress_->sheet()->frameCount() : 1;
        progress_->setFrame(std::max(1, n));
        progress_->isVisible = false;
    }
    recharging_ = false;
    if (machine_) machine_->setSequence("move1");
}

// The catcher and marker live in the battle's layers, not in model_, so removing the model would
// leave them behind. The flag makes later calls do nothing.
void MagicItem::clearIt() {
    if (cleared_) return;
    cleared_ = true;
    removeHideRect();
    if (button_) button_->removeSelf();
    button_.reset();
    if (machine_) EffectsEngine::removeAnimation(machine_);
    machine_.reset();
    if (progress_) EffectsEngine::removeAnimation(progress_);
    progress_.reset();
    if (model_) model_->removeSelf();
    model_.reset();
}
