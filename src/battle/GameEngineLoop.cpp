// The per-frame callback and the game step, game speed and pause.
#include <algorithm>

#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "battle/HelpShowIcon.h"
#include "battle/UnitsInfoWindow.h"
#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"
#include "core/SoundManager.h"
#include "battle/HeroService.h"

namespace GameEngine {

namespace {

// Steps the entries of a list from the last to the first of the list as the
// pass found it; an entry that reports itself finished leaves the list.
template <class Ptr>
void stepFinishing(std::vector<Ptr>& list) {
    const std::vector<Ptr> snapshot = list;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        const Ptr& p = *it;
        if (!p || !p->doSome()) continue;
        auto at = std::find(list.begin(), list.end(), p);
        if (at != list.end()) list.erase(at);
    }
}

}  // namespace

void eventEnterFrame() {
    if (!active()) return;
    Battle& b = current();
    if (b.isPause) return;
    if (b.unitsInfoWindow) b.unitsInfoWindow->update();
    const int steps = b.speedConst;
    for (int i = 0; i < steps; ++i) {
        // A step that paused or ended the battle is the frame's last: nothing
        // acts under a result panel or after the battlefield was cleared.
        if (!active() || b.isPause) break;
        doGameStep();
    }
    if (!active()) return;
    depthSort(b.mcUnitsContainer);
    testGameOwer();
}

void doGameStep() {
    Battle& b = current();
    if (!b.generationPause) generateMans();

    const size_t n = b.manArray.size();
    for (size_t i = 0; i < n && i < b.manArray.size(); ++i) {
        GameUnitPtr u = b.manArray[i];
        if (u) u->doSome();
    }
    // One pass that keeps the order, however many units went this step.
    if (std::erase_if(b.manArray, [](const GameUnitPtr& u) { return !u || u->isCanDelete; }) > 0) ++b.manArrayStamp;

    stepFinishing(b.fireballsArray);
    stepFinishing(b.hpOutArray);
    stepFinishing(b.trapsArray);
    const std::vector<TowerPtr> towers = b.towerArray;
    for (auto it = towers.rbegin(); it != towers.rend(); ++it)
        if (*it) (*it)->doSome();
    GameTimersManager::doStep();
    HeroService::doSome();
    // Sprites and step-timed transitions advance after the step's logic, so
    // their events come in the same order at either speed.
    if (b.clock) b.clock->step();
    ++b.stepCount;
}

void pauseGame(bool paused) {
    Battle& b = current();
    // Nothing resumes the battle under a help page; the page does it itself.
    if (!paused && HelpShowIcon::isWindowShowed()) return;
    b.isPause = paused;
    if (paused) {
        SoundManager::pauseLoopSounds();
        EffectsEngine::pauseAnimations(true);
        HeroService::unselect();
    } else {
        SoundManager::resumeLoopSounds();
        EffectsEngine::pauseAnimations(false);
    }
}

void setSpeed(int s) {
    const int speed = s == 3 ? 3 : 1;
    current().speedConst = speed;
    EffectsEngine::updateAnimationSpeed(speed);
}

void depthSort(const plat::GroupPtr& group) {
    if (!group) return;
    group->sortChildren([](const plat::DisplayObject& a, const plat::DisplayObject& c) { return a.y < c.y; });
}

}  // namespace GameEngine
