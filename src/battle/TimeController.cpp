#include "battle/TimeController.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "battle/PlayerActions.h"
#include "core/Config.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "platform/PictureHit.h"
#include "widgets/AnimTextField.h"

namespace TimeController {

namespace {

struct Bar {
    plat::GroupPtr group;
    std::shared_ptr<plat::Image> textBack, scoreBack;
    std::shared_ptr<plat::Text> money, lives, wave, score;
    plat::GroupPtr scoreGroup;
    ButtonPtr attack, fast, normal, pause;
};
Bar& bar() { return GameEngine::current().modules.get<Bar>(GameEngine::BattleModule::TimeController); }

// The desktop build and the iPad share the small layout.
bool smallLayout() { return isWin(); }

// Screen units. The unit information panel spans x 315 to 935 and y 0 to 80
// whenever a unit is shown, so the buttons keep out of it: a column down the
// right edge beside it, pause in the corner, then speed, then call-wave,
// each picture 88 square. No map has a tower post's centre or a road's
// start in that column, so every post stays tappable.
// The survival score plate (250 by 60) sits under the counters, right of
// the first hero's portrait and clear of the panel.
constexpr double kRightX = 980, kPauseY = 46, kSpeedY = 138, kAttackY = 230;
constexpr double kScoreX = 240, kScoreY = 114;

std::string skin(const char* base) { return std::string("buttons/") + base + (smallLayout() ? "" : "2"); }

}  // namespace

void init(const plat::GroupPtr& parent) {
    remove();
    Bar& b = bar();
    const double S = GameData::SCALE_CONST;
    const double in = INDENT();
    b.group = plat::newGroup(parent.get());
    b.group->name = "timeController";
    const bool small = smallLayout();
    b.textBack = plat::newImage(b.group.get(),
                                small ? "images/timeContriller/TextBack.png" : "images/timeContriller/TextBack2.png",
                                140 * S - in, 30 * S);
    const double size = small ? 24 : 34;
    auto text = [&](const std::string& t, double x) {
        auto tx = plat::newText(b.group.get(), t, x * S - in, 30 * S, "Baldur", size);
        tx->align = plat::TextAlign::Center;
        return tx;
    };
    b.money = text(std::to_string(GameEngine::current().money), 65);
    b.lives = text("", 140);
    b.wave = text("", 215);

    b.scoreGroup = plat::newGroup(b.group.get());
    b.scoreBack = plat::newImage(b.scoreGroup.get(), "images/timeContriller/ScoreBack.png", kScoreX - in, kScoreY);
    b.score = plat::newText(b.scoreGroup.get(), AnimTextField::formatNumber(GameData::get().score), kScoreX - in,
                            kScoreY, "Baldur", 34);
    b.score->align = plat::TextAlign::Center;
    b.scoreGroup->isVisible = GameData::get().CurrentLevel > GameData::kSurvivalLevelBase;

    auto click = [](const ButtonPtr& btn) { eventButtonClick(btn->idText()); };
    b.attack = Button::create(skin("btnGoNewWave"), click, b.group, std::string("mcBtnAttack"), kRightX + in, kAttackY);
    b.fast = Button::create(skin("btnFastSpeed"), click, b.group, std::string("mc2XSpeed"), kRightX + in, kSpeedY);
    b.normal = Button::create(skin("btnNormalSpeed"), click, b.group, std::string("mc1XSpeed"), kRightX + in, kSpeedY);
    b.pause = Button::create(skin("btnPause"), click, b.group, std::string("btnPause"), kRightX + in, kPauseY);
    // Their cells are larger than their pictures (the pause cell twice as
    // tall); only the picture takes taps, so nothing beside it is shadowed.
    for (const ButtonPtr& btn : {b.attack, b.fast, b.normal, b.pause})
        if (btn) plat::hitOnPicture(btn->skin.get());
    b.normal->hide();
}

bool exists() { return static_cast<bool>(bar().group); }

void remove() {
    Bar& b = bar();
    for (auto* btn : {&b.attack, &b.fast, &b.normal, &b.pause})
        if (*btn) (*btn)->removeSelf();
    if (b.group) b.group->removeSelf();
    b = Bar{};
}

void eventButtonClick(const std::string& id) {
    Bar& b = bar();
    if (id == "btnPause") {
        PlayerActions::SetPause{true}.execute();
    } else if (id == "mcBtnAttack") {
        PlayerActions::CallWave{}.execute();
    } else if (id == "mc2XSpeed") {
        PlayerActions::SetSpeed{3}.execute();
        if (b.normal) b.normal->show();
        if (b.fast) b.fast->hide();
    } else if (id == "mc1XSpeed") {
        PlayerActions::SetSpeed{1}.execute();
        if (b.normal) b.normal->hide();
        if (b.fast) b.fast->show();
    } else {
        return;
    }
    SoundManager::playSound("sndButtonClick");
}

ButtonPtr getAttackButton() { return bar().attack; }

ButtonPtr getButton(const std::string& id) {
    Bar& b = bar();
    for (const ButtonPtr& btn : {b.attack, b.fast, b.normal, b.pause})
        if (btn && btn->idText() == id) return btn;
    return nullptr;
}

void lockAttack() {
    if (bar().attack) bar().attack->lock();
}
void unlockAttack() {
    if (bar().attack) bar().attack->unLock();
}

void setWave(int wave, int waveCount) {
    if (!bar().wave) return;
    bar().wave->text = GameData::get().CurrentLevel > GameData::kSurvivalLevelBase
                           ? std::to_string(wave)
                           : std::to_string(wave) + "/" + std::to_string(waveCount);
}

void setLifeCount(int lives) {
    if (bar().lives) bar().lives->text = std::to_string(lives);
}

void setScore(double score) {
    if (bar().score) bar().score->text = AnimTextField::formatNumber(std::floor(score));
}

std::shared_ptr<plat::Text> txtMoney() { return bar().money; }
std::shared_ptr<plat::Text> txtLives() { return bar().lives; }
std::shared_ptr<plat::Text> txtWave() { return bar().wave; }

plat::Bounds buttonsArea() {
    if (!bar().group) return {};
    constexpr double half = 44;  // half a button picture
    const double in = INDENT();
    return {kRightX + in - half, kPauseY - half, kRightX + in + half, kAttackY + half};
}

}  // namespace TimeController
