/*
 * Counts a won level's experience into the current hero and shows it on a bar. show() reads the
 * hero's state and sets the gain, a timer calls endOfPause(), and a frame listener then calls
 * countFrame() until store() writes level and experience to GameData. The state lives in one
 * Counter held by slot(); callbacks look it up again through cur(), so they hold no pointer that
 * remove() could leave dangling. remove() runs leftover frames through the same countFrame(),
 * which keeps levels and medals the same as in a full count.
 */
#include "heroes/ExperienceCounter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "platform/Runtime.h"

namespace HeroXpCounter {

namespace {

// Indexed by level. The last entry repeats so that threshold(kMaxLevel + 1) exists and gives level
// 20 an empty range.
constexpr std::array<double, 22> kThresholds = {0,      800,    1400,   3200,    5600,    9600,    15200,  24000,
                                                37600,  57600,  88000,  133600,  202400,  305600,  460800, 693600,
                                                1043200, 1568000, 2356000, 3537600, 5310400, 5310400};

struct Counter {
    plat::GroupPtr parent, group;
    std::shared_ptr<plat::Image> back;
    std::shared_ptr<plat::Text> level, progress;
    EffectSpritePtr bar, doubleMark;
    std::vector<EffectSpritePtr> levelUps;
    // start and gain stay fixed during the count, and xp is worked out from them. shownLevel below
    // is also what store() writes back, not just what the panel shows.
    double start = 0, xp = 0, gain = 0;
    int shownLevel = 0, frames = 0, hero = 1;
    bool doubled = false, stored = false, counting = false;
    int frameListener = 0;
    plat::TimerHandle pause;
};

std::unique_ptr<Counter>& slot() {
    static std::unique_ptr<Counter> c;
    return c;
}
Counter* cur() { return slot().get(); }

void drawProgress(Counter& c) {
    const double from = threshold(c.shownLevel), to = threshold(c.shownLevel + 1);
    const int n = c.bar ? std::max(1, c.bar->numFrames()) : 1;
    std::string text;
    int frame = n;
    if (c.xp > threshold(kMaxLevel)) {
        text = "MAX EXPERIENCE LEVEL";
    } else {
        text = std::to_string(static_cast<long long>(std::floor(c.xp - from))) + "/" +
               std::to_string(static_cast<long long>(std::floor(to - from)));
        // At level 1 with 1100 experience the text is 300/600, and on an 11-frame bar the frame is
        // 1 + floor(300 * 10 / 600) = 6. An empty range, as at level 20, skips the division and
        // leaves the bar full.
        if (to > from) frame = 1 + static_cast<int>(std::floor((c.xp - from) * (n - 1) / (to - from)));
    }
    if (c.progress) c.progress->text = text;
    if (c.bar) c.bar->setFrame(std::clamp(frame, 1, n));
}

void levelUpMedals(int hero, int level) {
    if (level == 3 && hero == 1) MedalManager::addOne(MedalId::FIRST_STEPS);
    if (hero == 1) MedalManager::addOne(MedalId::SEASONED);
    if (hero == 4) MedalManager::addOne(MedalId::STONE_AND_FURY);
    if (level == 15) MedalManager::addOne(MedalId::VETERAN_HERO);
    if (level == 20) MedalManager::addOne(MedalId::LEGENDARY_HERO);
}

void store(Counter& c) {
    // A second call would add the gain again, so the flag lets only the first one through.
    if (c.stored) return;
    GameData& gd = GameData::get();
    gd.heroLevel(c.hero) = c.shownLevel;
    SavedCount::add(gd.heroXP(c.hero), c.gain);
    c.stored = true;
    // The bar ends on the exact total, not on the sum of the frames' steps.
    c.xp = gd.heroXP(c.hero);
    drawProgress(c);
}

void stopCounting(Counter& c) {
    if (c.frameListener) plat::removeFrameListener(c.frameListener);
    c.frameListener = 0;
    c.counting = false;
    if (c.doubleMark) EffectsEngine::removeAnimation(c.doubleMark);
    c.doubleMark.reset();
}

// One frame of the count; quiet frames (the rest of a count cut short)
// show, play and draw nothing.
void countFrame(Counter& c, bool quiet) {
    ++c.frames;
    // Worked out from the frame count, never summed: a running sum of
    // gain / 120 drifts above an exact landing and grants a level unearned.
    c.xp = c.start + c.gain * c.frames / COUNT_TIME;
    // The test is strict: from 700 with a gain of 240, frame 50 lands on exactly 800 and stays at
    // level 0, and frame 51 at 802 gives level 1. A frame raises one level at most, and later
    // frames catch up after a large gain.
    if (c.xp > threshold(c.shownLevel + 1) && c.shownLevel < kMaxLevel) {
        ++c.shownLevel;
        levelUpMedals(c.hero, c.shownLevel);
        if (!quiet) {
            if (auto e = EffectsEngine::createEffect(333, 38, "Menu/heroLevelUpEffect", {}, {}, {}, c.group))
                c.levelUps.push_back(e);
            SoundManager::playSound("sndTowerBuild");
        }
    }
    if (!quiet) {
        if (c.level) c.level->text = std::to_string(c.shownLevel);
        drawProgress(c);
    }
    if (c.frames >= COUNT_TIME) {
        stopCounting(c);
        store(c);
    }
}

void endOfPause() {
    Counter* c = cur();
    if (!c) return;
    c->pause = {};
    // With no level left to gain the count is skipped, but the experience is still stored.
    if (c->shownLevel >= kMaxLevel) {
        store(*c);
        return;
    }
    c->counting = true;
    if (c->doubled) {
        SoundManager::playSound("sndHeelAll");
        const double S = GameData::SCALE_CONST;
        c->doubleMark = EffectsEngine::createAnimation(25 * S, 45 * S, "Menu/2xEffect", c->group, {}, 0.5, 0.5);
    }
    c->frameListener = plat::addFrameListener([] {
        if (Counter* k = cur(); k && k->counting) countFrame(*k, false);
    });
}

}  // namespace

double threshold(int level) { return kThresholds.at(static_cast<size_t>(std::clamp(level, 0, 21))); }

double levelGain(int row, int crystals) {
    static constexpr std::array<int, 4> k = {1, 3, 4, 5};
    if (row < 1 || row > 30 || crystals < 0 || crystals > 3) return 0;
    // Row 3 with 2 crystals pays 200 * 2.25 * 4 = 1800. Rows above 20 pay the same as row 20.
    return std::floor(200 * std::pow(1.5, std::min(row, 20) - 1) * k[static_cast<size_t>(crystals)]);
}

void show(const plat::GroupPtr& parent, double x, double y, int crystals) {
    // This comes first because it may still store an earlier counter's gain, which must be in
    // heroXP before start reads it below.
    remove();
    GameData& gd = GameData::get();
    slot() = std::make_unique<Counter>();
    Counter* c = cur();
    c->hero = std::clamp(gd.CurrentHero, 1, GameData::kHeroes);
    c->parent = parent;
    c->group = plat::newGroup(nullptr);
    c->group->name = "HeroXpCounter";
    c->group->x = x;
    c->group->y = y;
    c->back = plat::newImage(c->group.get(), kBackPath, 0, 0);
    c->back->anchorX = 0;
    c->back->anchorY = 0;
    c->start = c->xp = gd.heroXP(c->hero);
    c->shownLevel = std::clamp(gd.heroLevel(c->hero), 0, kMaxLevel);
    c->level = plat::newText(c->group.get(), std::to_string(c->shownLevel), 300, 13 + 12, "Baldur", 24);
    c->progress = plat::newText(c->group.get(), "0", 300, 69 + 9, "Baldur", 18);
    c->bar = EffectsEngine::createSprite(236, 56, kBarSheet, c->group, 1);
    drawProgress(*c);
    if (parent) parent->insert(c->group);

    const int row = gd.CurrentLevel > GameData::kSurvivalLevelBase ? gd.getLevelsComplette() : gd.CurrentLevel;
    c->gain = levelGain(row, std::clamp(crystals, 0, 3));
    // The gain is doubled before the pause begins, so the count, store() and an early remove() all
    // work with the doubled value.
    if (gd.shopCount(7) > 0 && crystals >= 1) {
        c->gain *= 2;
        const double S = GameData::SCALE_CONST;
        EffectsEngine::createEffect(400 * S, 290 * S, "Menu/2xEffect", {}, {}, {}, parent);
        c->doubled = true;
    }
    c->pause = plat::performWithDelay(PAUSE_TIME, [](int) { endOfPause(); });
}

void remove() {
    Counter* c = cur();
    if (!c) return;
    if (!c->stored) {
        // A timer left running would call endOfPause() on the next counter and cut its pause
        // short.
        plat::cancelTimer(c->pause);
        // At the top level no count is needed; otherwise the loop ends because countFrame() stores
        // once it reaches COUNT_TIME.
        if (c->shownLevel >= kMaxLevel) store(*c);
        while (!c->stored) countFrame(*c, true);
    }
    stopCounting(*c);
    plat::cancelTimer(c->pause);
    if (c->bar) EffectsEngine::removeAnimation(c->bar);
    for (auto& e : c->levelUps)
        if (e && !e->removed()) EffectsEngine::removeAnimation(e);
    for (auto* t : {&c->level, &c->progress})
        if (*t) (*t)->removeSelf();
    if (c->back) c->back->removeSelf();
    if (c->group) c->group->removeSelf();
    slot().reset();
}

bool shown() { return cur() != nullptr; }
bool stored() { return cur() && cur()->stored; }
bool doubled() { return cur() && cur()->doubled; }
double gain() { return cur() ? cur()->gain : 0; }
double shownXp() { return cur() ? cur()->xp : 0; }
int shownLevel() { return cur() ? cur()->shownLevel : 0; }
std::string progressText() { return cur() && cur()->progress ? cur()->progress->text : ""; }
std::string levelText() { return cur() && cur()->level ? cur()->level->text : ""; }
int barFrame() { return cur() && cur()->bar ? cur()->bar->frame() : 0; }

}  // namespace HeroXpCounter
