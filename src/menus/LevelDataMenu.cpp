/*
 * Shows the card of the current level, where the player picks a difficulty or survival and then
 * starts or closes. Card copies the level and mode from GameData when it opens, and each choice in
 * the embedded GameModeMenu reaches onMode, which changes only the card. The game mode is written
 * back in start, just before finish hands the result to the caller's callback. Closing goes
 * through finish too, with QUIT, and leaves the stored mode alone. The free functions act on the
 * one current card and give neutral answers when there is none.
 */
#include "menus/LevelDataMenu.h"

#include "core/Config.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/LeaderboardTable.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/GameModeMenu.h"
#include "menus/Screen.h"
#include "platform/Runtime.h"

namespace LevelDataMenu {

namespace {

constexpr double S = GameData::SCALE_CONST;

// Cuts off the fraction, so 1234.9 becomes "1234"; std::to_string on the double itself would print
// six decimals.
std::string number(double v) { return std::to_string(static_cast<long long>(v)); }

// One open card. The result and mode fields hold what start would deliver if pressed now. Both
// marks may stay empty, so each use tests them.
struct Card {
    Screen::Once<int> onResult;
    Screen::Pending pending;
    int result = START, level = 1, mode = 1;
    plat::GroupPtr group, panel;
    std::shared_ptr<plat::Text> title, modeTitle, story;
    std::vector<plat::ObjectPtr> survival;  // records, their pictures and labels
    ButtonPtr closeBtn, startBtn, ranking;
    EffectSpritePtr modeMark, crystals;

    // The level must be at least 1 and within the stored arrays, since the records are read at
    // level - 1 with at(), which throws outside the range.
    void show(const plat::GroupPtr& parent) {
        const GameData& gd = GameData::get();
        level = gd.CurrentLevel;
        mode = gd.gameMode;
        group = plat::newGroup(parent.get());
        group->name = "LevelDataMenu";
        auto dim = Screen::dimmer(group, GWS(), GH(), 0.55);
        panel = plat::newGroup(group.get());
        auto back = plat::newImage(panel.get(), "images/menu/levelsMenu/LevelDataMenuBack.png", 0, 0);
        back->anchorX = back->anchorY = 0;
        plat::newImage(panel.get(), "images/menu/levelsMenu/smallBacks/Level" + std::to_string(level) + ".jpg",
                       250 * S, 230 * S);
        title = plat::newText(panel.get(), GameConstants::levelName(level), 400 * S, 105 * S, "Baldur", 46);
        modeTitle = plat::newText(panel.get(), "Campaign", 560 * S, 160 * S, "DigitalStrip", 26);
        story = plat::newText(panel.get(), GameConstants::levelText(level), 560 * S, 180 * S, "DigitalStrip", 18);
        story->wrapWidth = 320 * S;
        story->anchorY = 0;
        plat::newText(panel.get(), "DIFFICULTY", 368 * S, 415 * S, "DigitalStrip", 18);

        // The survival index counts from 1 and is empty for a level without survival records; the
        // card then shows zeros.
        const auto index = gd.getSurvivalIndex();
        const double bestScore = index ? gd.bestScoreArray.at(static_cast<size_t>(*index - 1)) : 0;
        const int bestWave = index ? gd.bestWaveArray.at(static_cast<size_t>(*index - 1)) : 0;
        // Everything that belongs to survival goes into this vector, so onMode can show or hide it
        // in one loop.
        survival.push_back(plat::newImage(panel.get(), "images/menu/levelsMenu/scoreBack.png", 480 * S, 330 * S));
        survival.push_back(plat::newText(panel.get(), number(bestScore), 480 * S, 330 * S, "Baldur", 32));
        survival.push_back(plat::newText(panel.get(), "high score", 480 * S, 305 * S, "DigitalStrip", 16));
        survival.push_back(plat::newImage(panel.get(), "images/menu/levelsMenu/maxWavesBack.png", 640 * S, 330 * S));
        survival.push_back(plat::newText(panel.get(), std::to_string(bestWave), 640 * S, 330 * S, "Baldur", 32));
        survival.push_back(plat::newText(panel.get(), "max waves survived", 640 * S, 305 * S, "DigitalStrip", 16));

        closeBtn = Button::create("buttons/mapMenu/btnCloseWindow", [](const ButtonPtr&) { LevelDataMenu::close(); },
                                  panel, {}, 700 * S, 75 * S);
        startBtn = Button::create("buttons/mapMenu/btnStartBattle", [](const ButtonPtr&) { LevelDataMenu::start(); },
                                  panel, {}, 620 * S, 500 * S);
        startBtn->model->xScale = startBtn->model->yScale = 0.6;
        ranking = Button::create("buttons/mapMenu/btnRanking", [](const ButtonPtr&) { showRanking(); }, panel, {},
                                 560 * S, 400 * S);
        ranking->model->xScale = ranking->model->yScale = 0.7;

        const int recMode = gd.LevelsModeArray.at(static_cast<size_t>(level - 1)), recCrystals = gd.LevelsArray.at(static_cast<size_t>(level - 1));
        // A recorded mode of 0 gives no mark; other modes pick the frame of the same number.
        if (recMode > 0) modeMark = EffectsEngine::createSprite(162 * S, 355 * S, "mapMenu/mcGameMode", panel, recMode);
        // Crystal frames are shifted by one, so 2 crystals use frame 3. Counts outside 1 to 3 make
        // no sprite.
        if (recCrystals > 0 && recCrystals <= 3)
            crystals = EffectsEngine::createSprite(250 * S, 355 * S, "mapMenu/mcCompletedStars", panel, recCrystals + 1);

        // The callback looks up the card when it is called instead of holding it, so a choice that
        // arrives without a card is ignored.
        GameModeMenu::showMenu(panel, [](int m) {
            if (auto c = Screen::Slot<Card>::current()) c->onMode(m);
        }, 368 * S, 460 * S);
        Screen::fadeInModal(pending, dim, panel);
    }

    // Survival is carried by the result and not by the mode: choosing it gives START_SURVIVAL with
    // mode 1, while difficulty 2 gives START with mode 2. Records and ranking show only in
    // survival, the campaign marks only outside it.
    void onMode(int m) {
        const bool surv = m == GameModeMenu::SURVIVAL;
        result = surv ? START_SURVIVAL : START;
        mode = surv ? 1 : m;
        modeTitle->text = surv ? "Survival Mode" : "Campaign";
        story->text = surv ? GameConstants::texts().survivalText : GameConstants::levelText(level);
        for (auto& o : survival) o->isVisible = surv;
        surv ? ranking->show() : ranking->hide();
        for (auto* s : {&modeMark, &crystals})
            if (*s) (*s)->isVisible = !surv;
    }

    static void showRanking() {
        const GameData& gd = GameData::get();
        // The board is chosen by the level's survival category; on other platforms the button only
        // writes a log line.
        if (isWin()) LeaderboardTable::showBoard(gd.getSurvivalData().categorySteam);
        else plat::log("LevelDataMenu: no phone leaderboard view here");
    }

    // Pending steps are cancelled first, so none of them can run on objects that are being
    // removed. The mode menu sits in this panel but has its own remove, which is called before the
    // group goes.
    void remove() {
        pending.cancelAll();
        GameModeMenu::remove();
        for (auto* b : {&closeBtn, &startBtn, &ranking})
            if (*b) (*b)->removeSelf();
        for (auto* s : {&modeMark, &crystals})
            if (*s) EffectsEngine::removeAnimation(*s);
        if (group) group->removeSelf();
        onResult.drop();
    }
};

using Slot = Screen::Slot<Card>;

// The single way out for both buttons; the click sounds only if dropThenCall reports true.
void finish(int result) {
    if (Slot::dropThenCall(&Card::onResult, result)) SoundManager::playSound("sndButtonClick");
}

}  // namespace

void showMenu(const plat::GroupPtr& parent, std::function<void(int)> onResult) {
    auto c = Slot::make();
    // The callback is stored before the card is drawn, so it is in place before any button exists.
    c->onResult = Screen::Once<int>(std::move(onResult));
    c->show(parent);
}

void remove() { Slot::drop(); }
bool shown() { return Slot::current() != nullptr; }
// Without a card the answer is QUIT, the same as for a closed one.
int pendingResult() { return Slot::current() ? Slot::current()->result : QUIT; }
int chosenMode() { return Slot::current() ? Slot::current()->mode : 0; }
std::string modeTitle() { return Slot::current() ? Slot::current()->modeTitle->text : ""; }
std::string storyText() { return Slot::current() ? Slot::current()->story->text : ""; }
// The ranking button stands for the whole survival part, because onMode switches it together with
// the records.
bool survivalShown() { return Slot::current() && Slot::current()->ranking->visible; }
EffectSpritePtr modeMark() { return Slot::current() ? Slot::current()->modeMark : nullptr; }
EffectSpritePtr crystalsMark() { return Slot::current() ? Slot::current()->crystals : nullptr; }
ButtonPtr startButton() { return Slot::current() ? Slot::current()->startBtn : nullptr; }
ButtonPtr closeButton() { return Slot::current() ? Slot::current()->closeBtn : nullptr; }
ButtonPtr rankingButton() { return Slot::current() ? Slot::current()->ranking : nullptr; }

void start() {
    auto c = Slot::current();
    if (!c) return;
    // The mode is stored before finish, so the callback already finds it in GameData. The result
    // is passed by value and does not depend on the card staying alive.
    GameData::get().gameMode = c->mode;
    finish(c->result);
}

void close() {
    if (!Slot::current()) return;
    finish(QUIT);
}

}  // namespace LevelDataMenu
