/*
 * Stacks an "on" and an "off" button at the same spot for music and for sound, and shows one of
 * each pair. A tap calls the SoundManager function and then refresh, which reads the setting back.
 * A setting changed elsewhere shows only after the next tap.
 */
#include "widgets/SoundMenu.h"

#include "core/SoundManager.h"

SoundMenuPtr SoundMenu::create(double x, double y, const plat::GroupPtr& parent) {
    auto m = std::make_shared<SoundMenu>();
    m->group = plat::newGroup(parent.get());
    m->group->name = "SoundMenu";
    m->group->x = x;
    m->group->y = y;
    // The menu owns the buttons and they hold these callbacks, so a strong pointer would keep the
    // menu alive in a circle.
    std::weak_ptr<SoundMenu> weak = m;
    auto tap = [weak](void (*action)()) {
        return [weak, action](const ButtonPtr&) {
            action();
            if (auto self = weak.lock()) self->refresh();
        };
    };
    m->btnMOn = Button::create(kMusicOn, tap(SoundManager::musicOn), m->group, {}, -40, 0);
    m->btnMOff = Button::create(kMusicOff, tap(SoundManager::musicOff), m->group, {}, -40, 0);
    m->btnSOn = Button::create(kSoundOn, tap(SoundManager::soundOn), m->group, {}, 40, 0);
    m->btnSOff = Button::create(kSoundOff, tap(SoundManager::soundOff), m->group, {}, 40, 0);
    m->refresh();
    return m;
}

void SoundMenu::refresh() {
    auto pair = [](const ButtonPtr& on, const ButtonPtr& off, bool isOn) {
        // After remove the buttons are null.
        if (!on || !off) return;
        if (isOn) {
            on->hide();
            off->show();
        } else {
            off->hide();
            on->show();
        }
    };
    pair(btnMOn, btnMOff, SoundManager::isMusicOn());
    pair(btnSOn, btnSOff, SoundManager::isSoundOn());
}

void SoundMenu::remove() {
    // Goes through the members' addresses so that the members themselves are reset.
    for (ButtonPtr* b : {&btnMOn, &btnMOff, &btnSOn, &btnSOff}) {
        if (*b) (*b)->removeSelf();
        b->reset();
    }
    if (group) group->removeSelf();
    group.reset();
}
