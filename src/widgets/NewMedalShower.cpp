/*
 * Shows queued medals one at a time. showMedal appends an id and showNext takes the front one when
 * nothing is on screen; show then chains grow, hold and fade, and finish clears the pop-up and
 * calls showNext again. g_showing keeps two pop-ups from overlapping. Each callback carries the
 * generation it was started in, so reset can make the older ones void.
 */
#include "widgets/NewMedalShower.h"

#include <cstdio>

#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/SoundManager.h"
#include "platform/Runtime.h"

namespace NewMedalShower {

namespace {
std::deque<int> g_queue;
bool g_showing = false;
plat::GroupPtr g_current;
int g_currentMedal = 0;
// Bumped by reset, so a transition of a dropped pop-up does nothing.
int g_generation = 0;

void showNext();

void finish(int generation) {
    // A pop-up started in generation 4 gets here with 4; if reset has since made it 5, the call
    // must not remove the newer pop-up or advance the queue.
    if (generation != g_generation) return;
    if (g_current) g_current->removeSelf();
    g_current.reset();
    g_currentMedal = 0;
    g_showing = false;
    showNext();
}

void show(int medalId) {
    g_showing = true;
    g_currentMedal = medalId;
    auto stage = plat::stage();
    auto group = plat::newGroup(stage.get());
    group->name = "medalPopup";
    group->x = kX;
    group->y = kY;
    g_current = group;

    plat::newImage(group.get(), "images/menu/awardsMenu/ShowerBack.png", 0, 0);
    plat::newImage(group.get(), awardPicture(medalId), 0, 0);
    auto name = plat::newText(group.get(), GameConstants::awardName(medalId), 0, 66, "DigitalStrip", 12);
    name->wrapWidth = 100;
    name->align = plat::TextAlign::Center;
    name->color = {60 / 255.0, 24 / 255.0, 1 / 255.0, 1};

    SoundManager::playSound("sndNewAward");
    // No parent: the burst goes where every effect without one goes.
    EffectsEngine::createEffect(kX, kY, "towers/TowerCreateEffect", {}, {}, {}, nullptr);

    group->xScale = group->yScale = 0.1;
    group->alpha = 0.1;
    const int generation = g_generation;
    plat::Tween grow;
    grow.time = kGrowMs;
    grow.easing = plat::Easing::InExpo;
    grow.xScale = 1;
    grow.yScale = 1;
    grow.alpha = 1;
    grow.onComplete = [group, generation] {
        if (generation != g_generation) return;
        plat::Tween fade;
        fade.time = kFadeMs;
        // The hold is simply the fade's delay: 500 + 3000 + 1000 ms make 4.5 seconds for each
        // medal.
        fade.delay = kHoldMs;
        fade.easing = plat::Easing::InExpo;
        fade.alpha = 0.1;
        fade.onComplete = [generation] { finish(generation); };
        // If the fade can't start, its completion will not come, so the pop-up is ended here;
        // otherwise g_showing would stay true and block the queue.
        if (!plat::transitionTo(group, fade).valid()) finish(generation);
    };
    if (!plat::transitionTo(group, grow).valid()) finish(generation);
}

void showNext() {
    if (g_showing || g_queue.empty()) return;
    const int id = g_queue.front();
    // Taken off before show, because show may call finish at once and come back here for the next
    // medal.
    g_queue.pop_front();
    show(id);
}
}  // namespace

void showMedal(int medalId) {
    // Duplicates are kept: the same id queued twice is shown twice.
    g_queue.push_back(medalId);
    showNext();
}

std::string awardPicture(int medalId) {
    char buf[40];
    // Pads to four digits; longer numbers are written in full, and any int fits the 40 characters.
    std::snprintf(buf, sizeof buf, "images/awards/Award%04d.jpg", medalId);
    return buf;
}

bool isShowing() { return g_showing; }
const std::deque<int>& queue() { return g_queue; }
plat::GroupPtr current() { return g_current; }
int currentMedal() { return g_currentMedal; }

void reset() {
    // Raised before anything is removed, so any callback still to come finds itself outdated.
    ++g_generation;
    if (g_current) {
        plat::cancelTransitionsOf(g_current.get());
        g_current->removeSelf();
    }
    g_current.reset();
    g_currentMedal = 0;
    g_showing = false;
    g_queue.clear();
}

}  // namespace NewMedalShower
