/*
 * Builds the world map and runs it until a command leaves it. show() works out C, the number of
 * completed levels, and W, the crystals still to be replayed, before it builds buttons, counters
 * and flags, because those builders read them. After a victory the played flag is first drawn with
 * its old record, and then a chain of timers, tweens and sprite listeners replays the flag, the
 * crystals, the route and the next flag. The free functions at the end reach the live map through
 * Slot::current() and do nothing, or give an empty answer, when there is none.
 */
#include "menus/LevelsMenu.h"

#include <algorithm>

#include "battle/Cues.h"
#include "battle/SmallHelpManager.h"
#include "core/Config.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/LoadSave.h"
#include "core/SoundManager.h"
#include "core/WorldMapLayout.h"
#include "core/pinchlib.h"
#include "heroes/Hero.h"
#include "menus/BonusTimer.h"
#include "menus/HeroRoom.h"
#include "menus/LevelDataMenu.h"
#include "platform/Runtime.h"
#include "widgets/SoundMenu.h"

namespace LevelsMenu {

namespace GC = GameConstants;

namespace {

// Applied only to the flag positions of WorldMapLayout; the literal coordinates below are used
// unscaled.
constexpr double S = GameData::SCALE_CONST;
constexpr const char* kCrystalSlot = "mapMenu/LevelCrystalShowEffect";
constexpr const char* kRoute = "mapMenu/LineDots";
// Every hint bubble of the map shares this small help id, so one call hides
// them all.
constexpr int kMapHints = 91;

// The played level's record from before the battle. It lives outside Map because setPrevData can
// be called while no map exists.
struct Prev {
    int crystals = 0, mode = 0;
};
Prev& prev() {
    static Prev p;
    return p;
}

plat::Point flagPos(int level) {
    const auto s = WorldMapLayout::flag(level);
    return {s.x * S, s.y * S};
}

// Frames count from 1, so the last one is numFrames(). On a crystal slot the last frame means lit
// and frame 1 means empty.
void stillAt(const EffectSpritePtr& sp, bool last) {
    if (!sp) return;
    sp->pause();
    sp->setFrame(last ? sp->numFrames() : 1);
}

// Plays the sprite from its first frame to its last and holds it there.
void playOnce(const EffectSpritePtr& sp, std::function<void()> atEnd) {
    // A missing sprite counts as already played, so a replay step that waits for atEnd still goes
    // on.
    if (!sp) {
        if (atEnd) atEnd();
        return;
    }
    // Shared by all calls of the listener, so atEnd runs once even if more sprite events arrive on
    // the last frame.
    auto done = std::make_shared<bool>(false);
    // The sprite holds this listener; a strong pointer in it would make the sprite keep itself
    // alive.
    std::weak_ptr<EffectSprite> weak = sp;
    sp->setFrame(1);
    sp->addSpriteListener([weak, done, atEnd = std::move(atEnd)](const plat::SpriteEvent&) {
        auto s = weak.lock();
        if (!s || *done || s->frame() < s->numFrames()) return;
        *done = true;
        // Paused before atEnd, since the flag callbacks remove this very sprite. The local s keeps
        // the object alive until the listener returns.
        s->pause();
        if (atEnd) atEnd();
    });
    sp->play();
}

// Everything one showing of the map owns. Callbacks run through pending may capture this, because
// remove() cancels them; sprite listeners are outside pending and look the map up again instead.
class Map {
public:
    void show(const plat::GroupPtr& parent, Screen::Back back, const MenuManager::ScreenExtra& extra);
    void remove();

    void tapFlag(int level);
    void tapToggle();
    void leave(const std::string& command);

    Screen::Back back;
    // replay is fixed in show(); replayRunning drops back to false when the chain reaches its end;
    // hintsConsidered lets considerHints do its work once per showing.
    bool replay = false, replayRunning = false, hintsConsidered = false;
    // C is the number of completed levels, so C + 1 is the next flag. W is the number of won
    // crystals that the counter still holds back.
    int C = 0, W = 0;
    plat::GroupPtr group, flagsGroup, top;
    // Adding an entry can move the others, so a pointer from flagOf holds only until the next
    // push_back. Delayed callbacks therefore keep the level number and search again.
    std::vector<FlagView> flags;
    std::vector<std::pair<std::string, ButtonPtr>> buttons;
    EffectSpritePtr toggle;
    std::vector<EffectSpritePtr> decorations, marks;
    std::shared_ptr<plat::Text> gold, crystalText, heroPoints;
    EffectSpritePtr glowCrystal, glowHero;
    SoundMenuPtr sound;
    Screen::Pending pending;

    FlagView* flagOf(int level) {
        for (auto& f : flags)
            if (f.level == level) return &f;
        return nullptr;
    }

private:
    void buildButtons();
    void buildCounters();
    void buildFlags();
    FlagView& addFlag(int level, int mode, bool withCrystals, int lit);
    ButtonPtr flagButton(int level, int mode);
    EffectSpritePtr route(int to, bool complete);
    void placeSurvivalMarks();
    void considerHints();
    void hint(const plat::ObjectPtr& anchor, const char* sheet);
    plat::ObjectPtr buttonModel(const std::string& id) const;
    void setCrystalCounter(bool burst);

    // The replay, step by step.
    void replayFlag();
    void replayCrystals(int level, int from, int to);
    void replayRoute();
    void replayNextFlag();
};

using Slot = Screen::Slot<Map>;

void Map::show(const plat::GroupPtr& parent, Screen::Back b, const MenuManager::ScreenExtra& extra) {
    back = std::move(b);
    GameData& gd = GameData::get();
    // A shorter list is padded with open levels so that buildFlags can read an entry for each
    // completed level.
    if (gd.LevelsArray.size() < static_cast<size_t>(GameData::kLevels))
        gd.LevelsArray.resize(GameData::kLevels, GameData::LEVEL_OPEN);
    C = gd.getLevelsComplette();
    const bool* on = std::get_if<bool>(&extra);
    // Needs a true bool in extra and a campaign level. A survival run is stored by tapFlag as
    // kSurvivalLevelBase plus the level, which is above the base, so it is not replayed.
    replay = on && *on && gd.CurrentLevel <= GameData::kSurvivalLevelBase;
    if (replay && gd.CurrentLevel >= 1 && gd.CurrentLevel <= GameData::kLevels) {
        // With a record of 3 now and 1 before, W is 2, and the counter starts 2 below skillPoints.
        W = gd.levelResult(gd.CurrentLevel) - prev().crystals;
        // A negative difference has nothing to light, and a locked record is no crystal count: 6
        // with 0 before it would give W = 6. W becomes 0 and the counter shows the full total at
        // once.
        if (W < 0 || W == GameData::LEVEL_LOCKED) {
            plat::log("LevelsMenu: crystals to replay " + std::to_string(W) + " (record " +
                      std::to_string(gd.levelResult(gd.CurrentLevel)) + ", before " + std::to_string(prev().crystals) +
                      "); none replayed");
            W = 0;
        }
    }

    group = plat::newGroup(parent.get());
    group->name = "LevelsMenu";
    plat::newImage(group.get(), "images/menu/levelsMenu/MapBack.jpg", GW() / 2, GH() / 2, GW() * defaultScale(),
                   GH() * defaultScaleY());
    flagsGroup = plat::newGroup(group.get());
    flagsGroup->name = "flags";
    top = plat::newGroup(group.get());
    top->name = "mapTop";
    buildButtons();
    buildCounters();
    buildFlags();

    if (C > 2) BonusTimer::create(-INDENT(), 120, top);

    // A failed save is only logged; the map opens all the same.
    if (!LoadSave::save()) plat::log("LevelsMenu: the slot could not be saved");
    sound = SoundMenu::create(91 - INDENT(), 47, top);
    // Must follow buildFlags, because the survival hints are anchored to flag buttons found
    // through flagOf.
    placeSurvivalMarks();
    plat::log(std::string("LevelsMenu: LEVELS_MENU shown, levels complete ") + std::to_string(C) + ", replay " +
              (replay ? "yes" : "no"));
    if (replay) {
        replayRunning = true;
        pending.after(kWaitMs, [this] { replayFlag(); });
    }
}

void Map::buildButtons() {
    struct MapButton {
        const char* skin;
        const char* id;
        double x, y, scale;
    };
    // Left-hand buttons subtract INDENT() and right-hand ones add it, so both groups shift
    // outwards by the same amount.
    const double r = GW() + INDENT();
    const MapButton table[] = {
        {"buttons/btnGameMenu", "quit", 60 - INDENT(), 715, 0.45},
        {"buttons/btnGuide", GC::HELP_MENU, 160 - INDENT(), 715, 0.45},
        {"buttons/mapMenu/btnAwards", GC::AWARDS_MENU, r - 390, 710, 0.5},
        {"buttons/mapMenu/btnHeroRoom", GC::HERO_ROOM, r - 280, 710, 0.5},
        {"buttons/mapMenu/btnSkills", GC::SKILLS_MENU, r - 170, 710, 0.5},
        {"buttons/mapMenu/btnGoblinMarket", GC::SHOP_MENU, r - 60, 705, 0.5},
    };
    for (const MapButton& s : table) {
        // The handler keeps its own copy of the id. "quit" is turned into START_MENU only at the
        // tap, so menuButton still finds that button under "quit".
        const std::string id = s.id;
        auto b = Button::create(
            s.skin, [id](const ButtonPtr&) { LevelsMenu::leave(id == "quit" ? GC::START_MENU : id); }, top, id, s.x,
            s.y);
        b->model->xScale = b->model->yScale = s.scale;
        buttons.emplace_back(id, b);
    }
    const GameData& gd = GameData::get();
    if (auto hand = EffectsEngine::createAnimation(r - 110, 660, "mapMenu/GoblinHandAnimation", top, {}, 0.6, 0.6))
        decorations.push_back(hand);
    if (auto face = EffectsEngine::createSprite(r - 280, 700, "mapMenu/HeroRoundFace", top, gd.CurrentHero, {}, 0.5, 0.5))
        decorations.push_back(face);
    // The frame number is the mode itself. The clamp affects only the picture: a gameMode of 0
    // shows frame 1 and stays 0 until the first tap.
    toggle = EffectsEngine::createSprite(r - 110, 60, "mapMenu/MapGameMode", top, std::clamp(gd.gameMode, 1, 3), {}, 0.8,
                                         0.8);
    if (toggle) {
        // Only the Began phase switches the mode, so the later phases of the same press do not
        // switch it again.
        toggle->addTouchListener([](const plat::TouchEvent& e) {
            if (e.phase == plat::TouchPhase::Began) LevelsMenu::tapModeToggle();
            return true;
        });
    }
}

void Map::buildCounters() {
    const GameData& gd = GameData::get();
    gold = plat::newText(top.get(), std::to_string(gd.goldPoints), 620, 40, "Baldur", 28);
    gold->name = "goldCounter";
    gold->color = {1, 0.85, 0.3, 1};
    glowCrystal = EffectsEngine::createAnimation(740, 40, "mapMenu/GlowCrystal", top, {}, 0.6, 0.6);
    crystalText = plat::newText(top.get(), "", 740, 40, "Baldur", 24);
    crystalText->name = "crystalCounter";
    // Comes after the glow and the text are created, since it writes the text unchecked and sets
    // the visibility of both.
    setCrystalCounter(false);
    // A negative count is treated as 0, and at 0 both the number and its glow are hidden.
    const int free = std::max(0, Hero::getHeroFreeSkills(gd.CurrentHero));
    glowHero = EffectsEngine::createAnimation(GW() + INDENT() - 250, 650, "mapMenu/GlowHeroPoints", top, {}, 0.5, 0.5);
    heroPoints = plat::newText(top.get(), std::to_string(free), GW() + INDENT() - 250, 650, "Baldur", 24);
    heroPoints->name = "heroPointsCounter";
    // The glow behind it is pale: a light number would vanish into it.
    heroPoints->color = {0.28, 0.12, 0.02, 1};
    heroPoints->isVisible = free > 0;
    if (glowHero) glowHero->isVisible = free > 0;
}

// Shows skillPoints less the crystals not yet replayed. With 12 points and W = 2 it reads 10, then
// 11 and 12 as replayCrystals lowers W. At 0 the number and glow are hidden.
void Map::setCrystalCounter(bool burst) {
    const int n = std::max(0, GameData::get().skillPoints - W);
    const std::string text = std::to_string(n);
    // Compared with the old text before it is overwritten, so the burst plays only when the number
    // really changes.
    if (burst && n > 0 && text != crystalText->text)
        EffectsEngine::createEffect(crystalText->x, crystalText->y, "manEffects/HellEffect", {}, 0.4, 0.4, top);
    crystalText->text = text;
    crystalText->isVisible = n > 0;
    if (glowCrystal) glowCrystal->isVisible = n > 0;
}

// The handler holds just the level and goes through the free tapFlag, so the button keeps no
// pointer to the Map.
ButtonPtr Map::flagButton(int level, int mode) {
    const plat::Point p = flagPos(level);
    auto b = Button::create(flagSkin(mode), [level](const ButtonPtr&) { LevelsMenu::tapFlag(level); }, flagsGroup,
                            level, p.x, p.y);
    b->model->xScale = b->model->yScale = WorldMapLayout::kFlagScale;
    return b;
}

// Draws the line from flag to - 1, so to must be at least 2. A complete route is frozen on its
// last frame; otherwise the caller plays it. The result is null when the line could not be made.
EffectSpritePtr Map::route(int to, bool complete) {
    const plat::Point a = flagPos(to - 1), z = flagPos(to);
    Cues::CreateLineAnimation line(a.x, a.y, z.x, z.y, kRoute, flagsGroup);
    EffectSpritePtr sp = line.run();
    if (!sp) return nullptr;
    // Routes to odd levels are mirrored: the one to 2 is drawn as it is, the one to 3 flipped.
    if (to % 2 == 1) sp->xScale = -1;
    if (complete) stillAt(sp, true);
    return sp;
}

// The returned reference is good only until the next flag is added. Level 1 and the first level of
// the second region have no flag to be joined to, so they get no route.
FlagView& Map::addFlag(int level, int mode, bool withCrystals, int lit) {
    FlagView f;
    f.level = level;
    f.button = flagButton(level, mode);
    if (level > 1 && level != WorldMapLayout::kSecondRegion) f.route = route(level, true);
    if (withCrystals) {
        const plat::Point p = flagPos(level);
        f.crystals = plat::newGroup(flagsGroup.get());
        f.crystals->x = p.x;
        f.crystals->y = p.y - 70;
        for (int k = 1; k <= 3; ++k) {
            // The slots stand at x = -20, 0 and 20 for k = 1, 2 and 3. With lit = 2 the first two
            // are lit and the third stays empty.
            auto slot = EffectsEngine::createSprite(20.0 * (k - 2), 0, kCrystalSlot, f.crystals, 1);
            stillAt(slot, k <= lit);
            f.slots.push_back(slot);
        }
    }
    flags.push_back(std::move(f));
    return flags.back();
}

void Map::buildFlags() {
    const GameData& gd = GameData::get();
    for (int i = 1; i <= C; ++i) {
        // The level just played is drawn with its old mode and crystals, so that the replay has
        // something to change.
        const bool replayed = replay && i == gd.CurrentLevel;
        FlagView& f = addFlag(i, replayed ? prev().mode : gd.LevelsModeArray.at(static_cast<size_t>(i - 1)), true,
                              replayed ? prev().crystals : gd.LevelsArray.at(static_cast<size_t>(i - 1)));
        // Hidden until the fade in replayFlag brings the crystals in.
        if (replayed && f.crystals) f.crystals->alpha = 0;
    }
    // In a replay the next flag is left to replayNextFlag, which also considers the hints; after
    // the last level there is no next flag.
    if (replay || C >= GameData::kLevels) return;
    FlagView f;
    f.level = C + 1;
    f.button = flagButton(C + 1, 0);
    if (C > 0 && C + 1 != WorldMapLayout::kSecondRegion) f.route = route(C + 1, true);
    flags.push_back(std::move(f));
    considerHints();
}

// Marks the levels whose survival mode is open, which means openLevel is at most C. Records that
// name a level outside the map are skipped.
void Map::placeSurvivalMarks() {
    for (const SurvivalSettings& rec : GameData::survivalLevelsDataArray()) {
        if (rec.openLevel > C || rec.level < 1 || rec.level > GameData::kLevels) continue;
        const plat::Point p = flagPos(rec.level);
        if (auto m = EffectsEngine::createAnimation(p.x, p.y, "manEffects/hero8/CurseCkeletonAnimationBig", flagsGroup,
                                                    0, 1, 1))
            marks.push_back(m);
        // The hint comes back at each showing until the record's help mark is set; tapFlag adds
        // that mark when a survival run is started from the card.
        if (!GameData::get().hasHelpMark(rec.showHelp))
            if (const FlagView* f = flagOf(rec.level); f && f->button) hint(f->button->model, "smallHelps/HelpSurvival");
    }
}

// The first call counts and later ones return at once: in a replay both the changed flag and the
// next flag call it. Once the screen has given its answer, no hint is shown.
void Map::considerHints() {
    if (hintsConsidered || !back.pending()) return;
    hintsConsidered = true;
    GameData& gd = GameData::get();
    // The first flag's button must exist by now, so buildFlags and replayNextFlag add it before
    // they call this.
    if (C == 0)
        if (const FlagView* f = flagOf(1); f && f->button) hint(f->button->model, "smallHelps/StartBattle");
    // C has to equal a threshold exactly, and only a replay qualifies, so opening the map again
    // later does not repeat this alert.
    const auto& thresholds = HeroRoom::locadHeroArray;
    if (replay && C > 0 && std::find(thresholds.begin(), thresholds.end(), C) != thresholds.end())
        hint(buttonModel(GC::HERO_ROOM), "smallHelps/NewHeroAlert");
    if (C >= 16 && !gd.hasHelpMark(GC::HELP_SHOP_GUN)) hint(buttonModel(GC::SHOP_MENU), "smallHelps/GunAlert");
    if (C > 0 && !gd.hasHelpMark(GC::HELP_SKILLS_USE)) hint(buttonModel(GC::SKILLS_MENU), "smallHelps/ArmySkills");
    // Heroes count from 1, so the number may equal the array size. heroLevel is asked only for a
    // hero within that range.
    const bool heroKnown = gd.CurrentHero >= 1 && static_cast<size_t>(gd.CurrentHero) <= gd.heroLevelsArray.size();
    if (heroKnown && gd.heroLevel(gd.CurrentHero) > 1 && !gd.hasHelpMark(GC::HELP_HERO_ROOM_LEVEL_UP))
        hint(buttonModel(GC::HERO_ROOM), "smallHelps/HeroLevelUp");
}

void Map::hint(const plat::ObjectPtr& anchor, const char* sheet) {
    if (anchor) SmallHelpManager::showHelp(kMapHints, anchor, sheet, "up", top);
}

// Null for an unknown id, in which case hint() shows nothing.
plat::ObjectPtr Map::buttonModel(const std::string& id) const {
    for (const auto& [bid, b] : buttons)
        if (bid == id && b) return b->model;
    return nullptr;
}

// ---- replay -----------------------------------------------------------------

void Map::replayFlag() {
    // With no level completed there is no flag to change, so the replay goes straight to the first
    // flag. If the played level has no flag on the map, it goes on with the route.
    if (C == 0) return replayNextFlag();
    GameData& gd = GameData::get();
    const int level = gd.CurrentLevel;
    FlagView* f = flagOf(level);
    if (!f) return replayRoute();
    for (size_t k = 0; k < f->slots.size(); ++k) stillAt(f->slots[k], static_cast<int>(k) < prev().crystals);
    if (gd.gameMode != prev().mode) {
        const int mode = gd.levelMode(level);
        // The button goes before the animation starts, so this flag cannot be tapped until the
        // callback below gives it a new button.
        if (f->button) f->button->removeSelf();
        f->button.reset();
        const plat::Point p = flagPos(level);
        f->animation = EffectsEngine::createAnimation(p.x, p.y, flagAnimation(mode), flagsGroup, {},
                                                      WorldMapLayout::kFlagScale, WorldMapLayout::kFlagScale);
        SoundManager::playSound("sndTp");
        // Captures the level and not f: the crystal and route steps run meanwhile and may add a
        // flag, which can move the entry.
        playOnce(f->animation, [level, mode] {
            auto m = Slot::current();
            FlagView* g = m ? m->flagOf(level) : nullptr;
            if (!g) return;
            if (g->animation) EffectsEngine::removeAnimation(g->animation);
            g->animation.reset();
            g->button = m->flagButton(level, mode);
            m->considerHints();
        });
    }
    // The crystals do not wait for the flag animation. After 500 ms the group fades in, and the
    // end of the fade starts the counting.
    const int from = prev().crystals, to = gd.levelResult(level);
    plat::Tween fade;
    fade.delay = 500;
    fade.alpha = 1;
    fade.onComplete = [this, level, from, to] { replayCrystals(level, from, to); };
    if (f->crystals) pending.tween(f->crystals, std::move(fade));
    else replayCrystals(level, from, to);
}

void Map::replayCrystals(int level, int from, int to) {
    // Nothing new was won, or the record is not a count of 0 to 3; either way the route is next.
    if (to <= from || to > 3) return replayRoute();
    for (int k = from + 1; k <= to; ++k) {
        // All timers are set at once. From 1 to 3, crystal 2 lights after 500 ms and crystal 3
        // after 1000 ms; only the last one starts the route, 1000 ms later.
        pending.after(kCrystalEveryMs * (k - from), [this, level, k, to] {
            FlagView* f = flagOf(level);
            // Lowered before the counter is redrawn, so the number rises by one with each crystal.
            // The check keeps W from going below 0.
            if (W > 0) --W;
            setCrystalCounter(true);
            if (f && static_cast<size_t>(k) <= f->slots.size()) playOnce(f->slots[static_cast<size_t>(k - 1)], {});
            SoundManager::playSound("sndKrystal" + std::to_string(k));
            if (k == to) pending.after(kWaitMs, [this] { replayRoute(); });
        });
    }
}

// Draws the line to flag C + 1 and then hands over to replayNextFlag. After the last level the
// replay ends here.
void Map::replayRoute() {
    if (C >= GameData::kLevels) {
        replayRunning = false;
        return;
    }
    if (C + 1 == WorldMapLayout::kSecondRegion || C == 0) return replayNextFlag();
    // This entry has a route but no button yet. replayNextFlag finds it by its level and completes
    // it, so the level gets no second entry.
    FlagView f;
    f.level = C + 1;
    f.route = route(C + 1, false);
    flags.push_back(std::move(f));
    // Both lambdas look the map up again, because the sprite listener is not part of pending and
    // could outlive the map.
    playOnce(flags.back().route, [] {
        if (auto m = Slot::current()) m->pending.after(kWaitMs, [] {
                if (auto n = Slot::current()) n->replayNextFlag();
            });
    });
}

void Map::replayNextFlag() {
    const int level = C + 1;
    if (level > GameData::kLevels) {
        replayRunning = false;
        return;
    }
    // An entry exists only if replayRoute made one; level 1 and the first level of the second
    // region get theirs here.
    if (!flagOf(level)) {
        FlagView f;
        f.level = level;
        flags.push_back(std::move(f));
    }
    // Looked up after the push_back above, which may have moved the entries.
    FlagView* f = flagOf(level);
    const plat::Point p = flagPos(level);
    f->animation = EffectsEngine::createAnimation(p.x, p.y, flagAnimation(0), flagsGroup, {}, WorldMapLayout::kFlagScale,
                                                  WorldMapLayout::kFlagScale);
    SoundManager::playSound("sndTp");
    playOnce(f->animation, [level] {
        auto m = Slot::current();
        FlagView* g = m ? m->flagOf(level) : nullptr;
        if (!g) return;
        if (g->animation) EffectsEngine::removeAnimation(g->animation);
        g->animation.reset();
        g->button = m->flagButton(level, GameData::get().levelMode(level));
        // The replay counts as running until the next flag has its button.
        m->replayRunning = false;
        m->considerHints();
    });
}

// ---- taps -------------------------------------------------------------------

void Map::tapFlag(int level) {
    // A tap is ignored once the screen has given its answer or while a level card is open.
    if (!back.pending() || LevelDataMenu::shown()) return;
    SmallHelpManager::hideHelp(kMapHints);
    // The card is passed no level, so CurrentLevel is set before it opens. It keeps this value if
    // the card is closed without starting.
    GameData::get().CurrentLevel = level;
    LevelDataMenu::showMenu(top, [level](int result) {
        auto m = Slot::current();
        if (!m || result == LevelDataMenu::QUIT) return;
        GameData& gd = GameData::get();
        if (result == LevelDataMenu::START_SURVIVAL) {
            // The survival data is read only when the level has an index, and a mark of 0 means
            // there is none to record.
            const auto index = gd.getSurvivalIndex(level);
            const int mark = index ? gd.getSurvivalData(level).showHelp : 0;
            if (index && mark && !gd.hasHelpMark(mark)) gd.HelpShowerArray.push_back(mark);
            // The offset tells a survival run from a campaign one; show() tests for it when the
            // map comes back.
            gd.CurrentLevel = level + GameData::kSurvivalLevelBase;
        }
        m->leave(GC::GAME_GAME);
    });
}

void Map::tapToggle() {
    GameData& gd = GameData::get();
    // Android switches between 1 and 2, and a 3 becomes 1. Elsewhere the modes go round 1, 2, 3
    // and back to 1, as 3 % 3 + 1 = 1.
    gd.gameMode = isAndroid() ? (gd.gameMode == 1 ? 2 : 1) : gd.gameMode % 3 + 1;
    if (toggle) toggle->setFrame(gd.gameMode);
}

void Map::leave(const std::string& command) {
    // If back refuses the command, the hints stay and no click is heard. The lines after it use no
    // member of the map, so they do not depend on the screen still being up.
    if (!back(command, GC::LEVELS_MENU)) return;
    SmallHelpManager::hideHelp(kMapHints);
    SoundManager::playSound("sndButtonClick");
}

// Timers and tweens are cancelled first, because their callbacks use this and the sprites removed
// below. The group goes after the widgets and sprites placed in it.
void Map::remove() {
    pending.cancelAll();
    LevelDataMenu::remove();
    BonusTimer::remove();
    for (auto& [id, b] : buttons)
        if (b) b->removeSelf();
    for (auto& f : flags) {
        if (f.button) f.button->removeSelf();
        for (auto* sp : {&f.animation, &f.route})
            if (*sp) EffectsEngine::removeAnimation(*sp);
        for (auto& s : f.slots)
            if (s) EffectsEngine::removeAnimation(s);
    }
    for (auto* list : {&decorations, &marks})
        for (auto& s : *list)
            if (s) EffectsEngine::removeAnimation(s);
    for (auto* s : {&toggle, &glowCrystal, &glowHero})
        if (*s) EffectsEngine::removeAnimation(*s);
    if (sound) sound->remove();
    if (group) group->removeSelf();
    back.drop();
    // The next showing starts from an empty record, so setPrevData has to be called after the old
    // map is gone.
    prev() = Prev{};
}

}  // namespace

// Any mode other than 1 to 3 gets the start flag, which is also how the next, unplayed level is
// drawn.
std::string flagSkin(int mode) {
    switch (mode) {
        case 1: return "buttons/mapMenu/BtnFlagNormal";
        case 2: return "buttons/mapMenu/BtnFlagHard";
        case 3: return "buttons/mapMenu/BtnFlagEasy";
        default: return "buttons/mapMenu/BtnFlagStart";
    }
}

std::string flagAnimation(int mode) {
    switch (mode) {
        case 1: return "mapMenu/FlagAnimNormal";
        case 2: return "mapMenu/FlagAnimHard";
        case 3: return "mapMenu/FlagAnimEasy";
        default: return "mapMenu/FlagAnimStart";
    }
}

void setPrevData(int prevCrystals, int prevMode) {
    // Without this a first win would not be replayed: a record of 3 less 6 gives -3, which show()
    // rejects.
    prev().crystals = prevCrystals == GameData::LEVEL_LOCKED ? 0 : prevCrystals;
    prev().mode = prevMode;
}

MenuManager::ScreenModule module() { return Screen::module<Map>(); }

bool shown() { return Slot::current() != nullptr; }
// The list belongs to the live map and must not be kept past its removal.
const std::vector<FlagView>* flags() { return Slot::current() ? &Slot::current()->flags : nullptr; }
const FlagView* flag(int level) { return Slot::current() ? Slot::current()->flagOf(level) : nullptr; }

int litCrystals(int level) {
    const FlagView* f = flag(level);
    if (!f) return 0;
    int n = 0;
    // A sprite with a single frame is always on its last one, so it is not counted as lit.
    for (const auto& s : f->slots) n += s && s->frame() == s->numFrames() && s->numFrames() > 1;
    return n;
}

std::string crystalCounter() { return Slot::current() ? Slot::current()->crystalText->text : ""; }
bool crystalCounterVisible() { return Slot::current() && Slot::current()->crystalText->isVisible; }
std::string heroPointsCounter() { return Slot::current() ? Slot::current()->heroPoints->text : ""; }
bool heroPointsVisible() { return Slot::current() && Slot::current()->heroPoints->isVisible; }
bool heroPointsGlowVisible() {
    auto m = Slot::current();
    return m && m->glowHero && m->glowHero->isVisible;
}
bool replaying() { return Slot::current() && Slot::current()->replayRunning; }
int survivalMarks() { return Slot::current() ? static_cast<int>(Slot::current()->marks.size()) : 0; }
EffectSpritePtr modeToggle() { return Slot::current() ? Slot::current()->toggle : nullptr; }

ButtonPtr menuButton(const std::string& id) {
    auto m = Slot::current();
    if (!m) return nullptr;
    for (auto& [bid, b] : m->buttons)
        if (bid == id) return b;
    return nullptr;
}

// Button handlers come in through these functions too, so a tap that arrives without a map does
// nothing.
void tapFlag(int level) {
    if (auto m = Slot::current()) m->tapFlag(level);
}
void tapModeToggle() {
    if (auto m = Slot::current()) m->tapToggle();
}
void leave(const std::string& command) {
    if (auto m = Slot::current()) m->leave(command);
}

}  // namespace LevelsMenu
