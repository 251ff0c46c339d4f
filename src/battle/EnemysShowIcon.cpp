/*
 * Puts a tappable icon on each road whose line in the announced wave opens with an enemy, and
 * turns taps into a preview, a road mark or an early call of that wave. showIcon rebuilds the
 * icons and queues help, and showProgress then moves their frames. The first tap stores the road
 * in selected, and a second tap on that road is recognised by comparing with it. All state lives
 * in the current battle's WaveIcons module. While a preview or mark is up, one stage listener
 * waits for a tap away from the icons to close it.
 */
#include "battle/EnemysShowIcon.h"

#include <algorithm>
#include <cmath>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "battle/GameEngineInternal.h"
#include "battle/HelpShowIcon.h"
#include "battle/PlayerActions.h"
#include "battle/Way.h"
#include "combat/GameUnit.h"
#include "core/GameData.h"
#include "core/UnitTypeIds.h"
#include "core/multitouch.h"

namespace EnemysShowIcon {

namespace {

// stageListener is 0 while nothing is listening. stageTarget keeps the object the listener was
// added to, so it is removed from that same object even if topObject has changed since.
struct State {
    plat::GroupPtr group;
    std::vector<EffectSpritePtr> icons;
    int wave = 0, level = 0;
    std::string selected;
    std::vector<plat::GroupPtr> panels;
    std::vector<Row> rows;
    std::vector<EffectSpritePtr> rowAnims, marks;
    int stageListener = 0;
    plat::GroupPtr stageTarget;
};

State& st() { return GameEngine::current().modules.get<State>(GameEngine::BattleModule::WaveIcons); }

double S() { return GameData::SCALE_CONST; }

const WaveLine* lineOf(int wave, int road) {
    return GameEngine::active() ? GameEngine::detail::line(GameEngine::current().level, wave, road) : nullptr;
}

// Tests the icon's whole content rectangle, edges included, and skips icons that have left the
// stage.
bool onAnIcon(double x, double y) {
    for (const auto& i : st().icons) {
        if (!i || !i->onStage()) continue;
        const plat::Bounds b = i->contentBounds();
        if (x >= b.xMin && x <= b.xMax && y >= b.yMin && y <= b.yMax) return true;
    }
    return false;
}

void listenToStage() {
    State& s = st();
    // At most one listener exists at a time, however many marks are added. If there is no top
    // object the id stays 0, so the next call tries again.
    if (s.stageListener) return;
    s.stageTarget = multitouch::topObject();
    if (!s.stageTarget) return;
    // Never handled here: the battlefield tap goes on to the battle as well.
    s.stageListener = s.stageTarget->addTouchListener([](const plat::TouchEvent& ev) {
        eventStageTouch(ev);
        return false;
    });
}

// Reached through hideEnemys, and so also from inside the very listener it removes when a stage
// tap closes the preview.
void stopListening() {
    State& s = st();
    if (s.stageTarget && s.stageListener) s.stageTarget->removeTouchListener(s.stageListener);
    s.stageListener = 0;
    s.stageTarget.reset();
}

}  // namespace

// Sums the counts per type, in order of first appearance, and drops pauses (type 0). For example
// {5,3} {0,10} {7,2} {5,4} becomes {5,7} {7,2}.
std::vector<Row> recalculateArray(const WaveLine& entries) {
    std::vector<Row> out;
    for (const WaveEntry& e : entries) {
        if (e.type == 0) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const Row& r) { return r.type == e.type; });
        if (it == out.end()) out.push_back({e.type, e.count});
        else it->count += e.count;
    }
    return out;
}

int iconsCountInWave(int road) {
    const WaveLine* l = lineOf(st().wave, road);
    return l ? static_cast<int>(recalculateArray(*l).size()) : 0;
}

void showIcon(int wave, plat::GroupPtr layer) {
    if (!GameEngine::active()) return;
    GameEngine::Battle& b = GameEngine::current();
    State& s = st();
    // The preview goes before the icons because its panels are children of the icon group that
    // hideIcon removes.
    hideEnemys();
    hideIcon();
    s.rows.clear();
    s.wave = wave;
    s.level = b.level;
    if (!layer) layer = b.mcFireBallsLevel;
    s.group = plat::newGroup(layer.get());
    s.group->name = "enemysShowIcon";
    s.icons.clear();
    // A selection left from the last wave would make the first tap on that road count as the
    // second one and call the wave at once.
    s.selected.clear();
    const int roads = Way::getLinesCount(b.level);
    for (int road = 1; road <= roads; ++road) {
        const WaveLine* l = lineOf(wave, road);
        if (!l || l->empty()) continue;
        // A line that opens with a pause gets no icon, but the enemies behind the pause still have
        // their help queued in the other branch.
        if (l->front().type != 0) {
            if (!(wave == 1 && b.level == 1))
                for (const WaveEntry& e : *l)
                    if (e.type > UnitType::GROVE_BEAST) HelpShowIcon::showHelp(e.type);
            const UnitPoint p = Way::getPoint(b.level, road, 1);
            EffectSpritePtr icon = EffectsEngine::createSprite(p.x * S(), p.y * S(), "eShower/PSIcon", s.group, 1);
            if (!icon) continue;
            icon->name = std::to_string(road);
            icon->isHitTestable = true;
            // The handler captures the road number by value, so it depends neither on the icon's
            // name nor on its place in icons.
            icon->addTouchListener([road](const plat::TouchEvent& ev) { return eventMouseClick(road, ev); });
            s.icons.push_back(icon);
        } else {
            for (const WaveEntry& e : *l)
                if (e.type != 0) HelpShowIcon::showHelp(e.type);
        }
    }
}

const std::vector<EffectSpritePtr>& getShowedButtons() { return st().icons; }

void checkHelp(int wave) {
    if (!GameEngine::active()) return;
    const int roads = Way::getLinesCount(GameEngine::current().level);
    for (int road = 1; road <= roads; ++road)
        if (const WaveLine* l = lineOf(wave, road))
            for (const WaveEntry& e : *l)
                if (e.type > UnitType::GROVE_BEAST) HelpShowIcon::showHelp(e.type);
}

void showProgress(double fraction) {
    State& s = st();
    if (s.icons.empty()) return;
    fraction = std::min(1.0, fraction);
    for (const auto& icon : s.icons) {
        if (!icon) continue;
        const int n = std::max(1, icon->sheet() ? icon->sheet()->frameCount() : 25);
        // Frames run backwards as the fraction grows. With 25 frames, 0 gives 26 cut to 25, 0.5
        // gives 12 + 1 = 13, and 1 gives frame 1. A negative fraction stays at the last frame.
        const int f = std::min(n, static_cast<int>(std::floor(n - n * fraction)) + 1);
        icon->setFrame(std::max(1, f));
    }
}

bool eventMouseClick(int road, const plat::TouchEvent& ev) {
    // The earlier phases of a touch are reported as handled but do nothing; the tap counts when it
    // ends.
    if (ev.phase != plat::TouchPhase::Ended || !GameEngine::active()) return true;
    State& s = st();
    GameEngine::Battle& b = GameEngine::current();
    const std::string name = std::to_string(road);
    if (s.selected == name) {
        hideEnemys();
        hideIcon();
        PlayerActions::CallWave{}.execute();
        return true;
    }
    // A survival battle shows no unit list, only a mark at the road's point 25. Marks of roads
    // tapped before stay until hideEnemys clears them all.
    if (b.isSurvival) {
        const UnitPoint p = Way::getPoint(b.level, road, 25);
        if (auto m = EffectsEngine::createAnimation(p.x * S(), p.y * S(), "eShower/mcSurvivalMark",
                                                    b.mcEffectsContainer))
            s.marks.push_back(m);
        listenToStage();
    } else {
        hideEnemys();
        showEnemys(road);
    }
    s.selected = name;
    Cues::ShowWayCommand(road).execute();
    return true;
}

void eventStageTouch(const plat::TouchEvent& ev) {
    // The battlefield also hears a tap that the pinch layer passed on from
    // over an icon; that tap belongs to the icon.
    if (onAnIcon(ev.x, ev.y)) return;
    // Forgetting the selection makes the next tap on the same icon a first tap again, which
    // previews instead of calling the wave.
    st().selected.clear();
    hideEnemys();
}

// Does not clear an earlier panel, so call hideEnemys first or the panels and rows pile up.
// Without an icon group it does nothing.
void showEnemys(int road) {
    State& s = st();
    if (!s.group || !GameEngine::active()) return;
    const UnitPoint p = Way::getPoint(s.level, road, 10);
    auto panel = plat::newGroup(s.group.get());
    panel->name = "wavePreview";
    panel->x = p.x * S() + (p.x * S() < 400 * S() ? 50 : -160);
    // The panel opens towards the middle of the field. On the lower part it is lifted by its own
    // height: three types give -(25 + 65 * 3) = -220.
    panel->y = p.y * S() + (p.y * S() < 300 * S() ? 25 : -(25 + 65 * iconsCountInWave(road)));
    const WaveLine* l = lineOf(s.wave, road);
    const std::vector<Row> rows = l ? recalculateArray(WaveLine(*l)) : std::vector<Row>{};
    // Each row's box holds its count at its right end and its unit in the
    // room left of it, as large as that room lets the figure be (never
    // larger than it stands on the field); the frame, centred on the boxes,
    // holds them all.
    // The count stands further in from the box's end than the unit does,
    // so its last figure never touches the rim.
    constexpr double kRowX = 40, kFrameW = 140, kMargin = 2, kPad = 5, kEndPad = 10;
    auto frame = plat::newRect(panel.get(), kRowX, 0, kFrameW, 0);
    frame->fill = {0.95, 0.92, 0.85, 0.55};
    frame->stroke = {0.15, 0.1, 0.05, 0.9};
    frame->strokeWidth = 1.5;
    // Used when the box image is not available. Otherwise the image's size replaces them, and the
    // last values also size the frame after the loop.
    double w = 120, h = 46;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        auto row = plat::newGroup(panel.get());
        auto backImg = plat::newImage(row.get(), "images/timeContriller/iconBackImage.png", 0, 0);
        if (backImg && backImg->height() > 0) {
            w = backImg->width();
            h = backImg->height();
        }
        row->x = kRowX;
        row->y = static_cast<double>(i) * (h + 4) + 25;
        auto txt = plat::newText(row.get(), " X " + std::to_string(r.count), 0, 0, "Baldur", 24);
        txt->color = {0.3, 0.18, 0.08, 1};
        // Keeps a space about one box height wide for the unit. A 120 by 46 box leaves 120 - 46 -
        // 4 = 70, so a count 100 wide is shrunk to 0.7.
        const double room = w - h - 2 * kMargin;
        if (txt->width() > room) txt->xScale = txt->yScale = room / txt->width();
        const double countW = txt->width() * txt->xScale;
        txt->x = w / 2 - kEndPad - countW / 2;
        const auto& combo = GameUnit::combinateUnitsArray;
        EffectSpritePtr anim =
            std::find(combo.begin(), combo.end(), r.type) != combo.end()
                ? EffectsEngine::createAnimation(0, 0, "units/unit" + std::to_string(r.type) + "Move1", row)
                : EffectsEngine::createUnitAnimation(0, 0, r.type, row);
        if (anim) {
            anim->setSequence("move2");
            anim->play();
            const double left = -w / 2 + kPad, right = txt->x - countW / 2 - kPad, tall = h - 2 * kPad;
            const plat::Bounds fig = anim->sequencePictureBounds();
            const double fw = std::max(1.0, fig.xMax - fig.xMin), fh = std::max(1.0, fig.yMax - fig.yMin);
            // The tighter of width and height decides. In a 120 by 46 box with a count 30 wide,
            // the unit has 70 by 36, so a 100 by 60 figure gets min(1, 0.7, 0.6) = 0.6.
            const double scale = std::min({1.0, std::max(0.0, right - left) / fw, tall / fh});
            anim->xScale = anim->yScale = scale;
            // The figure's origin need not be its middle, so the scaled centre of its bounds is
            // subtracted to centre the picture itself.
            anim->x = (left + right) / 2 - (fig.xMin + fig.xMax) / 2 * scale;
            anim->y = -(fig.yMin + fig.yMax) / 2 * scale;
            s.rowAnims.push_back(anim);
        }
        s.rows.push_back(r);
    }
    frame->w = std::max(kFrameW, w + 2 * kMargin);
    // The rows' gap of 4 is twice kMargin, so the frame leaves 2 above the first box and 2 below
    // the last. With h = 46 and three rows it runs from 0 to 150, centred at 75.
    const double top = 25 - h / 2 - kMargin;
    const double fh = static_cast<double>(rows.size()) * (h + 4);
    frame->h = fh;
    frame->y = top + fh / 2;
    frame->toBack();
    s.panels.push_back(panel);
    listenToStage();
}

// Takes down panels, marks and the stage listener but leaves the icons and the selection. With
// nothing shown it has no effect.
void hideEnemys() {
    State& s = st();
    for (auto& a : s.rowAnims)
        if (a) EffectsEngine::removeAnimation(a);
    s.rowAnims.clear();
    for (auto& p : s.panels)
        if (p) p->removeSelf();
    s.panels.clear();
    for (auto& m : s.marks)
        if (m) EffectsEngine::removeAnimation(m);
    s.marks.clear();
    s.rows.clear();
    stopListening();
}

void hideIcon() {
    State& s = st();
    for (auto& i : s.icons)
        if (i) EffectsEngine::removeAnimation(i);
    s.icons.clear();
    if (s.group) s.group->removeSelf();
    s.group.reset();
}

// Unlike the two hide calls alone, this also forgets the selected road.
void remove() {
    hideEnemys();
    hideIcon();
    st().selected.clear();
}

std::string selected() { return st().selected; }
int panelsShown() { return static_cast<int>(st().panels.size()); }
int marksShown() { return static_cast<int>(st().marks.size()); }
const std::vector<Row>& rowsShown() { return st().rows; }

}  // namespace EnemysShowIcon
