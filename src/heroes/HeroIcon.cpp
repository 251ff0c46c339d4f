/*
 * Builds a portrait from layered sprites and shows values by picking frames: the bars are full at
 * their last frame, while the fader is closed at frame 1 and open at its last. The lock state
 * decides whether a tap on the face reaches the callback, and changing it also closes or opens the
 * fader.
 */
#include "heroes/HeroIcon.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<HeroIcon> HeroIcon::create(double x, double y, const plat::GroupPtr& parent, int index, TapFn onTap,
                                           int face) {
    auto icon = std::make_shared<HeroIcon>();
    icon->index_ = index;
    icon->onTap_ = std::move(onTap);
    icon->group_ = plat::newGroup(parent.get());
    icon->group_->name = "heroIcon";
    const auto& g = icon->group_;
    icon->back_ = EffectsEngine::createSprite(0, 0, "hero/icon/heroIconBack", g, 1);
    icon->face_ = EffectsEngine::createSprite(0, 0, "hero/icon/heroFaceIcon", g, std::clamp(face, 1, 10));
    icon->hp_ = EffectsEngine::createSprite(0, 0, "hero/icon/heroHpCounter", g, 25);
    icon->mana_ = EffectsEngine::createSprite(0, 0, "hero/icon/heroManaCounter", g, 25);
    icon->fader_ = EffectsEngine::createSprite(0, 0, "hero/icon/heroIconFader", g, 25);
    // Last frames mean full bars and an open fader, yet locked_ starts true, so taps are ignored
    // until lockIcon(false).
    for (const auto& s : {icon->hp_, icon->mana_, icon->fader_})
        if (s) s->setFrame(s->numFrames());
    g->x = x;
    g->y = y;
    g->toBack();
    if (icon->face_) {
        icon->face_->isHitTestable = true;
        std::weak_ptr<HeroIcon> weak = icon;
        icon->touchId_ = icon->face_->addTouchListener([weak](const plat::TouchEvent& ev) {
            auto self = weak.lock();
            return self ? self->eventTouch(ev) : false;
        });
    }
    return icon;
}

bool HeroIcon::eventTouch(const plat::TouchEvent& ev) {
    if (locked_) return false;
    if (ev.phase == plat::TouchPhase::Ended && onTap_) {
        // Called through a copy, since the callback may remove this icon and so clear onTap_ while
        // it runs.
        auto cb = onTap_;
        cb(index_);
    }
    return true;
}

plat::Point HeroIcon::getPosition() const { return group_ ? plat::Point{group_->x, group_->y} : plat::Point{}; }

int HeroIcon::framesOf(const EffectSpritePtr& s) { return s ? std::max(1, s->numFrames()) : 25; }
int HeroIcon::frameOf(const EffectSpritePtr& s) { return s ? s->frame() : 0; }
int HeroIcon::hpFrame() const { return frameOf(hp_); }
int HeroIcon::manaFrame() const { return frameOf(mana_); }
int HeroIcon::faderFrame() const { return frameOf(fader_); }

void HeroIcon::setHpMana(double hp, double maxHp, double mana, double maxMana) {
    auto bar = [](const EffectSpritePtr& s, double v, double m) {
        if (!s) return;
        const int n = framesOf(s);
        v = std::max(0.0, v);
        // With 25 frames, 50 of 100 gives floor(24 * 0.5) + 1 = 13. Only a full value reaches the
        // last frame: 99 of 100 gives 24. A maximum of 0 or less shows frame 1.
        const double f = m > 0 ? std::floor((n - 1) * std::min(v, m) / m) + 1 : 1;
        s->setFrame(static_cast<int>(f));
    };
    bar(hp_, hp, maxHp);
    bar(mana_, mana, maxMana);
}

void HeroIcon::lockIcon(bool locked) {
    // A repeated call changes nothing, so it can't reset a fader that the countdown has partly
    // opened.
    if (locked == locked_) return;
    locked_ = locked;
    if (locked) setRestoreProgress(100, 100);
    else setRestoreProgress(1, 100);
}

void HeroIcon::setRestoreProgress(double left, double total) {
    if (!fader_ || total <= 0) return;
    const int n = framesOf(fader_);
    left = std::clamp(left, 0.0, total);
    // With 25 frames, 450 of 450 left gives frame 1, 225 gives 25 - 12 = 13 and 0 gives 25.
    fader_->setFrame(n - static_cast<int>(std::floor((n - 1) * left / total)));
}

void HeroIcon::remove() {
    // The listener is dropped while face_ still exists. Pointers are reset on the way, so a second
    // call finds nothing to do.
    if (face_ && touchId_) face_->removeTouchListener(touchId_);
    touchId_ = 0;
    onTap_ = nullptr;
    for (auto* s : {&back_, &face_, &hp_, &mana_, &fader_}) {
        if (*s) EffectsEngine::removeAnimation(*s);
        s->reset();
    }
    if (group_) group_->removeSelf();
    group_.reset();
}
