/*
 * Runs the scripted side of the levels: what stands on the map at the start, what certain waves
 * set off, and what a level file must offer for the scripts to work. loadLevelItems fills a State
 * kept with the battle, addScenarioMonsters acts on it as waves start, and eventLevelEnds empties
 * it. Later steps are chained through after(), which drops them once no battle is active. Places
 * are written on the design grid and scaled by S() on use. The validators at the end repeat places
 * and timings from the scripts, so both must be changed together.
 */
#include "battle/GameScenario.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "battle/Cues.h"
#include "battle/GameEngine.h"
#include "battle/HelpShowIcon.h"
#include "battle/HeroService.h"
#include "battle/LevelGrave.h"
#include "battle/LevelLoader.h"
#include "battle/LevelTrap.h"
#include "battle/MagicItem.h"
#include "battle/Way.h"
#include "combat/Tower.h"
#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace GameScenario {

using GameEngine::Battle;

namespace {

// What the scripts must remember from one wave to the next. It is kept in the modules of the
// current battle, so st() may only be used while there is one.
struct State {
    // Weak, so the script doesn't keep a destroyed gate alive; read it through gateForLevel or
    // lock() it first.
    GameUnitWeak gate;
    bool gateFallen = false;
    // Tells a gate that was lost from a level where none was made, since the weak pointer is empty
    // in both cases.
    bool hadGate = false;
    EffectSpritePtr statue;
    std::unique_ptr<LevelGrave> grave;
    EffectSpritePtr gun;
};

State& st() { return GameEngine::current().modules.get<State>(GameEngine::BattleModule::Scenario); }

double S() { return GameData::SCALE_CONST; }
GameEngine::Battle& B() { return GameEngine::current(); }

// Point `last - 20` of a road, design grid.
UnitPoint nearEnd(int level, int road) {
    // A road of 100 points gives point 80, a little way in from its end.
    const int n = static_cast<int>(Way::getWay(level, road).size());
    return Way::getPoint(level, road, n - 20);
}

GameUnitPtr placed(double x, double y, int type, int team) {
    return GameEngine::createManInPos(x * S(), y * S(), type, team);
}

// Because active() is asked when the timer fires, the steps passed in can use B() and st() without
// a check of their own.
void after(int steps, std::function<void()> fn) {
    GameTimersManager::addTimer(steps, [fn = std::move(fn)] {
        if (GameEngine::active()) fn();
    });
}

// Brings in a helping hero near the end of the last road, at the level of the player's current
// hero. The shift of 30 keeps it off the player's hero when the level has a single road. Each
// companion is a BOMBARD made by the hero's own body, so none come if the hero could not be made.
void allied(int heroNum, int companions) {
    Battle& b = B();
    const int lines = std::max(1, Way::getLinesCount(b.level));
    const UnitPoint p = nearEnd(b.level, lines);
    GameData& gd = GameData::get();
    GameUnitPtr body = HeroService::newHero(gd.heroLevel(std::clamp(gd.CurrentHero, 1, 14)), heroNum,
                                            p.x * S() + 30, p.y * S() + 30);
    if (!body) return;
    for (int i = 0; i < companions; ++i) body->createSomeFriends(UnitType::BOMBARD, 0, true, "");
}

void heel(double x, double y, double power) {
    GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL, B().mcEffectsContainer, x * S(), y * S(), 1, TEAM_NOBODY,
                                power);
}

void bolt() {
    State& s = st();
    // The statue exists only on level 4 and is gone after its fall, so a late bolt does nothing.
    if (!s.statue) return;
    GameEngine::setEffectsElectric(s.statue->x, -10, s.statue->x, s.statue->y - 68);
}

// Used twice by the ending of level 20: with the white flash, and again when tWinLevel runs 90
// steps later.
void finaleBlast() {
    GameEngine::bigBum(400 * S(), 300 * S(), 600 * S(), 10000, 0, true, TEAM_PLAYER);
}

}  // namespace

// Gives null for a fallen, destroyed or outgoing gate, so a caller can use the result after one
// null test. It doesn't look at hp; the level 23 script checks that itself.
GameUnitPtr gateForLevel() {
    State& s = st();
    if (s.gateFallen) return nullptr;
    GameUnitPtr g = s.gate.lock();
    if (!g || g->isCanDelete) return nullptr;
    return g;
}

// Stays true while the fall animation plays, up to the moment eventStatueDemolitionEnds puts the
// ogre in its place.
bool statueStands() { return st().statue != nullptr; }
// The State keeps ownership: the pointer is null on levels without a grave and dangles once
// eventLevelEnds has run, so don't store it.
LevelGrave* grave() { return st().grave.get(); }
std::shared_ptr<plat::Sprite> gunPicture() { return st().gun; }

// Sets up the level's fixed units, towers, traps and help pages. Gate fields are cleared first, so
// a level without a gate can't be taken for one that lost it.
void loadLevelItems() {
    if (!GameEngine::active()) return;
    Battle& b = B();
    State& s = st();
    s.gate.reset();
    s.gateFallen = false;
    s.hadGate = false;
    GameData& gd = GameData::get();
    const int level = b.level;
    const UnitPoint A = nearEnd(level, 1);
    const int heroLevel = gd.heroLevel(std::clamp(gd.CurrentHero, 1, 14));
    // Level 1 gets its hero with wave 3 and level 11 places him in its own case below; on level 9
    // this function places none.
    if (level != 1 && level != 9 && level != 11) HeroService::newHero(heroLevel, gd.CurrentHero, A.x * S(), A.y * S());

    switch (level) {
        case 1:
            HelpShowIcon::showHelp(180, true);
            HelpShowIcon::showHelp(181);
            break;
        case 2:
            heel(474, 107, 192);
            heel(577, 304, 192);
            heel(310, 570, 524.8);
            HelpShowIcon::showHelp(191, true);
            HelpShowIcon::showHelp(186);
            HelpShowIcon::showHelp(188);
            break;
        case 3: placed(330, 280, UnitType::LAKE_HORROR, TEAM_PLAYER); break;
        case 4: {
            // The reach is overwritten only if the unit was made and has an entry to overwrite;
            // indexing an empty array would be undefined.
            for (auto [x, y] : {std::pair{195.0, 407.0}, std::pair{196.0, 536.0}})
                if (GameUnitPtr u = placed(x, y, UnitType::BERSERKER, TEAM_PLAYER);
                    u && !u->attackDistanceArray.empty())
                    u->attackDistanceArray[0] = 120;
            // Kept in the State because every wave of this level sends a bolt at it and the last
            // one brings it down.
            s.statue = EffectsEngine::createSprite(174 * S(), 292 * S(), "hero/StatueAnimation", b.mcUnitsContainer, 1);
            break;
        }
        case 5:
            allied(9, 0);
            HelpShowIcon::showHelp(UnitType::RANGER_CAPTAIN, true);
            for (auto [x, y] : {std::pair{538.0, 308.0}, std::pair{395.0, 324.0}, std::pair{467.0, 257.0}})
                GameEngine::createTower(x * S(), y * S(), 2);
            break;
        case 6:
            allied(9, 0);
            GameEngine::createTower(294 * S(), 340 * S(), 2);
            placed(320, 168, UnitType::CAVE_TROLL, TEAM_PLAYER);
            break;
        case 7: allied(9, 1); break;
        case 8: allied(9, 2); break;
        case 9:
            s.grave = std::make_unique<LevelGrave>(b.mcUnitsContainer, 420 * S(), 300 * S());
            HelpShowIcon::showHelp(UnitType::WRAITH_LORD, true);
            break;
        case 10: {
            allied(9, 0);
            const std::pair<double, double> at[] = {{208, 343}, {110, 225}, {208, 225}, {60, 353}};
            // The last two of the four are turned with rotateUnit(-1); the first two keep the
            // facing they were made with.
            for (int i = 0; i < 4; ++i)
                if (GameUnitPtr u = placed(at[i].first, at[i].second, UnitType::WALKING_ENT, TEAM_PLAYER); u && i >= 2)
                    u->rotateUnit(-1);
            break;
        }
        case 11:
            HeroService::newHero(heroLevel, gd.CurrentHero, 400 * S(), 400 * S());
            // Three guarded camps: each totem has one raider and two archers standing close by, so
            // moving a totem means moving its guards in the lists below.
            placed(744, 164, UnitType::BONE_TOTEM, TEAM_LEVEL);
            placed(111, 508, UnitType::FIRE_TOTEM, TEAM_LEVEL);
            placed(633, 524, UnitType::STORM_TOTEM, TEAM_LEVEL);
            for (auto [x, y] : {std::pair{711.0, 140.0}, std::pair{101.0, 503.0}, std::pair{607.0, 526.0}})
                placed(x, y, UnitType::RAIDER, TEAM_LEVEL);
            for (auto [x, y] : {std::pair{666.0, 122.0}, std::pair{709.0, 171.0}, std::pair{668.0, 503.0},
                                std::pair{641.0, 501.0}, std::pair{95.0, 487.0}, std::pair{118.0, 519.0}})
                placed(x, y, UnitType::HARPY_ARCHER, TEAM_LEVEL);
            break;
        case 12:
            allied(10, 0);
            HelpShowIcon::showHelp(UnitType::LORD_COMMANDER, true);
            break;
        case 13:
            placed(386, 96, UnitType::SHARPSHOOTER, TEAM_PLAYER);
            for (auto [x, y] : {std::pair{358.0, 124.0}, std::pair{436.0, 101.0}, std::pair{303.0, 92.0}})
                placed(x, y, UnitType::ARCHER, TEAM_PLAYER);
            GameEngine::createTower(407 * S(), 343 * S(), 3);
            allied(10, 0);
            break;
        case 14:
            for (auto [x, y] : {std::pair{372.0, 269.0}, std::pair{486.0, 286.0}, std::pair{404.0, 374.0}})
                placed(x, y, UnitType::CLERIC, TEAM_PLAYER);
            allied(10, 0);
            GameEngine::createTower(446 * S(), 403 * S(), 3);
            break;
        case 16:
            if (GameUnitPtr g = placed(754, 238, UnitType::CARAVAN, TEAM_PLAYER)) {
                s.gate = g;
                // Set only when the unit was really made; otherwise the gate script would see a
                // missing gate as a fallen one.
                s.hadGate = true;
            }
            // Only a picture: on the last wave it slides out together with the gate, and a working
            // gun is brought in 450 steps later.
            s.gun = EffectsEngine::createAnimation(754 * S(), 250 * S(), "traps/mcLevelGun", b.mcUnitsContainer);
            break;
        case 18:
            if (GameUnitPtr u = placed(615, 155, UnitType::MIRE_HEART, TEAM_SCENARIO))
                for (int i = 0; i < 5; ++i)
                    u->createSomeFriends(UnitType::MIRE_SPAWN, 0, true, "manEffects/hero2/StartParesiteEffect");
            break;
        case 20:
            for (auto [x, y] : {std::pair{440.0, 245.0}, std::pair{440.0, 320.0}, std::pair{381.0, 320.0},
                                std::pair{381.0, 245.0}})
                placed(x, y, UnitType::VILLAGE_ELDER, TEAM_PLAYER);
            // The same spot as in tAddArtefact, but made here with a power of 1 where the later
            // ones get 0.
            GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL_ARTEFACT, b.mcFireBallsLevel, 412 * S(), 238 * S(), 1,
                                        TEAM_NOBODY, 1);
            HelpShowIcon::showHelp(UnitType::VILLAGE_ELDER, true);
            break;
        case 21:
            // Both numbers are drawn directly in battle coordinates, so they are not multiplied by
            // S() like the fixed places.
            GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_WORM, b.mcUnitsContainer, b.rng.range(1, 1024),
                                        b.rng.range(1, 384), 1, TEAM_NOBODY, 1);
            break;
        case 22: allied(10, 0); break;
        case 23:
            // Entries 2 and 3 are written, hence the test for at least four.
            for (auto [x, y] : {std::pair{621.0, 32.0}, std::pair{772.0, 188.0}})
                if (GameUnitPtr u = placed(x, y, UnitType::MARKSMAN, TEAM_PLAYER);
                    u && u->attackDistanceArray.size() >= 4)
                    u->attackDistanceArray[2] = u->attackDistanceArray[3] = 5;
            if (GameUnitPtr g = placed(791, 61, UnitType::OLD_GATE, TEAM_PLAYER)) {
                s.gate = g;
                s.hadGate = true;
            }
            break;
        case 25: GameEngine::createMagicItem(MagicItem::TYPE_FIRE_BUTTON, 25 * S(), 500 * S(), b.mcFireBallsLevel); break;
        case 27:
            GameEngine::createMagicItem(MagicItem::TYPE_STUN_ROUND_BUTTON, 184 * S(), 257 * S(), b.mcUnitsContainer);
            break;
        case 28: allied(9, 2); break;
        case 29: allied(9, 1); break;
        default: break;
    }
    // Survival levels lie above kSurvivalLevelBase and don't introduce units this way.
    if (level <= GameData::kSurvivalLevelBase)
        for (int id : Tower::getNewUnits(level)) HelpShowIcon::showHelp(id);
    // Needs more than 400 gold and a draw above 0.5, so the offer shows up on some starts only.
    // The draw is skipped when the gold is too low.
    if (gd.goldPoints > 400 && b.rng.uniform() > 0.5) HelpShowIcon::showHelp(HelpShowIcon::kShopOffer, true);
}

// Called by startNextWave, with currentWave naming the wave that is starting. A test against
// waveCount therefore means the last wave begins, not that it is over.
void addScenarioMonsters() {
    if (!GameEngine::active()) return;
    Battle& b = B();
    State& s = st();
    GameData& gd = GameData::get();
    switch (b.level) {
        case 1:
            if (b.currentWave == 3) {
                const UnitPoint A = nearEnd(1, 1);
                GameUnitPtr body = HeroService::newHero(gd.heroLevel(std::clamp(gd.CurrentHero, 1, 14)), gd.CurrentHero,
                                                        A.x * S() + 100, A.y * S());
                // The first hero body is the one sent walking; the body just made serves only when
                // there is none. Point 80 of road 1 is why validateLevel asks for 81 points.
                GameUnitPtr first = HeroService::firstHeroBody();
                if (!first) first = body;
                if (first) {
                    const UnitPoint p = Way::getPoint(1, 1, 80);
                    first->moveTo(p.x * S(), p.y * S(), true, true);
                }
                SoundManager::playVoice(UnitType::SYLVA_THE_RANGER);
                HelpShowIcon::showHelp(UnitType::SYLVA_THE_RANGER, true);
            }
            break;
        case 4:
            bolt();
            // Starts the countdown at 1. After the first 90 steps the bolts take over their own
            // timing, so the whole fall must fit in the last wave.
            if (b.currentWave == b.waveCount && s.statue) after(90, [] { tEventLightDownSevenTimes(1); });
            break;
        case 16:
            if (b.currentWave == b.waveCount) {
                // Leaves along its own height; if the gate has been destroyed by now, the picture
                // and the gun still go ahead.
                if (GameUnitPtr g = gateForLevel()) g->moveTo(1000 * S(), g->y, false, true);
                if (s.gun) {
                    plat::Tween t;
                    t.time = 4000;
                    t.x = 931 * S();  // past the right edge: the gun leaves with its gate
                    t.y = 274 * S();
                    plat::transitionTo(s.gun, t);
                }
                after(450, [] { tShowMashineGun(); });
            }
            break;
        case 20:
            if (b.currentWave == b.waveCount) {
                after(450, [] { tKillAllUnits(); });
                // Six artefacts, at steps 0, 60, 120, 180, 240 and 300. All are down before step
                // 450, when tKillAllUnits clears the traps.
                for (int k = 0; k <= 300; k += 60) after(k, [] { tAddArtefact(); });
            }
            break;
        case 23: {
            // Without hadGate, a level whose gate could not be made would pass for one that lost
            // it. gateFallen keeps the allies from coming twice.
            if (!s.hadGate || s.gateFallen) break;
            GameUnitPtr g = s.gate.lock();
            // A gate that left the battle has fallen as surely as one at 0 hp.
            if (g && !g->isCanDelete && g->hp > 0) break;
            // True from the last wave on: with 10 waves, 10 > 9. It brings 14 pairs and 4
            // THORNWARDENs, 32 allies in all.
            if (b.currentWave > b.waveCount - 1) {
                s.gateFallen = true;
                s.gate.reset();
                auto ally = [&](int type) {
                    // Drawn anew for each coordinate, so the allies start and arrive spread out by
                    // up to 80 instead of stacked on one point.
                    auto r = [&] { return b.rng.range(-80, 80); };
                    const double x = 875 * S() + r(), y = r();
                    GameUnitPtr u = GameEngine::createManInPos(x, y, type, TEAM_PLAYER);
                    const double gx = 588 * S() + r(), gy = 200 * S() + r();
                    if (u) u->moveTo(gx, gy, true, true);
                };
                for (int i = 0; i < 14; ++i) {
                    ally(UnitType::BLADESINGER);
                    ally(UnitType::WARCHIEF);
                }
                for (int i = 0; i < 4; ++i) ally(UnitType::THORNWARDEN);
            }
            MedalManager::addOne(MedalId::THE_GATE_HAS_FALLEN);
            break;
        }
        // Multiplying before dividing is what makes the quarters work: of 20 waves, wave 4 gives
        // 16 / 20 = 0, wave 5 gives 1 and wave 20 gives 4. Dividing first would give 0 up to the
        // last wave. A level with no waves gets 0 and avoids a division by zero.
        case 29:
            // Whole-number power, so a wave that lands exactly on a quarter
            // gets its burst.
            HeroService::elementalRocket(800 * S(), 135 * S(), TEAM_NOBODY, 0, 400 * S(),
                                         b.waveCount > 0 ? 4 * b.currentWave / b.waveCount : 0);
            break;
        default: break;
    }
}

// Calls itself with shrinking waits until the statue falls. Started at 1, it sends eleven bolts,
// with waits of 45, 30, 22, 18 and so on down to 7 steps, 187 in total. If the statue is gone the
// chain stops.
void tEventLightDownSevenTimes(int t) {
    State& s = st();
    if (!s.statue) return;
    // Reached with t at 12, after the eleventh bolt.
    if (t > 11) {
        s.statue->play();
        SoundManager::playSound("sndStatueFall");
        // Leaves the fall animation 24 steps before the sprite is replaced.
        after(24, [] { eventStatueDemolitionEnds(); });
        return;
    }
    ++t;
    bolt();
    // Uses the raised t, so the divisor runs from 2 to 12 and can't be 0.
    after(90 / t, [t] { tEventLightDownSevenTimes(t); });
}

// Swaps the statue for the ogre at the same spot. The position is read from the sprite, so the
// unit has to be made before the statue is removed and reset.
void eventStatueDemolitionEnds() {
    State& s = st();
    if (!s.statue) return;
    GameEngine::createManInPos(s.statue->x, s.statue->y, UnitType::OGRE_CHIEFTAIN, TEAM_ENEMY);
    HelpShowIcon::showHelp(UnitType::OGRE_CHIEFTAIN);
    EffectsEngine::removeAnimation(s.statue);
    s.statue.reset();
}

void tShowMashineGun() { HeroService::newGutling(B().mcFireBallsLevel, 690); }

void tAddArtefact() {
    GameEngine::createLevelTrap(LevelTrap::TRAP_TYPE_HEEL_ARTEFACT, B().mcEffectsContainer, 412 * S(), 238 * S(), 1,
                                TEAM_NOBODY, 0);
}

// First half of the level 20 ending: flash, blast and the removal of all traps, with tWinLevel
// following 90 steps later.
void tKillAllUnits() {
    Battle& b = B();
    if (auto flash = Cues::ShowWhiteRectCommand::create(GW() / 2, GH() / 2, GWS(), GH(), b.mcMenuContainer))
        flash->execute();
    finaleBlast();
    after(90, [] { tWinLevel(); });
    // The list is moved out before the traps are cleared, so whatever clearIt does to trapsArray
    // can't disturb this loop. The last trap added is cleared first. clear() then gives the
    // moved-from vector a definite empty state.
    auto traps = std::move(b.trapsArray);
    b.trapsArray.clear();
    for (auto it = traps.rbegin(); it != traps.rend(); ++it)
        if (*it) (*it)->clearIt();
}

void tWinLevel() {
    // generateMans tests this flag before anything else, so it stops releasing even in mid-wave
    // and declares the win once no enemy is left. The second blast covers units released since the
    // first.
    B().isLastWaveEnded = true;
    finaleBlast();
}

// Passes deaths on to the grave, which exists only on its own level. The grave is told the team
// alone; the type plays no part.
void eventManDie(int, int team) {
    if (!GameEngine::active() || B().level != GRAVE_LEVEL) return;
    if (auto* g = st().grave.get()) g->manDie(team);
}

// The sprite and the grave are removed from the battle before their pointers are reset, as
// afterwards there would be nothing left to remove them by.
void eventLevelEnds() {
    State& s = st();
    if (s.statue) EffectsEngine::removeAnimation(s.statue);
    s.statue.reset();
    if (s.grave) s.grave->remove();
    s.grave.reset();
    s.gun.reset();
    s.gate.reset();
    s.gateFallen = false;
    s.hadGate = false;
}

// ---- level constraints ----------------------------------------------------------

namespace {

// Steps a wave keeps releasing: 25 per tick of its longest line.
int waveSteps(const Wave& w) {
    // Lines release side by side, so the longest one sets the time. Pauses are counted like
    // monsters because they use up ticks too.
    int longest = 0;
    for (const WaveLine& l : w) {
        int n = 0;
        for (const WaveEntry& e : l) n += std::max(0, e.count);
        longest = std::max(longest, n);
    }
    // The extra tick is the one on which generateMans finds no slot left and closes the wave. A
    // longest line of 12 slots gives 25 * 13 = 325 steps.
    return 25 * (longest + 1);
}

// Squared to spare the root, so limits must be squared as well before comparing.
double pointDist2(const UnitPoint& a, const UnitPoint& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

// Returns one message for each broken rule and an empty list when all hold. It checks only what
// the scripts and stat cards rely on, and the label, if given, replaces the level name in front of
// each message.
std::vector<std::string> validateLevel(int level, const LevelFile& f, const std::string& label) {
    std::vector<std::string> out;
    const std::string where = (label.empty() ? "Level" + std::to_string(level) : label) + ": ";
    auto need = [&](bool ok, const std::string& what) {
        if (!ok) out.push_back(where + what);
    };
    const int waves = static_cast<int>(f.waves.size());
    // back() on an empty list would be undefined, so a file without waves counts as 0 steps and
    // fails the checks on length.
    const int lastSteps = waves > 0 ? waveSteps(f.waves.back()) : 0;
    switch (level) {
        case 1:
            need(waves >= 3, "waves: the hero arrives with wave 3, so at least 3 waves are needed");
            // Points count from 0, so point 80 needs a size of 81. The test for an empty list has
            // to stand first, as it guards roads[0].
            need(!f.roads.empty() && f.roads[0].size() >= 81,
                 "roads[0]: the arriving hero walks to point 80, so the road needs at least 81 points");
            break;
        case 2: need(waves >= 5, "waves: help page 190 comes with wave 5, so at least 5 waves are needed"); break;
        case 4:
            // The script takes 90 steps to the first bolt, 187 for the bolts and 24 for the fall,
            // 301 in all. In practice the longest line needs 12 slots, since 11 give only 300
            // steps.
            need(lastSteps >= 315, "waves: the last wave must outlast the statue's fall (about 315 steps), it lasts " +
                                       std::to_string(lastSteps));
            break;
        case 16:
        case 20:
            // Both levels have a step at 450, so the longest line needs at least 17 slots: 25 * 18
            // = 450.
            need(lastSteps >= 450, "waves: the last wave must outlast the 450 steps of the scripted finale, it lasts " +
                                       std::to_string(lastSteps));
            break;
        case 23:
            for (size_t r = 0; r < f.roads.size(); ++r) {
                const UnitPath& road = f.roads[r];
                if (road.empty() || road.back().x < 600) continue;  // only the roads into the top-right gate
                if (road.back().y > 250) continue;
                // A road of 100 points is checked from point 52 on, a road of 48 or fewer from its
                // start. Each road reports its first bad point and no more.
                const size_t from = road.size() > 48 ? road.size() - 48 : 0;
                for (size_t i = from; i < road.size(); ++i)
                    if (road[i].y > 250) {
                        out.push_back(where + "roads[" + std::to_string(r) + "].points[" + std::to_string(i) +
                                      "]: the last 48 points into the gate must lie above design y 250");
                        break;
                    }
            }
            break;
        default: break;
    }
    // Fixed places the scripts use: near a road, clear of the tower points.
    std::vector<UnitPoint> fixed;
    // Copies of the places in loadLevelItems, unscaled because the level file uses the design grid
    // as well. A post moved there must be moved here.
    if (level == 5) fixed = {{538, 308}, {395, 324}, {467, 257}};
    if (level == 6) fixed = {{294, 340}, {320, 168}};
    if (level == 13) fixed = {{386, 96}, {358, 124}, {436, 101}, {303, 92}, {407, 343}};
    if (level == 14) fixed = {{372, 269}, {486, 286}, {404, 374}, {446, 403}};
    for (const UnitPoint& p : fixed) {
        const std::string at = "(" + std::to_string(static_cast<int>(p.x)) + ", " +
                               std::to_string(static_cast<int>(p.y)) + ")";
        // Starts out huge, so a file without road points fails the distance check instead of
        // passing it.
        double best = 1e18;
        for (const UnitPath& road : f.roads)
            for (const UnitPoint& q : road) best = std::min(best, pointDist2(p, q));
        need(best <= 150.0 * 150.0, "the scripted post at " + at + " must lie within 150 of a road");
        // Exactly 45 apart is still allowed: a gap of 27 by 36 gives 729 + 1296 = 2025, which is
        // not below the limit. Every point too close gets a message of its own.
        for (size_t i = 0; i < f.MPoints.size(); ++i)
            if (pointDist2(p, f.MPoints[i]) < 45.0 * 45.0)
                out.push_back(where + "MPoints[" + std::to_string(i) + "]: too close to the scripted post at " + at);
    }
    // Types shown on a two-column stat card need a reach word.
    for (int id : Tower::getNewUnits(level)) {
        if (id < 1 || id > 90) continue;
        // These ids are let through without a reach; the others up to 90 must have a second reach
        // entry of at least 100.
        if ((id >= 1 && id <= 9) || id == 29 || (id >= 84 && id <= 89) || (id >= 22 && id <= 24)) continue;
        const ManData& m = GameUnit::getManData(id);
        // The size is tested first because entry 1 may not exist.
        need(m.attackDistanceArray.size() >= 2 && m.attackDistanceArray[1] >= 100,
             "unit " + std::to_string(id) + ": a two-column stat card needs a reach of at least 100");
    }
    return out;
}

// Gathers the messages of levels 1 to 29 into one list. No label is passed, so each message opens
// with the level's name and number.
std::vector<std::string> validateAllLevels() {
    std::vector<std::string> out;
    for (int level = 1; level <= 29; ++level) {
        // Only the levels written so far; a missing file is the loader's to report.
        const auto path = plat::assetPath(LevelData::fileName(level));
        if (!path || !std::filesystem::exists(*path)) continue;
        // A file that is there but can't be turned into a level gives null here and is skipped
        // without a message.
        const LevelFile* f = LevelData::get(level);
        if (!f) continue;
        for (auto& e : validateLevel(level, *f)) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace GameScenario
