/*
 * Settles a won battle and then plays the result out step by step. Panel::show works out the
 * crystals and calls settle first, so the record is complete before the first picture appears.
 * After that a chain of delayed calls leads from the chest to the crystals, the medals and finally
 * the buttons, each step scheduling the next through pending_. The free functions reach the one
 * live Panel through its slot, while crystalsFor, settle and grantLevelMedals need no panel at
 * all.
 */
#include "menus/WinMenu.h"

#include <algorithm>

#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/MedalIds.h"
#include "core/SoundManager.h"
#include "core/pinchlib.h"
#include "heroes/ExperienceCounter.h"
#include "menus/LevelsMenu.h"
#include "menus/ProgressKit.h"
#include "platform/Runtime.h"

namespace WinMenu {

namespace {

constexpr double S = GameData::SCALE_CONST;
constexpr double kButtonScale = 0.8;

// Easy ranks below normal, normal below hard; no mode below them all.
int rank(int mode) {
    // The mode numbers do not follow difficulty, so they cannot be compared directly: mode 3 ranks
    // 0, mode 1 ranks 1 and mode 2 ranks 2.
    switch (mode) {
        case 3: return 0;
        case 1: return 1;
        case 2: return 2;
        default: return -1;
    }
}

bool isActiveItem(int id) {
    // Used by settle to tell the items that keep their charges from those that lose one per win.
    const auto& a = GameConstants::activItems;
    return std::find(a.begin(), a.end(), id) != a.end();
}

class Panel {
public:
    void show(const plat::GroupPtr& parent, int total, int left, const MedalManager::LevelFlags& flags,
              Screen::Answer answer);
    void remove();
    void press(const std::string& word);

    // crystals is fixed when the panel opens; crystalsShown follows it as each one appears, and
    // the two are equal once the last is up.
    int crystals = 0, crystalsShown = 0;
    bool medalsGranted = false;
    ButtonPtr restart, next;
    std::shared_ptr<plat::Text> gold;

private:
    void showReward();
    void showCrystal(int i);
    void afterCrystals();

    Screen::Answer answer_;
    MedalManager::LevelFlags flags_;
    // Holds the delayed steps, which capture this; remove has to cancel them before the panel
    // goes.
    Screen::Pending pending_;
    plat::GroupPtr group_, panel_;
    std::shared_ptr<plat::Rect> dim_;
    std::vector<plat::ObjectPtr> objects_;
    std::vector<EffectSpritePtr> sprites_;
    EffectSpritePtr face_;
};

using Slot = Screen::Slot<Panel>;

void Panel::show(const plat::GroupPtr& parent, int total, int left, const MedalManager::LevelFlags& flags,
                 Screen::Answer answer) {
    answer_ = std::move(answer);
    flags_ = flags;
    GameData& gd = GameData::get();
    crystals = crystalsFor(total, left);
    // Must come before grantLevelMedals, which reads the level results that settle writes.
    settle(gd, crystals);
    plat::log("WinMenu: level " + std::to_string(gd.CurrentLevel) + " won with " + std::to_string(crystals) +
              " crystals");

    group_ = plat::newGroup(parent.get());
    group_->name = "WinMenu";
    dim_ = Screen::dimmer(group_, GWS(), 600 * S);
    panel_ = plat::newGroup(group_.get());
    auto back = plat::newImage(panel_.get(), "images/menu/winMenu/Voctory.png", 0, 0);
    back->anchorX = back->anchorY = 0;
    HeroXpCounter::show(panel_, 225 * S, 515 * S, crystals);
    // The counter's bar is the current hero's: its face stands at the bar's left end.
    face_ = EffectsEngine::createSprite(225 * S + 44, 515 * S + 45, "mapMenu/HeroRoundFace", panel_, gd.CurrentHero, {},
                                        0.66, 0.66);
    Screen::fadeInModal(pending_, dim_, panel_);
    // With 3 crystals the chest comes at about 600 ms, the crystals at 900, 1200 and 1500, and the
    // buttons at 3800. With none, the buttons follow at about 2900.
    pending_.after(kRewardAtMs, [this] { showReward(); });
}

void Panel::showReward() {
    const GameData& gd = GameData::get();
    objects_.push_back(plat::newImage(panel_.get(), "images/menu/winMenu/SundukBack.png", 200 * S, 450 * S));
    // The animation may come back null, and only a real one is kept for removal.
    if (auto shine = EffectsEngine::createAnimation(200 * S, 450 * S, "Menu/BleskSunduka", panel_))
        sprites_.push_back(shine);
    gold = plat::newText(panel_.get(), "+" + std::to_string(gd.goldPointsLevel) + " Gold", 210 * S, 485 * S, "Baldur",
                         34);
    gold->color = {0.35, 0.2, 0.08, 1};
    EffectsEngine::createEffect(gold->x, gold->y, "towers/TowerCreateEffect", {}, {}, {}, panel_);
    // All crystals are scheduled at once with growing delays, and the last one calls
    // afterCrystals. With none to show, nobody would make that call, so the next line makes it
    // directly.
    for (int i = 1; i <= crystals; ++i) pending_.after(kCrystalEveryMs * i, [this, i] { showCrystal(i); });
    if (crystals == 0) afterCrystals();
}

void Panel::showCrystal(int i) {
    static const double slots[3][2] = {{369, 379}, {402, 401}, {438, 379}};
    // i runs from 1 to at most 3, the highest answer of crystalsFor, so i - 1 stays inside the
    // three slots.
    const double x = slots[i - 1][0] * S, y = slots[i - 1][1] * S;
    objects_.push_back(plat::newImage(panel_.get(), "images/menu/winMenu/crystal.png", x, y));
    EffectsEngine::createEffect(x, y, "Menu/crystalEffect", {}, {}, {}, panel_);
    SoundManager::playSound("sndKrystal" + std::to_string(i));
    // Both medals count each crystal shown, not just those gained over an earlier result.
    MedalManager::addOne(MedalId::CRYSTAL_GATHERER);
    MedalManager::addOne(MedalId::CRYSTAL_HOARD);
    crystalsShown = i;
    if (i == crystals) afterCrystals();
}

void Panel::afterCrystals() {
    grantLevelMedals(GameData::get(), crystals, flags_);
    medalsGranted = true;
    // Either side of the experience counter, within the panel's frame.
    pending_.after(kButtonsWaitMs, [this] {
        restart = ProgressKit::button("buttons/btnRestart", [](const ButtonPtr&) { WinMenu::press(RESTART); }, group_,
                                      std::string(RESTART), 165, 700, kButtonScale);
        next = ProgressKit::button("buttons/btnContinue", [](const ButtonPtr&) { WinMenu::press(NEXT); }, group_,
                                   std::string(NEXT), GW() - 165, 700, kButtonScale);
    });
}

void Panel::press(const std::string& word) { Slot::dropThenCall(&Panel::answer_, word); }

void Panel::remove() {
    // First of all, so that no delayed step runs on a panel being taken apart.
    pending_.cancelAll();
    HeroXpCounter::remove();
    for (auto* b : {&restart, &next})
        if (*b) (*b)->removeSelf();
    for (auto& s : sprites_)
        if (s && !s->removed()) EffectsEngine::removeAnimation(s);
    for (auto& o : objects_) o->removeSelf();
    ProgressKit::drop(face_);
    if (gold) gold->removeSelf();
    if (group_) group_->removeSelf();
    answer_.drop();
}

}  // namespace

int crystalsFor(int livesTotal, int livesLeft) {
    // The limits are exclusive: of 20 lives, 18 left gives 3 crystals, 17 left gives 2 and 10 left
    // gives 1.
    const int lost = livesTotal - livesLeft;
    if (lost < 3) return 3;
    if (lost < 10) return 2;
    if (lost < 120) return 1;
    return 0;
}

Settled settle(GameData& gd, int crystals) {
    Settled r;
    r.crystals = crystals;
    const int level = gd.CurrentLevel;
    if (level >= 1 && level <= GameData::kLevels) {
        // These are references into the saved record, so the old values are copied out before
        // anything below changes them.
        int& result = gd.levelResult(level);
        int& mode = gd.levelMode(level);
        r.prevResult = result;
        r.prevMode = mode;
        // A locked level's marker is not a crystal count, so it counts as 0 here. Winning 3
        // crystals over an old 1 gains 2; winning 2 over an old 3 gains 0.
        const int old = result == GameData::LEVEL_LOCKED ? 0 : result;
        r.gain = std::max(0, crystals - old);
        // Has to run before the result is overwritten, since it is given the state from before
        // this win.
        LevelsMenu::setPrevData(result, mode);
        // An equal result also passes, so repeating it in a harder mode can raise the stored mode.
        // The locked marker is tested apart because, being 6, it is above any crystal count.
        if (result <= crystals || result == GameData::LEVEL_LOCKED) {
            result = crystals;
            // The stored mode only moves up in rank: 3 gives way to 1, but 2 stays when the level
            // is won again in mode 1.
            if (mode == 0 || rank(mode) < rank(gd.gameMode)) mode = gd.gameMode;
        }
        // Only a locked next level is opened; one already open or won keeps its entry. The last
        // level has no successor.
        if (level < kLastLevel && gd.levelResult(level + 1) == GameData::LEVEL_LOCKED) {
            gd.levelResult(level + 1) = GameData::LEVEL_OPEN;
            r.nextOpened = true;
        }
    }
    SavedCount::add(gd.skillPoints, r.gain);
    // Runs for any level number, even one outside the range above. Items without stock are
    // skipped, so a count never falls below 0.
    for (int id = 1; id <= GameData::kShopItems; ++id)
        if (!isActiveItem(id) && gd.shopCount(id) > 0) --gd.shopCount(id);
    return r;
}

void grantLevelMedals(const GameData& gd, int crystals, const MedalManager::LevelFlags& f) {
    const int level = gd.CurrentLevel;
    const bool three = crystals == 3;
    auto give = [](bool cond, int medal) {
        if (cond) MedalManager::addOne(medal);
    };
    // Each line is tested on its own, so one win can earn several medals. Flags for things that
    // must not have happened are negated.
    give(level == 10 && !f.isHeroDie, MedalId::DEATHLESS);
    give(level == 6 && !f.isTrollIt, MedalId::TROLL_TAMER);
    give(level == 21 && !f.isEated, MedalId::OUT_OF_REACH);
    give(level == 10 && !f.isEntDie, MedalId::FRIEND_OF_THE_FOREST);
    give(level == 20 && !f.isEntDie, MedalId::KEEPER_OF_THE_GROVE);
    give(level == 23 && !f.isEntDie, MedalId::HEARTWOOD_STANDS);
    give(level == 9 && !f.isTobrinRice, MedalId::LET_HIM_REST);
    give(level == 29, MedalId::THORNVALE_DELIVERED);
    give(level == 3, MedalId::GREYWOOD_HOLDS);
    give(level == 16, MedalId::THE_IRON_GATE_HOLDS);
    give(three, MedalId::WITHOUT_A_SCRATCH);
    // LevelsArray starts at 0, so index level is the entry of the following level: a win on level
    // 5 looks at level 6. The level bounds are tested first and keep at() within the levels.
    give(three && level >= 1 && level < kLastLevel && gd.LevelsArray.at(static_cast<size_t>(level)) == 0,
         MedalId::ONWARD_WARDENS);
    give(three && level == 8 && f.isFootmanOnly, MedalId::FOOTMEN_ONLY);
    give(three && level == 5 && !f.isBuildUnits, MedalId::HEROES_ALONE);
    // A list that is too short fails here, which also keeps the loop from indexing past its end.
    // The loop stops at the first level without 3 crystals; the current win counts because settle
    // has stored it.
    bool all = static_cast<int>(gd.LevelsArray.size()) >= GameData::kLevels;
    for (int l = 1; all && l <= GameData::kLevels; ++l) all = gd.LevelsArray[static_cast<size_t>(l - 1)] == 3;
    give(all, MedalId::PERFECT_WARDEN);
}

void showMenu(const plat::GroupPtr& parent, int livesTotal, int livesLeft, const MedalManager::LevelFlags& flags,
              std::function<void(const std::string&)> answer) {
    Slot::make()->show(parent, livesTotal, livesLeft, flags, Screen::Answer(std::move(answer)));
}

void remove() { Slot::drop(); }

bool shown() { return Slot::current() != nullptr; }
int crystals() { return Slot::current() ? Slot::current()->crystals : 0; }
int crystalsShown() { return Slot::current() ? Slot::current()->crystalsShown : 0; }
bool medalsGranted() { return Slot::current() && Slot::current()->medalsGranted; }
ButtonPtr restartButton() { return Slot::current() ? Slot::current()->restart : nullptr; }
ButtonPtr continueButton() { return Slot::current() ? Slot::current()->next : nullptr; }
// The gold text is created with the chest, so this is empty for the first moments even though the
// panel is up.
std::string goldText() { return Slot::current() && Slot::current()->gold ? Slot::current()->gold->text : ""; }

void press(const std::string& word) {
    if (auto p = Slot::current()) p->press(word);
}

}  // namespace WinMenu
