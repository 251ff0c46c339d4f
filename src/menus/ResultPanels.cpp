/*
 * Puts up simple panels for the end or pause of a battle and passes the chosen word back.
 * install() registers four callbacks that each call show() with a title, an info line and label
 * and word pairs. One static Shown holds the current panel, so at most one is up at a time. Taps
 * and scripts both go through press(), which clears that state before it calls the answer.
 */
#include "menus/ResultPanels.h"

#include "core/GameData.h"
#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace ResultPanels {

namespace {

struct Shown {
    plat::GroupPtr group;
    std::string title;
    std::vector<std::string> words;
    PanelHooks::Answer answer;
};
// The single panel record, empty when no panel is up; close() resets it to that.
Shown& shown() {
    static Shown s;
    return s;
}

void recordWin() {
    GameData& gd = GameData::get();
    const int level = gd.CurrentLevel;
    // A battle outside the numbered levels records nothing, which also keeps the index in range.
    if (level < 1 || level > GameData::kLevels) return;
    gd.levelResult(level) = 3;  // the stand-in always wins with every crystal
    gd.levelMode(level) = gd.gameMode;
    // Only a locked next level is opened, so replaying a level does not wipe a result already
    // earned on the one after it. The last level has no successor.
    if (level < GameData::kLevels && gd.levelResult(level + 1) == GameData::LEVEL_LOCKED)
        gd.levelResult(level + 1) = GameData::LEVEL_OPEN;
}

void close() {
    Shown& s = shown();
    if (s.group) s.group->removeSelf();
    s = Shown{};
}

void show(const plat::GroupPtr& layer, const std::string& title, const std::string& info,
          std::vector<std::pair<std::string, std::string>> buttons, const PanelHooks::Answer& answer) {
    // A panel still up is removed without being answered.
    close();
    Shown& s = shown();
    s.group = plat::newGroup(layer.get());
    s.group->name = "resultPanel:" + title;
    s.title = title;
    s.answer = answer;
    auto bg = plat::newRect(s.group.get(), GW() / 2, GH() / 2, 640, 420);
    bg->fill = {0.10, 0.10, 0.16, 0.92};
    bg->stroke = {0.9, 0.75, 0.4, 1};
    bg->strokeWidth = 4;
    bg->addTouchListener([](const plat::TouchEvent&) { return true; });
    auto t = plat::newText(s.group.get(), title, GW() / 2, 250, "Baldur", 56);
    t->color = {1, 0.85, 0.3, 1};
    plat::newText(s.group.get(), info, GW() / 2, 315, "Baldur", 26);
    for (size_t i = 0; i < buttons.size(); ++i) {
        s.words.push_back(buttons[i].second);
        const plat::Point p = buttonPosition(i);
        auto box = plat::newRect(s.group.get(), p.x, p.y, 180, 60);
        box->name = "answer:" + buttons[i].second;
        box->fill = {0.30, 0.22, 0.14, 1};
        box->stroke = {0.9, 0.75, 0.4, 1};
        box->strokeWidth = 3;
        // Captures only the index; press() looks up the word in the shared record when the touch
        // ends.
        box->addTouchListener([i](const plat::TouchEvent& e) {
            if (e.phase == plat::TouchPhase::Ended) press(i);
            return true;
        });
        plat::newText(s.group.get(), buttons[i].first, p.x, p.y, "Baldur", 28);
    }
    plat::log("ResultPanels: " + title + " shown");
}

}  // namespace

// Slots are 200 apart and boxes 180 wide. Index 0 lies 200 left of the middle, 1 on it and 2 to
// its right, so a panel with two buttons leaves the right slot empty.
plat::Point buttonPosition(size_t index) { return {GW() / 2 - 200 + 200.0 * static_cast<double>(index), 420}; }

void press(size_t index) {
    Shown& s = shown();
    if (!s.group || index >= s.words.size()) return;
    // Word and answer are taken out first because close() wipes the record they live in. The win
    // test needs the title, so it too comes before close().
    const std::string word = s.words[index];
    PanelHooks::Answer answer = std::move(s.answer);
    if (s.title == "Victory" && (word == "next" || word == "restart")) recordWin();
    close();
    // Called last, so the answer may show another panel without having it closed here.
    if (answer) answer(word);
}

const std::string& shownTitle() { return shown().title; }
const std::vector<std::string>& shownWords() { return shown().words; }

void install() {
    // The words must match what the battle expects. Only the labels are free to change: the win
    // panel's "Continue" sends "next", the pause panel's sends "resume".
    PanelHooks::Panels p;
    p.win = [](const plat::GroupPtr& layer, int total, int left, const PanelHooks::Answer& a) {
        show(layer, "Victory", "lives " + std::to_string(left) + " of " + std::to_string(total),
             {{"Restart", "restart"}, {"Continue", "next"}}, a);
    };
    p.lose = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) {
        const GameData& gd = GameData::get();
        show(layer, "Defeat",
             "gold " + std::to_string(gd.goldPoints) + ", won here " + std::to_string(gd.goldPointsLevel),
             {{"Restart", "restart"}, {"Quit", "quit"}, {"Get items", "shop"}}, a);
    };
    p.survival = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) {
        // The cast prints the score as a whole number, cutting any fraction.
        show(layer, "Survival", "score " + std::to_string(static_cast<long long>(GameData::get().score)),
             {{"Restart", "restart"}, {"Quit", "quit"}}, a);
    };
    p.pause = [](const plat::GroupPtr& layer, const PanelHooks::Answer& a) {
        show(layer, "Pause", "", {{"Continue", "resume"}, {"Restart", "restart"}, {"Quit", "quit"}}, a);
    };
    PanelHooks::install(std::move(p));
}

}  // namespace ResultPanels
