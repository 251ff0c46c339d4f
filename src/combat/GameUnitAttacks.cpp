// What a hit does, by attack kind and unit type: the damage roll with its
// aura and skill factors, melee blows and splashes, shots, bolts and
// chains, heals, summons, and the bosses' specials with their delayed
// strikes.
#include <algorithm>
#include <cmath>

#include "battle/Commands.h"
#include "combat/GameUnitInternal.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/Utils.h"

using namespace unit_detail;

namespace {

enum class Strike { Stun, IceRain, Pin, Worm };

// A strike announced at U's position now and acting there later, with the
// boss's team and the damage the boss has when it acts.
void announceStrike(const GameUnitPtr& boss, double px, double py, Strike kind, int delay = 180,
                    double dist = 30 * S, int stunType = 2, int alertCount = 8) {
    EffectsEngine::createLiteEffects(px, py, "casts/AlertAnimation", backLayer(), alertCount);
    SoundManager::playSound("sndNoMagic");
    EffectsEngine::createEffect(px, py, "manEffects/castEffects/Attack3_1_67Effect", {}, {}, {}, effectsLayer());
    GameTimersManager::addTimer(delay, [boss, px, py, kind, dist, stunType] {
        const int team = boss->team;
        switch (kind) {
            case Strike::Stun:
                GameEngine::setStun(px, py, dist, 150, true, stunType, team);
                if (stunType == 2)
                    EffectsEngine::createEffect(px, py, "manEffects/hero7/ColdDownEffect", {}, 2, 2, effectsLayer());
                if (stunType == 3) EffectsEngine::createEffect(px, py, "zerg/test/GroundWave1", {}, {}, {}, backLayer());
                break;
            case Strike::IceRain:
                if (GameUnit::hooks.iceBallTrap) GameUnit::hooks.iceBallTrap(px, py);
                break;
            case Strike::Pin:
                GameEngine::bigBum(px, py, 15, col(boss->demageArray, 3), 0, true, team);
                EffectsEngine::createEffect(px, py, "casts/PinEffect", {}, {}, {}, unitsLayer());
                break;
            case Strike::Worm:
                GameEngine::bigBum(px, py, 50, 99000, GameUnit::DEMAGE_SUB_TYPE_EAT, true, team);
                EffectsEngine::createEffect(px, py, "traps/WormAttack", {}, {}, {}, unitsLayer());
                break;
        }
    });
}

// The live units of other teams within r (screen) of (px, py), by heart.
std::vector<GameUnitPtr> around(const GameUnit& u, double px, double py, double r) {
    return GameEngine::getUnits(px, py, r, u.team);
}

}  // namespace

double GameUnit::getSkillCoef() const {
    if (isHero && UnitTypes::HERO_SKINS.size() > 3 && type == UnitTypes::HERO_SKINS[3]) {
        const int p = magicPower(MagicId::BLOOD_RAGE);
        if (p > 0 && hp > 0) return std::min(maxHp / hp, 1.0 + p);
        if (p > 0) return 1.0 + p;  // no health left: the strongest blow
    }
    return 1;
}

int GameUnit::getMinDemage(int kind) {
    const int k = kind < 0 ? attackKind : kind;
    double base = col(demageArray, k + 1);
    if (isAngry || isSpike) base *= ANGRY_DEMAGE;
    return static_cast<int>(std::floor(base * getSkillCoef()));
}

int GameUnit::getMaxDemage(int kind) {
    const int k = kind < 0 ? attackKind : kind;
    double top = col(demageArray, k + 1) + col(randomDemageArray, k + 1);
    if (isAngry || isSpike) top *= ANGRY_DEMAGE;
    return static_cast<int>(std::floor(top * getSkillCoef()));
}

int GameUnit::getDemage(int kind) {
    const int lo = getMinDemage(kind), hi = getMaxDemage(kind);
    return rng().range(lo, std::max(lo, hi));
}

void GameUnit::addDemage(double delta) {
    setCol(demageArray, 2, col(demageArray, 2) + delta);
    if (isHaveSecondAttack) setCol(demageArray, 3, col(demageArray, 3) + delta);
    setCol(demageArray, 2, std::max(1.0, col(demageArray, 2)));
    setCol(demageArray, 3, std::max(1.0, col(demageArray, 3)));
}

void GameUnit::timeToDoAttck() {
    if (isCanDelete) return;
    auto self = shared_from_this();
    GameUnitPtr t = currentTarget.lock();
    if (!t) {
        auto last = lastTarget.lock();
        if (last && alive(last)) {
            t = last;
        } else {
            lastTarget.reset();
            return;
        }
    }
    const UnitPoint weapon{x + firePoint.x * leftOrRight, y};
    const UnitPoint fire{x + firePoint.x * leftOrRight, y + firePoint.y};
    const UnitPoint heart = t->heart();
    auto take = [&](const GameUnitPtr& u, double d, int sub = 0) {
        if (u) u->haveDemage(d, armorType, sub);
    };
    auto blast = [&](UnitPoint p, double r, double d) { GameEngine::bigBum(p.x, p.y, r, d, armorType, true, team); };
    auto bolt = [&] { GameEngine::setEffectsElectric(fire.x, fire.y, heart.x, heart.y); };
    auto chain = [&](int jumps) { GameEngine::setEffectMultiLight(heart.x, heart.y, jumps, getDemage(), team); };

    if (attackKind == 1) {
        const bool special = currentAnim == ANIM_ATTACK3;
        switch (type) {
            case UnitType::BLOODSWORN: case UnitType::BLADESINGER:
                if (type == UnitType::BLADESINGER && special) {
                    take(t, 1000, DEMAGE_SUB_TYPE_NINJA_HIT);
                    MedalManager::addOne(MedalId::CRITICAL_MASS);
                } else {
                    take(t, getDemage());
                    addHp(0.05 * maxHp);
                }
                break;
            case UnitType::BERSERKER: case UnitType::WARBRINGER: case UnitType::WARCHIEF:
                if (type == UnitType::WARCHIEF && special) {
                    addHp(maxHp);
                    break;
                }
                if (type != UnitType::BERSERKER && rng().uniform() > 0.8) {
                    GameEngine::setStun(weapon.x, weapon.y, 30, 120, true, 1, team);
                    MedalManager::addOne(MedalId::THORNMAUL);
                }
                blast(weapon, 30, getDemage());
                break;
            case UnitType::EMBER_DRAKE: case UnitType::FIRE_ELEMENTAL: case UnitType::EMBER_HOUND:
                GameEngine::setFire(t->x, t->y, 40, col(demageArray, 1), true, team);
                blast({t->x, t->y}, 40, getDemage());
                break;
            case UnitType::GORGER:
                if (!isFlying) {
                    t->death(0, DEMAGE_SUB_TYPE_EAT);
                    SoundManager::playSound("sndEat");
                    isFlying = true;
                } else {
                    take(t, getDemage());
                }
                break;
            case UnitType::BROODMOTHER: {
                EffectsEngine::createEffect(x, y, "casts/MonsterEgg");
                const double at = currentPoint;
                const UnitPath road = pointToGo;
                const int eggTeam = team;
                GameUnitWeak layer = self;
                GameTimersManager::addTimer(60, [at, road, eggTeam, layer] {
                    auto l = layer.lock();
                    const UnitPoint offset = l ? l->randomPoint : UnitPoint{};
                    GameEngine::createMan(road, UnitType::BROODLING, std::floor(at), eggTeam, true, offset);
                });
                currentTarget.reset();
                currentCommand = COMMAND_RUN;
                loadSkin(ANIM_RUN);
                break;
            }
            case UnitType::BROODLING: case UnitType::PARASITE: case UnitType::MIRE_SPAWN:
                t->setPoison(col(demageArray, 4), 30, 30);
                take(t, getDemage());
                break;
            case UnitType::BONE_CALLER: case UnitType::BOG_TROLL: case UnitType::THE_PALE_QUEEN:
            case UnitType::THE_PALE_KING:
                t->setPoison(col(demageArray, 4), 30);
                take(t, getDemage());
                break;
            case UnitType::BOMBWING: case UnitType::IRON_GOLEM: case UnitType::GOBLIN_SLINGER:
            case UnitType::HOARD_GOBLIN: case UnitType::OGRE_WARLORD: case UnitType::WALKING_ENT:
            case UnitType::GNOLL_BRUISER: case UnitType::FIRE_BEETLE: case UnitType::ACID_SLUG:
            case UnitType::STONE_TORTOISE:
            case UnitType::KORG_STONEFIST: case UnitType::BOG_HULK:
                blast({t->x, t->y}, 40, getDemage());
                break;
            case UnitType::SPELLBREAKER:
                if (t->armorType == ARMOR_MAGIC) {
                    t->death(armorType, DEMAGE_SUB_TYPE_ANTIMAG_HIT);
                } else {
                    t->slaw(3, 300);
                    take(t, getDemage());
                }
                break;
            case UnitType::REVENANT:
                addHp(maxHp * col(demageArray, 2) / 100);
                if (t.get() != this) t->haveDemage(t->maxHp * col(demageArray, 2) / 100, 0);
                break;
            case UnitType::STORM_TOTEM: case UnitType::BONE_TOTEM: case UnitType::FIRE_TOTEM:
                bolt();
                chain(4);
                break;
            case UnitType::CINDER_IMP:
                t->setFire(col(demageArray, 1), 10);
                take(t, getDemage(), DEMAGE_SUB_TYPE_FIRE);
                break;
            case UnitType::DREAM_EATER:
                blast(weapon, 40, getDemage());
                GameEngine::setSleep(weapon.x, weapon.y, 40, static_cast<int>(col(demageArray, 1)), true, team);
                break;
            case UnitType::BLOOD_FIEND:
                take(t, getDemage());
                addHp(getDemage() * col(demageArray, 1) / 100);
                break;
            case UnitType::SIEGE_OGRE:
                blast(weapon, 75, getDemage());
                break;
            case UnitType::FROST_GIANT: case UnitType::ROOT_HORROR:
                GameEngine::setStun(t->x, t->y, 40, static_cast<int>(col(demageArray, 1)), true,
                                    type == UnitType::FROST_GIANT ? 2 : 3, team);
                blast({t->x, t->y}, 40, getDemage());
                break;
            case UnitType::TAR_GOLEM:
                t->slaw(2, static_cast<int>(col(demageArray, 1)));
                take(t, getDemage());
                break;
            case UnitType::PIN_MASTER: case UnitType::MACE_KNIGHT:
                t->stun(static_cast<int>(col(demageArray, 1)), false, 3);
                take(t, getDemage());
                break;
            case UnitType::G_SKELETON: case UnitType::SKELETON: {
                take(t, getDemage());
                // The hero's vampiric strike, shown as on the hero's own hits.
                const int p = magicPower(MagicId::BLOOD_THIRST);
                if (p > 0 && hooks.pasivHit) hooks.pasivHit(self, MagicId::BLOOD_THIRST, p);
                break;
            }
            case UnitType::VEYRA_THE_STORM: {
                take(t, getDemage());
                const double second = getDemage();
                const int cls = armorType;
                GameUnitWeak target = t;
                GameTimersManager::addTimer(7, [target, second, cls] { setDopDemageTotarget(target, second, cls); });
                break;
            }
            default:
                if (t.get() != this) take(t, getDemage());
                break;
        }
        // After the hit: spike retaliation, the hero's splash item, passives.
        if (auto now = currentTarget.lock(); now && now->getSpike() && now.get() != this)
            haveDemage(SPIKE_DEMAGE * getDemage(), 0, DEMAGE_SUB_TYPE_SPIKE);
        if (isHero && shopItem(6) > 0 && !isCanDelete) {
            GameEngine::bigBum(weapon.x, weapon.y, 40, 0.3 * getDemage(), 0, true, TEAM_PLAYER);
            EffectsEngine::createEffect(weapon.x, weapon.y, "manEffects/hero3/DeathDust", {}, {}, {}, backLayer());
        }
        if (auto now = currentTarget.lock(); now && hooks.pasivSkills) {
            for (const auto& [passive, level] : hooks.pasivSkills(type)) {
                if (level <= 0) continue;
                if (passive == MagicId::SUNDERING_TOUCH) now->armor = std::max(-10.0, now->armor - level);
                else if (hooks.pasivHit) hooks.pasivHit(self, passive, level);
            }
        }
    } else if (attackKind == 2) {
        const std::vector<int> ballistic = {UnitType::ARCHER, UnitType::BOWMAN, UnitType::LONGBOWMAN,
                                            UnitType::MARKSMAN, UnitType::SHARPSHOOTER, UnitType::DEADEYE,
                                            UnitType::BARREL_THROWER, UnitType::POWDER_KEG, UnitType::DEMOLISHER,
                                            UnitType::GOBLIN_SLINGER, UnitType::HARPY_ARCHER, UnitType::RANGER_CAPTAIN,
                                            UnitType::BOMBARD, UnitType::CROSSBOWMAN, UnitType::ARBALIST,
                                            UnitType::SIEGE_ARCHER, UnitType::BONE_CATAPULT, UnitType::THORN_SPITTER};
        const std::vector<int> homing = {UnitType::APPRENTICE, UnitType::MAGE, UnitType::WIZARD, UnitType::BONE_CALLER,
                                         UnitType::WAR_DRUMMER, UnitType::SWAMP_SHAMAN, UnitType::SPELLBREAKER,
                                         UnitType::SYLVA_THE_RANGER, UnitType::THE_PALE_QUEEN, UnitType::THE_PALE_KING,
                                         UnitType::MORWEN_THE_WITCH};
        const double bearing = std::atan2(y - t->y, x - t->x) / 3.14 * 180;
        if (UnitTypes::has(ballistic, type)) {
            const bool walking = t->currentAnim == ANIM_RUN && !t->isFreeze && !t->isSleep;
            UnitPoint aim = walking ? t->getNextPosition(25) : UnitPoint{t->x, t->y};
            const int half = static_cast<int>(ARCHERS_FISS_DIST / 2);
            aim.x += t->hartPoint.x * t->leftOrRight + rng().range(-half, half);
            aim.y += t->hartPoint.y + rng().range(-half, half);
            GameEngine::fireBallFall(fire.x, fire.y, aim.x, aim.y, 45, getDemage(), type, 25, nullptr, armorType, team);
        } else if (UnitTypes::has(homing, type)) {
            GameEngine::createRocket(getDemage(), 30, fire.x, fire.y, type, t, bearing - 90, 0, 0, armorType, team);
        } else if (type == UnitType::ILYRA_FLAMECALLER) {
            GameEngine::createRocket(getDemage(), 30, fire.x, fire.y, type, t, 90.0 * leftOrRight, 0, 0, armorType, team);
        } else if (type == UnitType::VEYRA_THE_STORM) {
            GameEngine::createRocket(getDemage(), 30, fire.x, fire.y, type, t, bearing - 180, 0, 0, armorType, team);
            EffectsEngine::createEffect(fire.x, fire.y, "manEffects/hero7/Hero7Attack2Effect", bearing - 180, {}, {},
                                        effectsLayer());
        } else if (type == UnitType::TAMSIN_QUICKSHOT) {
            if (hooks.tripleShot) hooks.tripleShot(self);
            else GameEngine::createRocket(getDemage(), 30, fire.x, fire.y, type, t, bearing - 90, 0, 0, armorType, team);
        } else if (UnitTypes::isHealer(type)) {
            GameEngine::heelSomeOne(x, y, col(attackDistanceArray, 2), getDemage() * (1 + 0.05 * skill(15)), team);
        } else if (type == UnitType::STORMCALLER) {
            bolt();
            take(t, getDemage(), DEMAGE_SUB_TYPE_FLASH_LIGHT);
        } else if (type == UnitType::THUNDERLORD) {
            bolt();
            chain(4 + skill(15));
        } else if (type == UnitType::GROVE_DRUID) {
            if (friendChildsArray.empty()) {
                createSomeFriends(UnitType::GROVE_BEAST, 0, false, "manEffects/BeastRice");
                MedalManager::addOne(MedalId::THUNDER_BEASTS);
            } else {
                bolt();
                chain(4 + skill(15));
            }
        } else if (type >= UnitType::STORM_TOTEM && type <= UnitType::FIRE_TOTEM) {
            bolt();
            chain(4);
        } else if (type == UnitType::LAKE_HORROR) {
            if (t->isHero) MedalManager::addOne(MedalId::MIND_THE_HERMIT);
            t->death(0, DEMAGE_SUB_TYPE_EAT);
        }
    } else if (attackKind == 3) {
        switch (type) {
            case UnitType::BONE_CALLER:
                for (int i = 1; i <= 5; ++i)
                    GameEngine::createSkeletomWhithAnim(UnitType::RISEN_BONES, 14, "casts/SkeletonRice",
                                                        static_cast<int>(currentPoint), pointToGo, x, y, team,
                                                        leftOrRight, randomPoint, i);
                break;
            case UnitType::SWAMP_SHAMAN:
                GameEngine::heelSomeOne(x, y, col(attackDistanceArray, 2), col(demageArray, 4), team);
                break;
            case UnitType::GHOUL: case UnitType::CAVE_TROLL:
                if (t.get() != this && alive(t)) {
                    if (type == UnitType::CAVE_TROLL) {
                        GameEngine::current().medalFlags.isTrollIt = true;
                        MedalManager::addOne(MedalId::TEMPER_TEMPER);
                    }
                    if (isBot) {
                        currentPoint = findClosedPoint(x, y);
                        const size_t i = static_cast<size_t>(currentPoint);
                        if (i >= 1 && i <= pointToGo.size())
                            randomPoint = {x - pointToGo[i - 1].x * S, y - pointToGo[i - 1].y * S};
                    }
                    const double heal = type == UnitType::CAVE_TROLL ? 3 * t->hp : maxHp;
                    t->death(0, DEMAGE_SUB_TYPE_EAT);
                    SoundManager::playSound("sndEat");
                    addHp(heal);
                }
                break;
            case UnitType::THE_PALE_QUEEN: case UnitType::THE_PALE_KING: {
                auto c = around(*this, x, y, 600);
                if (rng().uniform() < 0.3 && c.size() > 2) {
                    const double ratio = hp > 0 ? maxHp / hp : 6;
                    int n = static_cast<int>(std::floor(col(randomDemageArray, 1) * ratio));
                    n = std::min({n, 6, static_cast<int>(c.size())});
                    auto hero = hooks.firstHeroBody ? hooks.firstHeroBody() : nullptr;
                    for (int i = 0; i < n && !c.empty(); ++i) {
                        const size_t k = static_cast<size_t>(rng().range(0, static_cast<int>(c.size()) - 1));
                        auto u = c[k];
                        c.erase(c.begin() + static_cast<std::ptrdiff_t>(k));
                        if (!hero || u == hero) continue;
                        GameEngine::setEffectsElectric(fire.x, fire.y, u->heart().x, u->heart().y);
                        u->setHypnosis(450, team);
                        if (!hero->isDead) u->attackTarget(hero);
                    }
                } else {
                    auto u = GameEngine::getUnitInPos(x, y, 800, team);
                    if (u && u->hp > 40 && hp < 0.5 * maxHp && !infection.isHeelSelf) {
                        infection.isHeelSelf = true;
                        addHp(10 * u->hp);
                        EffectsEngine::createEffect(u->x, u->y, "manEffects/VampirismEffect", {}, {}, {}, effectsLayer());
                        u->haveDemage(u->hp - 1, 0);
                    } else {
                        const int count = static_cast<int>(col(randomDemageArray, 4));
                        for (int i = 1; i <= count; ++i)
                            GameEngine::createSkeletomWhithAnim(UnitType::RISEN_BONES, 14, "casts/SkeletonRice",
                                                                static_cast<int>(currentPoint), pointToGo, x, y, team,
                                                                leftOrRight, randomPoint, i, true, 750);
                    }
                }
                saySomeText();
                break;
            }
            case UnitType::FROST_TYRANT: {
                const double r1 = col(attackDistanceArray, 1);
                auto c1 = around(*this, x, y, r1);
                if (rng().uniform() < 0.5 && c1.size() > 3) {
                    // The announcement brings the cast's own effect; one at the boss is enough.
                    announceStrike(self, x, y, Strike::Stun, 90, r1, 2, 7);
                } else {
                    auto c2 = around(*this, x, y, col(demageArray, 1));
                    if (rng().uniform() < 0.5 && c2.size() > 2) {
                        auto u = c2[static_cast<size_t>(rng().range(0, static_cast<int>(c2.size()) - 1))];
                        GameEngine::setEffectsElectric(fire.x, fire.y, u->heart().x, u->heart().y);
                        GameEngine::setEffectMultiLight(u->heart().x, u->heart().y, 6, getDemage(), team);
                    } else if (!c2.empty()) {
                        const int n = static_cast<int>(col(randomDemageArray, 1));
                        for (int i = 0; i < n; ++i) {
                            auto u = c2[static_cast<size_t>(rng().range(0, static_cast<int>(c2.size()) - 1))];
                            announceStrike(self, u->x, u->y, Strike::IceRain, 180, 30 * S, 2, 9);
                        }
                    }
                }
                saySomeText();
                break;
            }
            case UnitType::ICE_WITCH: case UnitType::PIN_MASTER: {
                auto c = around(*this, x, y, col(demageArray, 1));
                if (!c.empty()) {
                    const int n = static_cast<int>(col(randomDemageArray, 1));
                    for (int i = 0; i < n; ++i) {
                        auto u = c[static_cast<size_t>(rng().range(0, static_cast<int>(c.size()) - 1))];
                        const bool ice = type == UnitType::ICE_WITCH;
                        announceStrike(self, u->x, u->y, ice ? Strike::IceRain : Strike::Pin, 180, 30 * S, 2,
                                       ice ? 9 : 8);
                    }
                }
                break;
            }
            case UnitType::MIND_FLAYER: {
                auto u = GameEngine::getUnitInPos(x, y, col(randomDemageArray, 1), team);
                if (u) {
                    GameEngine::setEffectsElectric(fire.x, fire.y, u->heart().x, u->heart().y);
                    u->setHypnosis(static_cast<int>(col(demageArray, 1)), team);
                    auto hero = hooks.firstHeroBody ? hooks.firstHeroBody() : nullptr;
                    if (hero && hero != u) u->attackTarget(hero);
                }
                break;
            }
            case UnitType::SANDWORM_TYRANT: {
                auto c = around(*this, x, y, col(demageArray, 1));
                const double ratio = hp > 0 ? maxHp / hp : 4;
                int n = std::min(static_cast<int>(std::floor(col(randomDemageArray, 1) * ratio)), 4);
                if (!c.empty()) n = std::min(n, static_cast<int>(c.size()));
                const int mode = rng().range(1, 3);
                if (mode == 3) n /= 2;
                if (n <= static_cast<int>(c.size())) {
                    // n distinct units, drawn from the battle's generator.
                    for (size_t i = 0; i + 1 < c.size(); ++i)
                        std::swap(c[i], c[static_cast<size_t>(rng().range(static_cast<int>(i), static_cast<int>(c.size()) - 1))]);
                    for (int i = 0; i < n; ++i)
                        announceStrike(self, c[static_cast<size_t>(i)]->x, c[static_cast<size_t>(i)]->y,
                                       mode == 1 ? Strike::Pin : mode == 2 ? Strike::Stun : Strike::Worm, 180, 30 * S,
                                       3, 8);
                }
                saySomeText();
                break;
            }
            case UnitType::THE_MIREWIGHT: case UnitType::SPINEBACK: case UnitType::MUSCLE_BRUTE:
                if (hooks.bossCast) hooks.bossCast(self);
                SoundManager::playSound(type == UnitType::THE_MIREWIGHT ? "sndMirewightCast"
                                        : type == UnitType::SPINEBACK   ? "sndSpinybackCast"
                                                                        : "sndMuscleCast");
                break;
            case UnitType::WHIPCRAWLER:
                GameEngine::setStun(x, y, 100, 150, true, 1, team);
                SoundManager::playSound("sndWhipCast");
                Commands::CreateScaleRoundEmiter(x, y, "effects/ElectricBangUp", 120, 4, backLayer(), true, false, 4,
                                                 2, 0.1, true)
                    .execute();
                break;
            default:
                break;
        }
        freeBot();
    }
    if (auto now = currentTarget.lock(); now && (now->isDead || now.get() == this)) freeForAttack();
}
