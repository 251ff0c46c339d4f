/*
 * Holds the visuals of one level in a Layout kept among the current battle's modules, so every
 * function here works on the battle that is current when it is called. loadLevel first clears what
 * an earlier call left, then fills the battle's layers and records the handles; unloadLevel uses
 * those handles to undo the work. Level data is in design-grid units and is multiplied by
 * SCALE_CONST only when an object is placed.
 */
#include "battle/LevelLoader.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "battle/LevelData.h"
#include "battle/Way.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/Utils.h"
#include "widgets/MaskedBack.h"

namespace LevelLoader {

namespace {

struct Layout {
    bool loaded = false;
    std::shared_ptr<plat::Image> back;
    std::vector<EffectSpritePtr> scenery, animations;
    std::vector<plat::ObjectPtr> marks;
};
Layout& layout() { return GameEngine::current().modules.get<Layout>(GameEngine::BattleModule::LevelLoader); }

}  // namespace

// An unknown level returns after the old layout is gone, so isLoaded then answers false. The flag
// is set before anything is created because unloadLevel does nothing without it. The marks follow
// GameData's CurrentLevel rather than the argument, so both must name the same level.
void loadLevel(int level) {
    unloadLevel();
    Layout& l = layout();
    GameEngine::Battle& b = GameEngine::current();
    const LevelFile* f = LevelData::get(level);
    if (!f) return;
    const int n = LevelData::mapLevel(level);
    const double S = GameData::SCALE_CONST;
    l.loaded = true;
    l.back = plat::newImage(b.mcBackContainer.get(), "images/levelBacks/levelBack" + std::to_string(n) + ".jpg", 0, 0);
    l.back->anchorX = 0;
    l.back->anchorY = 0;
    MaskedBack::create(b.mcMaskContainer);
    MaskedBack::hide();
    for (const LevelTree& t : f->TreeArray)
        if (auto s = EffectsEngine::createSprite(t.x * S, t.y * S, f->TreeSprite, b.mcUnitsContainer, t.frame, 0.0,
                                                 t.xScale, t.yScale))
            l.scenery.push_back(s);
    for (const LevelAnimation& a : f->AnimationsArray)
        if (auto s = EffectsEngine::createAnimation(a.x * S, a.y * S, a.name, b.mcUnitsContainer, 0.0, a.xScale,
                                                    a.yScale))
            l.animations.push_back(s);
    addMarks();
}

bool isLoaded() { return layout().loaded; }

void unloadLevel() {
    Layout& l = layout();
    if (!l.loaded) return;
    removeMarks();
    l.back.reset();
    MaskedBack::remove();
    for (auto& s : l.scenery) EffectsEngine::removeAnimation(s);
    for (auto& s : l.animations) EffectsEngine::removeAnimation(s);
    l = Layout{};
}

std::vector<UnitPoint> getTowerPoints(int level) {
    const LevelFile* f = LevelData::get(level);
    return f ? f->MPoints : std::vector<UnitPoint>{};
}

void addMarks() {
    removeMarks();
    struct Candidate {
        UnitPoint p, from;
    };
    const int level = GameData::get().CurrentLevel;
    // Both pairs take the later point of the way as `from`, so p minus from runs against the way's
    // order at either end.
    std::vector<Candidate> all;
    for (int k = 1; k <= Way::getLinesCount(level); ++k) {
        const int n = static_cast<int>(Way::getWay(level, k).size());
        all.push_back({Way::getPoint(level, k, 15), Way::getPoint(level, k, 16)});
        all.push_back({Way::getPoint(level, k, n - 15), Way::getPoint(level, k, n - 14)});
    }
    std::vector<Candidate> kept;
    for (const Candidate& c : all) {
        // The distance is squared, so 400 means 20 grid units. The first candidate wins: roads
        // that share an entrance get one mark there.
        bool far = true;
        for (const Candidate& k : kept)
            if (Utils::dist2(c.p.x, c.p.y, k.p.x, k.p.y) < 400) far = false;
        if (far) kept.push_back(c);
    }
    GameEngine::Battle& b = GameEngine::current();
    const double S = GameData::SCALE_CONST;
    for (const Candidate& c : kept) {
        auto img = plat::newImage(b.mcBackContainer.get(), "images/levelBacks/ShowToIcon.png", c.p.x * S, c.p.y * S);
        // A step straight down the screen has an angle of 90 degrees and so gives a rotation of
        // about 0.
        img->rotation = std::atan2(c.p.y - c.from.y, c.p.x - c.from.x) / 3.14 * 180 - 90;
        layout().marks.push_back(img);
    }
}

void removeMarks() {
    for (auto& m : layout().marks) m->removeSelf();
    layout().marks.clear();
}

size_t sceneryCount() { return layout().scenery.size(); }
size_t animationCount() { return layout().animations.size(); }
const std::vector<plat::ObjectPtr>& marks() { return layout().marks; }

}  // namespace LevelLoader
