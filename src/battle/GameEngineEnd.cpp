// The end of a battle: the 120 steps it runs on, the fireworks of a win,
// the result panels and their answers.
#include <cmath>

#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "battle/HelpShowIcon.h"
#include "battle/SmallHelpManager.h"
#include "battle/PanelHooks.h"
#include "battle/PlayerActions.h"
#include "battle/TimeController.h"
#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"
#include "battle/HeroService.h"
#include "platform/Runtime.h"

namespace GameEngine {

namespace GC = GameConstants;

namespace {

// Levels with a story comic after a victory.
constexpr int kEndComicLevels[] = {8, 10, 24, 29};

bool won() { return current().isGoodEnd && current().monstersLeft > 0; }

void tFireWorkDo() {
    Battle& b = current();
    if (!active() || !b.mcTopMenuLevel) return;
    const double S = GameData::SCALE_CONST;
    const double x = (150 + Utils::looksInt(1, 500)) * S, y = (50 + Utils::looksInt(1, 200)) * S;
    const double rot = Utils::looksInt(1, 360);
    const double scale = 1 + Utils::looksInt(0, 999) / 1000.0;
    EffectsEngine::createEffect(x, y, "effects/FireWork1", rot, scale, scale, b.mcTopMenuLevel);
    SoundManager::playSound("sndFirework");
}

PanelHooks::Answer answer() {
    return [](const std::string& word) { eventWinLoseMenuClosed(word); };
}

}  // namespace

namespace detail {

void leaveTo(const std::string& screenId) {
    Battle& b = current();
    MenuManager::BackFn exit = std::move(b.onExit);
    b.onExit = nullptr;
    if (exit) exit(screenId, GC::GAME_GAME);
}

void showWinMenu() {
    Battle& b = current();
    const auto& p = PanelHooks::installed();
    if (p.win) p.win(b.mcMenuContainer, b.monstersTotal, b.monstersLeft, answer());
    else plat::log("GameEngine: no win panel installed");
}

void showLoseMenu() {
    Battle& b = current();
    const auto& p = PanelHooks::installed();
    auto& show = b.level > GameData::kSurvivalLevelBase ? p.survival : p.lose;
    if (show) show(b.mcMenuContainer, answer());
    else plat::log("GameEngine: no lose or survival panel installed");
}

}  // namespace detail

void testGameOwer() {
    Battle& b = current();
    if (!b.isGameOwer || b.endHandled) return;
    EffectsEngine::unloadTrash();
    GameTimersManager::addTimer(120, [] {
        if (active()) tEvenEndPausePast();
    });
    b.endHandled = true;
    // The hints, the help button and the help pages belong to a running battle.
    SmallHelpManager::hideHelp();
    HelpShowIcon::endOfBattle();
    // The player can no longer call a wave or pause over the ending battle.
    for (const char* id : {"mcBtnAttack", "btnPause"})
        if (ButtonPtr btn = TimeController::getButton(id)) btn->disable();
    b.speedConst = 1;
    EffectsEngine::updateAnimationSpeed(1);
    if (won()) showFireWorks();
}

void showFireWorks() {
    const int bursts = 10 + Utils::looksInt(1, 10);
    for (int i = 0; i < bursts; ++i) GameTimersManager::addTimer(Utils::looksInt(0, 59), [] { tFireWorkDo(); });
}

bool isAllTowersFull() {
    const auto& towers = current().towerArray;
    if (towers.empty()) return false;
    for (const TowerPtr& t : towers)
        if (!t || !t->isFull()) return false;
    return true;
}

void tEvenEndPausePast() {
    Battle& b = current();
    const bool win = won();
    // Per-battle medal count.
    if (win && isAllTowersFull()) MedalManager::addOne(62);
    HeroService::unselect();
    detail::unLoadLevel();
    EffectsEngine::unloadTrash();
    pauseGame(true);
    // A hint brought up in the last steps (a tower's bubble) would stay over the panel.
    SmallHelpManager::hideHelp();
    // A survival battle always ends on its own panel, won or not, so it never
    // records a campaign result for its id.
    if (win && b.level <= GameData::kSurvivalLevelBase) {
        detail::showWinMenu();
        SoundManager::playSound("sndWin");
    } else {
        detail::showLoseMenu();
        SoundManager::playSound("sndLose");
    }
    SoundManager::stopMusic();
    SoundManager::stopLoopSounds();
}

void showPauseMenu() {
    Battle& b = current();
    if (!active() || b.endHandled || b.isPause) return;
    pauseGame(true);
    SmallHelpManager::clearIt();
    const auto& p = PanelHooks::installed();
    if (p.pause) p.pause(b.mcMenuContainer, answer());
    else plat::log("GameEngine: no pause panel installed");
}

void eventWinLoseMenuClosed(const std::string& word) {
    Battle& b = current();
    if (!active() || !b.onExit) {
        plat::log("GameEngine: a panel answered \"" + word + "\" after the battle was left; ignored");
        return;
    }
    if (word == "resume") {
        // Only a pause panel over a running battle can resume it.
        if (b.endHandled) plat::log("GameEngine: \"resume\" after the end of the battle; ignored");
        else PlayerActions::SetPause{false}.execute();
        return;
    }
    if (word == "next") {
        const bool comic = std::find(std::begin(kEndComicLevels), std::end(kEndComicLevels), b.level) !=
                           std::end(kEndComicLevels);
        const bool shop = GameData::get().goldPoints >= 400 && !comic && b.rng.uniform() > 0.5;
        detail::leaveTo(shop ? GC::SHOP_MENU : GC::LEVELS_MENU_TRUE);
    } else if (word == "restart") {
        detail::leaveTo(GC::GAME_GAME);
    } else if (word == "shop") {
        detail::leaveTo(GC::SHOP_MENU);
    } else {
        // An unknown word must not leave the player under a removed panel.
        if (word != "quit") plat::log("Bad Command: " + word + " (taken as quit)");
        detail::leaveTo(GC::LEVELS_MENU);
    }
}

Outcome outcome() {
    const Battle& b = current();
    Outcome o;
    o.over = b.endHandled;
    o.won = b.isGameOwer && b.isGoodEnd && b.monstersLeft > 0;
    o.lives = b.monstersLeft;
    o.money = b.money;
    o.wave = std::min(b.currentWave, b.waveCount);
    o.steps = b.stepCount;
    return o;
}

}  // namespace GameEngine
