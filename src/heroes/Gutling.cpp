/*
 * Runs a gun that slides in, fires at an aim point the player can move, and slides out again.
 * Sprite loops drive the stages: create() plays move1, whose loop starts the firing; eventFrame()
 * counts frames and shoots until the duration is over, then plays move3, whose loop calls
 * spinDown(), and the end of that slide calls remove(). The battle's gun list holds a strong
 * reference to each gun until then, while callbacks hold weak ones. Position and rotation both
 * follow from the aim.
 */
#include "heroes/Gutling.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "combat/FireBall.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/multitouch.h"

namespace {

constexpr double S = GameData::SCALE_CONST;
constexpr double kPi = 3.14159265358979323846;

using Guns = std::vector<GutlingPtr>;
Guns& list() { return GameEngine::current().modules.get<Guns>(GameEngine::BattleModule::MachineGuns); }

plat::Point offField() { return {850 * S + 150, 650 * S + 150}; }

}  // namespace

const std::vector<GutlingPtr>& Gutling::guns() { return list(); }

plat::Point Gutling::placeFor(double ax, double ay) {
    // Each axis takes the larger of its resting value and the aim plus o, so the gun keeps its
    // distance to the right of and below the aim. (512, 384) gives o = 149.3 and the resting (850,
    // 650); (800, 600) gives o = 233.3 and (1033.3, 833.3).
    const double o = (ax + ay) / 6;
    return {ax > 850 - o ? ax + o : 850, ay > 650 - o ? ay + o : 650};
}

double Gutling::rotationFor(double ax, double ay) {
    const plat::Point p = placeFor(ax, ay);
    // For the aim (512, 384) the angle from aim to gun is about 38.2 degrees, so the rotation is
    // about -51.8.
    return -90 + std::atan2(p.y - ay, p.x - ax) * 180 / kPi;
}

GutlingPtr Gutling::create(const plat::GroupPtr& parent, int frames) {
    auto g = std::make_shared<Gutling>();
    g->duration_ = frames;
    list().push_back(g);
    g->group_ = plat::newGroup(parent.get());
    g->group_->name = "gutling";
    const plat::Point off = offField();
    g->group_->x = off.x;
    g->group_->y = off.y;
    g->group_->rotation = -55;
    g->body_ = EffectsEngine::createObject(0, 0, "gutlingGun/gunHole", g->group_, {{1, 55}, {56, 7}, {63, 43}});
    g->wood_ = plat::newImage(g->group_.get(), "images/Hero/gunWood.png", 0, 100);
    g->fire_ = EffectsEngine::createAnimation(0, -150, "gutlingGun/gunFire", g->group_);
    if (g->fire_) {
        g->fire_->pause();
        g->fire_->isVisible = false;
    }
    if (GameEngine::active()) {
        GameEngine::Battle& b = GameEngine::current();
        bool aimed = false;
        if (GameUnitPtr u = GameEngine::getUnitInPos(400 * S, 300 * S, 1000 * S, TEAM_PLAYER, false)) {
            const UnitPoint p = u->getNextPosition(90);
            g->setAim(p.x, p.y);
            aimed = true;
        }
        (void)b;
        if (!aimed) g->setAim(512, 384);
    }
    const plat::Point place = placeFor(g->aimX_, g->aimY_);
    plat::Tween t;
    t.time = 1000;
    t.x = place.x;
    t.y = place.y;
    t.rotation = rotationFor(g->aimX_, g->aimY_);
    // The handle is kept so that eventFrame() or remove() can end the slide early.
    g->move_ = plat::transitionTo(g->group_, t);
    if (g->body_) {
        g->body_->setSequence("move1");
        g->body_->play();
        // The gun holds the body and the body holds this listener, so a strong reference here
        // would form a cycle and keep both alive.
        std::weak_ptr<Gutling> weak = g;
        g->spriteListener_ = g->body_->addSpriteListener([weak](const plat::SpriteEvent& ev) {
            auto self = weak.lock();
            if (!self || ev.phase != plat::SpritePhase::Loop || !self->body_) return;
            const std::string& seq = self->body_->sequence();
            if (seq == "move1") self->startFiring();
            else if (seq == "move3") self->spinDown();
        });
    }
    SoundManager::playSound("MinigunStarting");
    return g;
}

void Gutling::startFiring() {
    // A set listener means the gun already fires; a second one would count every frame twice.
    if (removed_ || frameListener_) return;
    if (body_) {
        body_->setSequence("move2");
        body_->play();
    }
    if (fire_) {
        fire_->isVisible = true;
        fire_->play();
    }
    SoundManager::playLoopSound("MinigunLoop");
    std::weak_ptr<Gutling> weak = weak_from_this();
    frameListener_ = plat::addFrameListener([weak] {
        if (auto self = weak.lock()) self->eventFrame();
    });
    if (auto top = multitouch::topObject()) {
        // The object is remembered with the id, because another one may be on top by the time the
        // listener is removed.
        touchTarget_ = top;
        touchId_ = top->addTouchListener([weak](const plat::TouchEvent& ev) {
            if (auto self = weak.lock()) self->setAim(ev.x, ev.y);
            return false;  // the same taps still reach heroes and towers
        });
    }
}

void Gutling::eventFrame() {
    if (removed_ || !GameEngine::active() || GameEngine::current().isPause) return;
    // Counted only past the return above, so a paused battle doesn't use up the gun's time.
    ++count_;
    const plat::Point p = placeFor(aimX_, aimY_);
    if (group_) {
        // A slide still running from create() would keep moving the group against the position set
        // here.
        plat::cancelTransition(move_);
        group_->x = p.x;
        group_->y = p.y;
        group_->rotation = rotationFor(aimX_, aimY_);
    }
    // Only even counts act. With a duration of 300, counts 2 to 270 give 135 shots and 272 to 300
    // give 15 empty clicks; count 301 ends the firing.
    if (count_ % 2 == 0 && count_ <= duration_) {
        if (count_ > duration_ - 30) {
            SoundManager::playSound("EmotyShot");
            ++clicks_;
            if (!loopStopped_) {
                loopStopped_ = true;
                SoundManager::stopLoopSound("MinigunLoop");
                if (fire_) {
                    fire_->pause();
                    fire_->isVisible = false;
                }
            }
        } else {
            shot();
        }
    }
    if (count_ > duration_) {
        if (frameListener_) plat::removeFrameListener(frameListener_);
        frameListener_ = 0;
        if (touchTarget_ && touchId_) touchTarget_->removeTouchListener(touchId_);
        touchTarget_.reset();
        touchId_ = 0;
        if (body_) {
            body_->setSequence("move3");
            body_->play();
        }
        SoundManager::playSound("MinigunEnding");
    }
}

void Gutling::shot() {
    ++shots_;
    GameEngine::Battle& b = GameEngine::current();
    const double ix = aimX_ + std::floor((b.rng.uniform() - 0.5) * 30 * S);
    const double iy = aimY_ + std::floor((b.rng.uniform() - 0.5) * 30 * S);
    GameEngine::bigBum(ix, iy, SPLASH_RANGE, DEMAGE, 0, true, TEAM_NOBODY);
    EffectsEngine::createEffect(ix, iy, "effects/SmokeCartoon");
    const plat::Point p = placeFor(aimX_, aimY_);
    const double th = (rotationFor(aimX_, aimY_) - 90) * kPi / 180;
    // The shell leaves from the side of the gun away from the aim: about (991, 743) for the aim
    // (512, 384).
    const double ex = p.x - 180 * std::cos(th), ey = p.y - 150 * std::sin(th);
    const double tx = 400 * S + 200 * b.rng.uniform();
    // Whole steps of flight, so the shell lands on a step like every other.
    const int flight = static_cast<int>(std::floor(20 + 10 * b.rng.uniform()));
    GameEngine::fireBallFall(ex, ey, tx, 700 * S, 0, 0, FireBall::GILZA_TYPE, flight);
}

void Gutling::spinDown() {
    if (removed_) return;
    // Stops move3 from looping again, which would start a second slide.
    if (body_) body_->pause();
    const plat::Point off = offField();
    plat::Tween t;
    t.time = 1000;
    t.x = off.x;
    t.y = off.y;
    t.rotation = -55;
    std::weak_ptr<Gutling> weak = weak_from_this();
    t.onComplete = [weak] {
        if (auto self = weak.lock()) self->remove();
    };
    if (group_) move_ = plat::transitionTo(group_, t);
}

void Gutling::remove() {
    if (removed_) return;
    removed_ = true;
    // The list may hold the last strong reference, so this one keeps the gun alive past the erase
    // at the end.
    auto self = shared_from_this();
    plat::cancelTransition(move_);
    if (frameListener_) plat::removeFrameListener(frameListener_);
    frameListener_ = 0;
    if (touchTarget_ && touchId_) touchTarget_->removeTouchListener(touchId_);
    touchTarget_.reset();
    touchId_ = 0;
    if (body_ && spriteListener_) body_->removeSpriteListener(spriteListener_);
    spriteListener_ = 0;
    // Covers a gun removed before eventFrame() reached the empty clicks and stopped the loop
    // itself.
    if (!loopStopped_ && frameListener_ == 0) SoundManager::stopLoopSound("MinigunLoop");
    for (auto* s : {&body_, &fire_}) {
        if (*s) EffectsEngine::removeAnimation(*s);
        s->reset();
    }
    if (wood_) wood_->removeSelf();
    wood_.reset();
    if (group_) group_->removeSelf();
    group_.reset();
    auto& l = list();
    l.erase(std::remove(l.begin(), l.end(), self), l.end());
}

void Gutling::removeAll() {
    // A copy, because remove() erases from the list while this loop runs.
    auto all = list();
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->remove();
    list().clear();
}
