/*
 * Reports each strike to one optional listener, then passes it on to the battle engine. All the
 * wrappers funnel through heard, which fills one general record, so the same field carries
 * different things for different calls and an argument without a field goes unreported. The
 * listener is shared by the whole program and stays set until it is replaced.
 */
#include "heroes/casts/CastEngine.h"

#include "heroes/HeroWorld.h"

namespace CastEngine {
namespace {

// Built on first use, so it exists even if another file's static initialiser sets or calls it
// early.
Listener& listener() {
    static Listener l;
    return l;
}

}  // namespace

// Replaces the former listener; an empty one turns reporting off.
void setListener(Listener l) { listener() = std::move(l); }

void heard(const Call& c) {
    if (listener()) listener()(c);
}

bool bigBum(double x, double y, double radius, double damage, int armorKind, bool all, int team) {
    heard({"bigBum", x, y, radius, damage, 0, team, armorKind});
    return GameEngine::bigBum(x, y, radius, damage, armorKind, all, team);
}

void setStun(double x, double y, double radius, int steps, bool all, int stunKind, int team) {
    // The length of the stun goes in steps and its kind in kind; amount stays 0.
    heard({"setStun", x, y, radius, 0, steps, team, stunKind});
    GameEngine::setStun(x, y, radius, steps, all, stunKind, team);
}

void setFire(double x, double y, double radius, double damage, bool all, int team) {
    heard({"setFire", x, y, radius, damage, 0, team, 0});
    GameEngine::setFire(x, y, radius, damage, all, team);
}

void setFear(double x, double y, double radius, int steps, bool all, int team) {
    heard({"setFear", x, y, radius, 0, steps, team, 0});
    GameEngine::setFear(x, y, radius, steps, all, team);
}

// Only the place, radius, amount and team are reported: a listener cannot tell from the record
// whether amount is a percentage or which side is meant.
bool heelSomeOne(double x, double y, double radius, double amount, int team, bool all, bool sameTeam, bool percent) {
    heard({"heelSomeOne", x, y, radius, amount, 0, team, 0});
    return GameEngine::heelSomeOne(x, y, radius, amount, team, all, sameTeam, percent);
}

void setEffectMultiLight(double x, double y, int jumps, double damage, int team) {
    heard({"multiLight", x, y, 0, damage, jumps, team, 0});
    GameEngine::setEffectMultiLight(x, y, jumps, damage, team);
}

void setEffectsElectric(double x1, double y1, double x2, double y2) {
    // The record has room for one point, so it holds the far end of the line; team is 0 because
    // the call has none.
    heard({"electric", x2, y2, 0, 0, 0, 0, 0});
    GameEngine::setEffectsElectric(x1, y1, x2, y2);
}

std::vector<GameUnitPtr> getUnits(double x, double y, double radius, int team, bool sameTeam) {
    // With no kind to report, this field tells the two queries apart: 1 when sameTeam is set, 0
    // otherwise.
    heard({"getUnits", x, y, radius, 0, 0, team, sameTeam ? 1 : 0});
    return GameEngine::getUnits(x, y, radius, team, sameTeam);
}

void fireBallFall(double fromX, double fromY, double toX, double toY, double radius, double damage, int kind,
                  int steps, const plat::GroupPtr& layer, int damageClass, int team) {
    // The position heard is where the ball lands, not where it starts; damageClass and layer are
    // left out.
    heard({"fireBallFall", toX, toY, radius, damage, steps, team, kind});
    GameEngine::fireBallFall(fromX, fromY, toX, toY, radius, damage, kind, steps, layer, damageClass, team);
}

void createRocket(double damage, double radius, double x, double y, int kind, const GameUnitPtr& target, double angle,
                  double targetX, double targetY, int damageClass, int team) {
    heard({"createRocket", x, y, radius, damage, 0, team, kind});
    GameEngine::createRocket(damage, radius, x, y, kind, target, angle, targetX, targetY, damageClass, team);
}

void createSkeletomWhithAnim(int unitType, int effectSteps, const std::string& effectSheet, int startPoint,
                             const UnitPath& road, double x, double y, int team, int facing, UnitPoint offset,
                             int delay, bool isBot, int life) {
    // Here steps holds the summon's life and kind its unit type, while delay and effectSteps are
    // not reported.
    heard({"skeleton", x, y, 0, 0, life, team, unitType});
    GameEngine::createSkeletomWhithAnim(unitType, effectSteps, effectSheet, startPoint, road, x, y, team, facing,
                                        offset, delay, isBot, life);
}

void trap(int kind, double x, double y, int team, int power) {
    // Heard before the checks below, so a listener also learns of a trap that is then not built
    // because no battle is active or no builder is set. The power travels in amount.
    heard({"trap", x, y, 0, static_cast<double>(power), 0, team, kind});
    if (!GameEngine::active()) return;
    if (const auto& f = HeroWorld::calls().createLevelTrap)
        if (auto t = f(kind, GameEngine::current().mcUnitsContainer, x, y, 1, team, power)) GameEngine::addTrap(t);
}

}  // namespace CastEngine
