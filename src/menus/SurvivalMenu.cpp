/*
 * Shows the result of a survival run and keeps its records. showMenu stores the answer callback
 * and builds the panel, which starts an animated count of the score; the end of that count updates
 * the best score and reveals Restart and Quit. The panel lives in a Screen::Slot, and the buttons
 * go through the public press and submit functions, so a scripted press takes the same path as a
 * tap. The best wave is stored before anything is drawn, the best score only when the count ends.
 */
#include "menus/SurvivalMenu.h"

#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/LeaderboardTable.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "menus/Screen.h"
#include "platform/Runtime.h"
#include "widgets/AnimTextField.h"

namespace SurvivalMenu {

namespace {

std::string number(double v) { return AnimTextField::formatNumber(v); }

struct Panel {
    Screen::Answer answer;
    plat::GroupPtr group, panel;
    std::shared_ptr<plat::Text> best, score, wave, gold;
    ButtonPtr ranking, submitButton, restart, quit;
    AnimTextFieldPtr count;
    // Set once by endOfCount; until then press turns away every word but "ranking".
    bool countDone = false;
    // Empty when the game data gives no survival index; the panel then still shows the run but
    // reads and writes no records.
    std::optional<int> index;

    void show(const plat::GroupPtr& parent, int reached) {
        GameData& gd = GameData::get();
        index = gd.getSurvivalIndex();
        // Only a higher wave replaces the record: with a best of 12, reaching 12 changes nothing
        // and reaching 13 is stored.
        if (index && reached > gd.bestWave(*index)) gd.bestWave(*index) = SavedCount::heldCount(reached);

        group = plat::newGroup(parent.get());
        group->name = "SurvivalMenu";
        Screen::dimmer(group, GWS(), GH(), 0.5, {0, 0, 0, 1});
        panel = plat::newGroup(group.get());
        auto back = plat::newImage(panel.get(), "images/menu/winMenu/SurvivalBack.png", 0, 0);
        back->anchorX = back->anchorY = 0;
        // The best is read before this run's score is compared, so the old record stays on view
        // while the new score counts up.
        best = plat::newText(panel.get(), number(index ? gd.bestScore(*index) : 0), 320, 270, "Comic Sans MS", 38);
        score = plat::newText(panel.get(), "0", 697, 270, "Comic Sans MS", 38);
        wave = plat::newText(panel.get(), std::to_string(reached), 512, 452, "Comic Sans MS", 38);
        gold = plat::newText(panel.get(), std::to_string(gd.goldPointsLevel), 780, 480, "Baldur", 28);
        gold->color = {0.35, 0.2, 0.08, 1};

        ranking = Button::create("buttons/mapMenu/btnRanking", [](const ButtonPtr&) { SurvivalMenu::press("ranking"); },
                                 panel, std::string("ranking"), 262, 470);
        // A button like its neighbours, so it reads as one.
        submitButton = Button::create("buttons/btnSubmit", [](const ButtonPtr&) { SurvivalMenu::submit(); }, panel,
                                      std::string("submit"), 512, 367);
        auto on = [](const char* word) { return [word](const ButtonPtr&) { SurvivalMenu::press(word); }; };
        restart = Button::create("buttons/btnRestart", on(RESTART), panel, std::string(RESTART), 712, 694);
        quit = Button::create("buttons/btnQuit", on(QUIT), panel, std::string(QUIT), 312, 694);
        // Both are created hidden and must exist before the count starts, because endOfCount shows
        // them.
        restart->hide();
        quit->hide();

        // The text starts at "0" and is driven up to the run's score. The callback looks the panel
        // up again instead of capturing it, so it does nothing when no panel is left.
        count = AnimTextField::create(score, gd.score, kCountFrames, kCountDelayMs, [] {
            if (auto p = Screen::Slot<Panel>::current()) p->endOfCount();
        });
    }

    void endOfCount() {
        GameData& gd = GameData::get();
        countDone = true;
        // The comparison is strict: equalling the record brings no fireworks and no rewrite.
        if (index && gd.score > gd.bestScore(*index)) {
            gd.bestScore(*index) = SavedCount::heldAmount(gd.score);
            best->text = number(gd.score);
            for (auto& t : {best, score})
                EffectsEngine::createEffect(t->x, t->y, "towers/TowerCreateEffect", {}, {}, {}, panel);
            SoundManager::playSound("sndFirework");
            SoundManager::playSound("sndWin");
        }
        restart->show();
        quit->show();
    }

    void remove() {
        // The count is stopped first, since it writes into the score text that goes away with the
        // group.
        if (count) count->stop();
        for (auto* b : {&ranking, &submitButton, &restart, &quit})
            if (*b) (*b)->removeSelf();
        if (group) group->removeSelf();
        answer.drop();
    }
};

using Slot = Screen::Slot<Panel>;

}  // namespace

void showMenu(const plat::GroupPtr& parent, int wave, std::function<void(const std::string&)> answer) {
    auto p = Slot::make();
    p->answer = Screen::Answer(std::move(answer));
    p->show(parent, wave);
}

void remove() { Slot::drop(); }
bool shown() { return Slot::current() != nullptr; }
bool countDone() { return Slot::current() && Slot::current()->countDone; }
bool submitShown() { return Slot::current() && Slot::current()->submitButton->visible; }
std::string bestText() { return Slot::current() ? Slot::current()->best->text : ""; }
std::string scoreText() { return Slot::current() ? Slot::current()->score->text : ""; }
std::string waveText() { return Slot::current() ? Slot::current()->wave->text : ""; }

ButtonPtr button(const std::string& word) {
    auto p = Slot::current();
    // Null stands both for no panel and for a word that names no button.
    if (!p) return nullptr;
    return word == RESTART ? p->restart
           : word == QUIT  ? p->quit
           : word == "ranking" ? p->ranking
           : word == "submit"  ? p->submitButton
                               : nullptr;
}

void submit() {
    auto p = Slot::current();
    // The button's visibility doubles as the record of whether a submission was made, so a second
    // call ends here.
    if (!p || !p->submitButton->visible) return;
    SoundManager::playSound("click");
    // One submission per run: the button goes at once.
    p->submitButton->hide();
    const GameData& gd = GameData::get();
    if (!p->index) return;
    // Survival indexes start at 1 and the array at 0, so index 3 reads element 2; at() throws if
    // the index lies outside the array.
    const double bestScore = GameData::get().bestScoreArray.at(static_cast<size_t>(*p->index - 1));
    if (isWin()) GameServices::leaderboards().submitScore(gd.getSurvivalData().categorySteam, bestScore);
    else plat::log("SurvivalMenu: no phone game service here; score " + number(bestScore) + " not sent");
}

void press(const std::string& word) {
    auto p = Slot::current();
    if (!p) return;
    // The ranking is the one word that leaves the panel up, and it works while the score is still
    // counting.
    if (word == "ranking") {
        SoundManager::playSound("click");
        if (isWin()) LeaderboardTable::showBoard(GameData::get().getSurvivalData().categorySteam);
        else plat::log("SurvivalMenu: no phone leaderboard view here");
        return;
    }
    if (!p->countDone) return;  // the buttons come with the end of the count
    // The word is delivered through the stored answer only after the slot has been emptied, so the
    // receiver may put up another screen at once.
    Slot::dropThenCall(&Panel::answer, word);
}

}  // namespace SurvivalMenu
