#include "heroes/CastEffectAdder.h"

#include "battle/GameEngine.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace CastEffectAdder {
namespace {

enum class Where { Unit, Back, Units, Effects, Default };

plat::GroupPtr layerOf(Where w, const GameUnit& u) {
    GameEngine::Battle& b = GameEngine::current();
    switch (w) {
        case Where::Unit: return u.mcGuyContainer;
        case Where::Back: return b.mcBackContainer;
        case Where::Units: return b.mcUnitsContainer;
        case Where::Effects: return b.mcEffectsContainer;
        default: return nullptr;
    }
}

// An effect now or after n steps, at a place fixed at the change.
void effect(const GameUnit& u, const char* sheet, Where w, double x, double y, int after = 0) {
    const plat::GroupPtr layer = layerOf(w, u);
    if (w == Where::Unit && !layer) return;
    if (after <= 0) EffectsEngine::createEffect(x, y, sheet, {}, {}, {}, layer);
    else EffectsEngine::tCreateBitmapEffect(x, y, sheet, {}, {}, {}, layer, after);
}

// An effect after n steps at wherever the unit stands then, facing its way.
void lateEffect(const GameUnitPtr& u, const char* sheet, Where w, double dx, double dy, int after) {
    GameUnitWeak weak = u;
    std::string name = sheet;
    GameTimersManager::addTimer(after, [weak, name, w, dx, dy] {
        GameUnitPtr v = weak.lock();
        if (!v || !GameEngine::active()) return;
        EffectsEngine::createEffect(v->x + dx, v->y + dy, name, {}, static_cast<double>(v->leftOrRight), {},
                                    layerOf(w, *v));
    });
}

void sound(const char* id, int after = 0) {
    if (after <= 0) SoundManager::playSound(id);
    else SoundManager::tPlaySound(id, after);
}

void beastDeath(const GameUnit& u, double side) {
    const double f = u.leftOrRight;
    effect(u, "manEffects/hero3/BeastFireEffect", Where::Units, u.x + side * 20 * f, u.y - 1, 13);
    effect(u, "manEffects/hero3/HeroSoul", Where::Units, u.x + side * 20 * f, u.y - 2, 26);
    effect(u, "manEffects/hero3/DeathDust", Where::Back, u.x + side * 20 * f, u.y, 16);
}

}  // namespace

void eventDoMove(const GameUnitPtr& unit) {
    if (!unit || !GameEngine::active()) return;
    const GameUnit& u = *unit;
    const int a = u.currentAnim;
    const double x = u.x, y = u.y, f = u.leftOrRight;
    const UnitPoint heart = u.heart();
    constexpr int DEATH = GameUnit::ANIM_DEATH, A1 = GameUnit::ANIM_ATTACK1, A2 = GameUnit::ANIM_ATTACK2,
                  A3 = GameUnit::ANIM_ATTACK3, A4 = GameUnit::ANIM_ATTACK4, A5 = GameUnit::ANIM_ATTACK5,
                  A6 = GameUnit::ANIM_ATTACK6;
    switch (u.type) {
        case UnitType::BERSERKER: case UnitType::WARBRINGER: case UnitType::WARCHIEF:
            if (a == A1) effect(u, "manEffects/hero3/DeathDust", Where::Back, x + u.firePoint.x * f, y, 24);
            break;
        case UnitType::SYLVA_THE_RANGER:
            if (a == A1) effect(u, "manEffects/castEffects/Attack1_67Effect", Where::Unit, 0, 0);
            if (a == A2) effect(u, "manEffects/castEffects/Attack2_67Effect", Where::Unit, 0, 0);
            if (a == A4) {
                effect(u, "manEffects/castEffects/Attack3_1_67Effect", Where::Unit, 0, 0, 7);
                effect(u, "manEffects/castEffects/Attack4_67Effect", Where::Back, x, y, 9);
                effect(u, "manEffects/castEffects/Attack5_2_67Effect", Where::Back, x, y, 8);
                sound("sndHero1HellWard");
            }
            if (a == A5) {
                effect(u, "manEffects/castEffects/Attack4_67Effect", Where::Back, x, y, 9);
                effect(u, "manEffects/castEffects/Attack3_1_67Effect", Where::Unit, 0, 0, 7);
                sound("sndHero1MineSet", 7);
            }
            if (a == A6) {
                effect(u, "manEffects/castEffects/Attack5_1_67Effect", Where::Effects, x, y, 8);
                effect(u, "manEffects/castEffects/Attack5_2_67Effect", Where::Back, x, y, 8);
                sound("sndHero1Storm", 8);
            }
            break;
        case UnitType::MORWEN_THE_WITCH:
            if (a == A1) lateEffect(unit, "manEffects/hero2/Hero2Attack1Effect", Where::Effects, 0, 0, 16);
            if (a == A2) {
                lateEffect(unit, "manEffects/hero2/Hero2Attack2Effect", Where::Effects, 0, 0, 9);
                effect(u, "manEffects/hero2/Hero2CastEffect", Where::Back, x, y, 7);
            }
            if (a == A3) effect(u, "manEffects/hero2/GreenCircleFast", Where::Back, x, y, 10);
            if (a == A4) {
                effect(u, "manEffects/hero2/GreenRoundEffect", Where::Back, x, y, 10);
                effect(u, "manEffects/hero2/Hero2CastEffect", Where::Back, x, y, 6);
                sound("sndHero2Parasite", 7);
            }
            if (a == A5) effect(u, "manEffects/hero2/GreenCircleSlow", Where::Back, x, y, 7);
            if (a == A6) {
                effect(u, "manEffects/hero2/GreenCircleFast", Where::Back, x, y, 7);
                effect(u, "manEffects/hero2/GreenBlurBang", Where::Units, x, y - 2, 7);
                sound("sndHero2Ward", 7);
            }
            break;
        case UnitType::BRANN_THE_BEASTLORD:
            if (a == A3 || a == A4) {
                effect(u, "manEffects/hero3/HeroScreem", Where::Unit, 0, 0, 18);
                effect(u, "manEffects/hero5/YellowCircle", Where::Back, x, y, 18);
                sound(a == A3 ? "sndHero3Summon" : "sndHero3Support");
            }
            if (a == A5) {
                effect(u, "manEffects/hero3/BeastFireEffect", Where::Units, x - 10 * f, y - 57, 5);
                sound("sndHero3Dark");
            }
            if (a == A6) {
                effect(u, "manEffects/hero3/BeastHide", Where::Default, heart.x, heart.y);
                sound("sndHero3Cast4");
            }
            if (a == DEATH) beastDeath(u, 1);
            break;
        case UnitType::GREY_WOLF: case UnitType::SHADOW_PANTHER:
            if (a == DEATH) beastDeath(u, -1);
            if (a == A3 || a == A4 || a == A5) effect(u, "manEffects/hero3/GreelTornado", Where::Effects, heart.x, heart.y, 5);
            break;
        case UnitType::KORG_STONEFIST:
            if (a == DEATH) lateEffect(unit, "manEffects/hero4/Hero4DeathSubAnimation", Where::Units, 0, -2, 27);
            if (a == A3) sound("sndHero4Cast1");
            if (a == A4) sound("sndHero4Cast2");
            if (a == A5) sound("sndHero4Cast3");
            break;
        case UnitType::ILYRA_FLAMECALLER:
            if (a == A4 || a == A5 || a == A6) effect(u, "manEffects/hero5/YellowCircle", Where::Back, x, y);
            if (a == A3) sound("sndHero5Cast1");
            if (a == A4) sound("sndHero5Cast2");
            if (a == A5) sound("sndHero5Cast3");
            if (a == A6) sound("sndHero5Cast4");
            break;
        case UnitType::TAMSIN_QUICKSHOT:
            if (a == A1) {
                effect(u, "manEffects/hero6/Attack1Effect", Where::Unit, 0, 0, 9);
                sound("sndGinnyGun");
            }
            if (a == A2) {
                effect(u, "manEffects/hero6/FireBallLounchEffect", Where::Unit, u.firePoint.x, u.firePoint.y, 10);
                effect(u, "manEffects/hero6/CastDownCircle", Where::Back, x, y, 9);
            }
            if (a == A3) {
                effect(u, "manEffects/hero6/RocketHideEffect", Where::Default, x, y + u.hartPoint.y);
                effect(u, "manEffects/hero6/JinDeathEffect", Where::Default, x, y + u.hartPoint.y);
                effect(u, "manEffects/hero6/CastDownCircle", Where::Back, x, y, 9);
                sound("sndHero6Cast1Start");
            }
            if (a == A4) effect(u, "manEffects/hero6/MagePistolEffect", Where::Unit, 0, 0, 9);
            if (a == A5) {
                effect(u, "manEffects/hero6/UltaEffect", Where::Unit, 0, -96, 9);
                sound("sndHero1MineActivate");
            }
            if (a == A6) {
                effect(u, "manEffects/hero6/UltaEffect", Where::Unit, 0, -96, 9);
                effect(u, "manEffects/hero6/CastDownCircle", Where::Back, x, y, 9);
                sound("sndHero1MineSet");
            }
            if (a == DEATH) beastDeath(u, 1);
            break;
        case UnitType::VEYRA_THE_STORM:
            if (a == DEATH) {
                effect(u, "manEffects/hero7/BackFire", Where::Units, x, y + 2, 7);
                effect(u, "manEffects/castEffects/Attack2_67Effect", Where::Effects, x, y + u.hartPoint.y, 12);
            }
            if (a == A1) {
                effect(u, "manEffects/hero7/HotBackEffect", Where::Back, x, y);
                effect(u, "manEffects/hero7/ColdDownEffect", Where::Back, x, y, 10);
            }
            if (a == A2) effect(u, "manEffects/hero7/ColdDownEffect", Where::Back, x, y, 12);
            if (a == A3) {
                effect(u, "manEffects/hero7/FireStormEffect", Where::Unit, 0, 0);
                sound("sndHero7Cast1");
            }
            if (a == A4) sound("sndHero7Cast2");
            if (a == A5) {
                effect(u, "manEffects/hero7/Hero7CastEffect", Where::Units, x, y - 2, 5);
                sound("sndHero7Cast3");
            }
            if (a == A6) sound("sndHero7Cast4");
            break;
        case UnitType::DUSK_THE_BLADE:
            if (a == A3 || a == A4 || a == A6) sound("sndHero8StartCast");
            if (a == DEATH) effect(u, "manEffects/hero8/GreenHideSmoke", Where::Units, x, y - 2);
            break;
        case UnitType::THE_MIREWIGHT:
            if (a == DEATH) effect(u, "manEffects/BossDeathEffect", Where::Units, x, y, 12);
            break;
        case UnitType::CARAVAN:
            if (a == A1) {
                sound("sndSaw");
                if (u.mcGuyContainer)
                    EffectsEngine::createLiteEffects(u.firePoint.x, u.firePoint.y, "manEffects/BloodEffect",
                                                     u.mcGuyContainer, 10, 3, "", 4, 4);
            }
            break;
        default: break;
    }
}

}  // namespace CastEffectAdder
