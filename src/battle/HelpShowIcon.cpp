#include "battle/HelpShowIcon.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "battle/GameEngine.h"
#include "battle/HeroService.h"
#include "core/DataReader.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/MenuManager.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/pinchlib.h"
#include "platform/PictureHit.h"
#include "platform/Runtime.h"
#include "widgets/Button.h"

namespace HelpShowIcon {

namespace {

constexpr double kFadeMs = 300;

struct State {
    std::vector<int> queue;
    bool windowShowed = false;
    bool pausedByPage = false;
    plat::GroupPtr group;
    EffectSpritePtr hint;
    std::shared_ptr<plat::Rect> back;
    plat::GroupPtr page;
    int pageId = 0;
    std::vector<ButtonPtr> buttons;
    plat::TransitionHandle fade, zoom;
    std::vector<int> shopSnapshot;
    // The battle's end was reached: nothing opens or shows again.
    bool closed = false;
};

State& st() { return GameEngine::current().modules.get<State>(GameEngine::BattleModule::HelpPages); }

double S() { return GameData::SCALE_CONST; }

bool seen(int id) {
    const auto& a = GameData::get().HelpShowerArray;
    return std::find(a.begin(), a.end(), id) != a.end();
}

void pauseBattle() {
    State& s = st();
    s.pausedByPage = false;
    if (!GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    if (!b.isPause) {
        GameEngine::pauseGame(true);
        s.pausedByPage = true;
    }
}

void resumeBattle() {
    State& s = st();
    const bool mine = s.pausedByPage;
    s.pausedByPage = false;
    if (!mine || !GameEngine::active()) return;
    GameEngine::pauseGame(false);
}

void clearPageContent() {
    State& s = st();
    for (auto& btn : s.buttons)
        if (btn) btn->removeSelf();
    s.buttons.clear();
    if (s.page) s.page->removeSelf();
    s.page.reset();
    s.pageId = 0;
}

void showHintButton();

void removeBackOnHide() {
    State& s = st();
    if (s.back) s.back->removeSelf();
    s.back.reset();
    s.windowShowed = false;
    if (!s.queue.empty()) showHintButton();
    resumeBattle();
}

void tweenPage(double toScale, double toAlpha, std::function<void()> done) {
    State& s = st();
    if (!s.page) return;
    const double w = s.page->width(), h = s.page->height();
    // The page's group holds its image from the origin, so growing from its
    // centre moves the origin with the scale.
    const double cx = s.page->x + w * s.page->xScale / 2, cy = s.page->y + h * s.page->yScale / 2;
    plat::Tween t;
    t.time = kFadeMs;
    t.easing = plat::Easing::InExpo;
    t.xScale = t.yScale = toScale;
    t.alpha = toAlpha;
    t.x = cx - w * toScale / 2;
    t.y = cy - h * toScale / 2;
    t.onComplete = std::move(done);
    s.zoom = plat::transitionTo(s.page, t);
}

// The dark back fades in before a page opens and out after the last one closes.
void fadeBack(double toAlpha, std::function<void()> done) {
    State& s = st();
    plat::Tween t;
    t.time = kFadeMs;
    t.easing = plat::Easing::InExpo;
    t.alpha = toAlpha;
    t.onComplete = std::move(done);
    s.fade = plat::transitionTo(s.back, t);
}

void eventBackShowed() {
    State& s = st();
    if (!s.group) return;
    const int id = s.pageId;
    s.page = plat::newGroup(s.group.get());
    s.page->name = "helpPage";
    auto img = plat::newImage(s.page.get(), pageImage(id), 0, 0);
    double w = 640, h = 480;
    if (img) {
        img->anchorX = img->anchorY = 0;
        w = img->width();
        h = img->height();
    }
    const double boxW = 800 * S(), boxH = 600 * S();
    const double px = (boxW - w) / 2, py = (boxH - h) / 2;
    auto addButton = [&](const std::string& skin, const std::string& bid, double bx, double by) {
        ButtonPtr btn = Button::create(
            skin, [bid](const ButtonPtr&) { onBtnClick(bid); }, s.page, bid, bx, by);
        s.buttons.push_back(btn);
        return btn;
    };
    if (!s.queue.empty()) {
        addButton("buttons/btnSkip", "skip", w / 2 - 100 * S(), 450 * S());
        addButton("buttons/btnNext", "next", w / 2 + 100 * S(), 450 * S());
    } else {
        addButton("buttons/btnDone", "skip", w / 2, 450 * S());
    }
    if (id == kShopOffer) {
        ButtonPtr shop = Button::create(
            "buttons/btnGoblinMarket", [](const ButtonPtr&) { eventShopClick(); }, s.page, std::string("shop"),
            350 * S(), 300 * S());
        if (shop && shop->model) shop->model->xScale = shop->model->yScale = 2;
        s.buttons.push_back(shop);
    } else {
        // Seen as soon as it opens, even when skipped at once.
        if (!seen(id)) GameData::get().HelpShowerArray.push_back(id);
    }
    // Grows out of its own centre.
    s.page->xScale = s.page->yScale = 0.1;
    s.page->alpha = 0.1;
    s.page->x = px + w * 0.45;
    s.page->y = py + h * 0.45;
    plat::Tween t;
    t.time = kFadeMs;
    t.easing = plat::Easing::InExpo;
    t.xScale = t.yScale = 1;
    t.alpha = 1;
    t.x = px;
    t.y = py;
    s.zoom = plat::transitionTo(s.page, t);
}

void showHelpPage(int id) {
    State& s = st();
    if (!s.group || s.closed) return;
    s.windowShowed = true;
    s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), id), s.queue.end());
    s.pageId = id;
    if (!s.back) {
        s.back = plat::newRect(s.group.get(), GW() / 2, GH() / 2, GWS(), 600 * S());
        s.back->fill = {50 / 255.0, 50 / 255.0, 50 / 255.0, 140 / 255.0};
        s.back->isHitTestable = true;
        s.back->addTouchListener([](const plat::TouchEvent&) { return true; });
        s.back->alpha = 0.1;
        fadeBack(1, [] { eventBackShowed(); });
        pauseBattle();
    } else {
        eventBackShowed();
    }
}

void hideHintSprite() {
    State& s = st();
    if (s.hint) EffectsEngine::removeAnimation(s.hint);
    if (s.hint) s.hint->removeSelf();
    s.hint.reset();
}

void showHintButton() {
    State& s = st();
    if (s.hint || !s.group || s.closed) return;
    SoundManager::playSound("sndShowHint");
    s.hint = EffectsEngine::createAnimation(72 - INDENT(), 150, "HintMove", s.group);
    if (!s.hint) return;
    std::weak_ptr<EffectSprite> weak = s.hint;
    s.hint->addSpriteListener([weak](const plat::SpriteEvent& ev) {
        if (ev.phase != plat::SpritePhase::Loop) return;
        auto sp = weak.lock();
        if (!sp || sp != st().hint) return;
        // After its first loop the hint stays and takes taps.
        plat::performWithDelay(0, [weak](int) {
            State& now = st();
            auto old = weak.lock();
            if (!old || old != now.hint || !now.group) return;
            hideHintSprite();
            now.hint = EffectsEngine::createAnimation(72 - INDENT(), 150, "HintStay", now.group);
            if (!now.hint) return;
            now.hint->isHitTestable = true;
            // Its cell reaches over the first hero's portrait; only the
            // drawn hint takes taps, so the portrait's face keeps its own.
            plat::hitOnPicture(now.hint.get());
            now.hint->addTouchListener([](const plat::TouchEvent& e) {
                if (e.phase == plat::TouchPhase::Began) eventHintClick();
                return true;
            });
        });
    });
}

// Off the screen at once: the hint, the page and its dim back, with the
// fades and zooms that would have called back.
void takeDown() {
    State& s = st();
    plat::cancelTransition(s.fade);
    plat::cancelTransition(s.zoom);
    hideHintSprite();
    clearPageContent();
    if (s.back) s.back->removeSelf();
    s.back.reset();
    s.windowShowed = false;
}

}  // namespace

void init(const plat::GroupPtr& layer) {
    remove();
    State& s = st();
    s.group = plat::newGroup(layer.get());
    s.group->name = "helpGroup";
}

bool isWindowShowed() { return st().windowShowed; }
const std::vector<int>& queue() { return st().queue; }
bool hintShown() { return st().hint != nullptr; }
int pageShown() { return st().page ? st().pageId : 0; }

std::vector<std::string> pageButtons() {
    std::vector<std::string> ids;
    for (const auto& b : st().buttons)
        if (b) ids.push_back(b->idText());
    return ids;
}

std::string pageImage(int id) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "images/helpShower/HelpPage%04d.png", std::clamp(id, 0, 9999));
    return buf;
}

void showHelp(int id, bool now) {
    State& s = st();
    if (!s.group || s.closed) return;
    if (seen(id)) return;
    if (std::find(s.queue.begin(), s.queue.end(), id) == s.queue.end()) s.queue.push_back(id);
    if (s.windowShowed) return;
    if (now) {
        removeHint();
        showHelpPage(s.queue.front());
    } else {
        showHintButton();
    }
}

void removeHint() { hideHintSprite(); }

void endOfBattle() {
    State& s = st();
    const bool mine = s.pausedByPage;
    s.pausedByPage = false;
    s.closed = true;
    takeDown();
    // The end timer counts game steps: a page that held the battle paused
    // would hold it there for good.
    if (mine && GameEngine::active()) GameEngine::pauseGame(false);
}

void eventHintClick() {
    State& s = st();
    if (s.windowShowed || s.queue.empty() || s.closed) return;
    removeHint();
    SoundManager::playSound("sndButtonClick");
    showHelpPage(s.queue.front());
}

void onBtnClick(const std::string& id) {
    State& s = st();
    // Not while the page grows or shrinks.
    if (!s.page || s.page->xScale < 0.98) return;
    SoundManager::playSound("sndButtonClick");
    if (id == "skip") {
        tweenPage(0.1, 0.1, [] {
            State& now = st();
            clearPageContent();
            if (!now.back) return removeBackOnHide();
            fadeBack(0.1, [] { removeBackOnHide(); });
        });
    } else if (id == "next") {
        tweenPage(0.1, 0.1, [] {
            State& now = st();
            clearPageContent();
            if (now.queue.empty()) return removeBackOnHide();
            showHelpPage(now.queue.front());
        });
    }
}

void eventShopClick() {
    State& s = st();
    s.shopSnapshot = GameData::get().shopArray;
    MenuManager::addMenu("ShopMenu", [] { eventBackFromShop(); });
}

void eventBackFromShop() {
    State& s = st();
    // The heroes' one rule for companions bought over a battle.
    HeroService::addShopCompanions(s.shopSnapshot);
    s.shopSnapshot.clear();
}

void remove() {
    State& s = st();
    takeDown();
    s.pausedByPage = false;
    s.closed = false;
    s.queue.clear();
    if (s.group) s.group->removeSelf();
    s.group.reset();
}

// ---- page texts ----------------------------------------------------------------

namespace {

// Read on first use through the data reader, like every data file: its
// depth and size limits, one line per problem. A page with a problem is left
// out; the others still open.
const HelpTexts::Pages& texts() {
    static const HelpTexts::Pages t = [] {
        DataReader r = DataReader::fromAsset(HelpTexts::kFile);
        return HelpTexts::read(r);
    }();
    return t;
}

}  // namespace

const PageText& pageText(int id) {
    static const PageText none;
    auto& p = texts().pages;
    auto it = p.find(id);
    return it == p.end() ? none : it->second;
}

std::vector<int> idsAskedFor() {
    std::vector<int> ids;
    for (int i = UnitType::FOOTMAN; i <= UnitType::GROVE_DRUID; ++i) ids.push_back(i);
    for (int i = UnitType::EMBER_DRAKE; i <= UnitType::EMBER_HOUND; ++i) ids.push_back(i);
    for (int i = 180; i <= 193; ++i) ids.push_back(i);
    return ids;
}

std::vector<std::string> validateTexts() {
    std::vector<std::string> out = texts().problems;
    // A file that could not be read at all, or a page already reported, is
    // one line, not one more for every page it leaves out.
    if (!texts().read) return out;
    for (int id : idsAskedFor())
        if (pageText(id).text.empty() && !texts().refused.count(id))
            out.push_back(std::string(HelpTexts::kFile) + ": pages." + std::to_string(id) + ": missing");
    return out;
}

}  // namespace HelpShowIcon
