/*
 * Turns a change of a unit's animation into effects and sounds. eventDoMove packs the unit's state
 * into a Move and calls the handler that kMoves holds for its type; the handler compares the
 * animation with its cases and starts what belongs to it. Apart from the caravan's blood, effects
 * go through effect(), which fixes the place at once, or lateEffect(), which reads it when the
 * delay ends. Layers come from the current battle, so both the entry point and the delayed
 * callback first test that one is active.
 */
#include "heroes/CastEffectAdder.h"

#include "battle/GameEngine.h"
#include "core/IdTable.h"
#include "core/SoundManager.h"
#include "core/UnitTypeIds.h"
#include "core/Utils.h"

namespace CastEffectAdder {
namespace {

// Unit is the one layer with local coordinates: (0, 0) there is the unit itself, while callers
// give the others field coordinates. Default passes a null layer and leaves the choice to
// EffectsEngine.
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
    // Without a container the layer would be null, the same value Default passes, and an offset
    // such as (0, 0) would no longer be relative to the unit.
    if (w == Where::Unit && !layer) return;
    if (after <= 0) EffectsEngine::createEffect(x, y, sheet, {}, {}, {}, layer);
    else EffectsEngine::tCreateBitmapEffect(x, y, sheet, {}, {}, {}, layer, after);
}

// An effect after n steps at wherever the unit stands then, facing its way.
void lateEffect(const GameUnitPtr& u, const char* sheet, Where w, double dx, double dy, int after) {
    // The timer holds only a weak reference, so a waiting effect doesn't keep a removed unit
    // alive. The sheet name is copied because the callback runs after this call has returned.
    GameUnitWeak weak = u;
    std::string name = sheet;
    GameTimersManager::addTimer(after, [weak, name, w, dx, dy] {
        GameUnitPtr v = weak.lock();
        // Both can change during the delay: the unit may be gone or the battle over, and layerOf
        // needs a current battle.
        if (!v || !GameEngine::active()) return;
        EffectsEngine::createEffect(v->x + dx, v->y + dy, name, {}, static_cast<double>(v->leftOrRight), {},
                                    layerOf(w, *v));
    });
}

void sound(const char* id, int after = 0) {
    if (after <= 0) SoundManager::playSound(id);
    else SoundManager::tPlaySound(id, after);
}

// side sets the offset against the facing: 20 along it for 1, 20 the other way for -1. With f = -1
// and side = 1 the effects stand at x - 20. The fire comes at step 13, the dust at 16 and the soul
// at 26.
void beastDeath(const GameUnit& u, double side) {
    const double f = u.leftOrRight;
    effect(u, "manEffects/hero3/BeastFireEffect", Where::Units, u.x + side * 20 * f, u.y - 1, 13);
    effect(u, "manEffects/hero3/HeroSoul", Where::Units, u.x + side * 20 * f, u.y - 2, 26);
    effect(u, "manEffects/hero3/DeathDust", Where::Back, u.x + side * 20 * f, u.y, 16);
}

// What one change of animation starts from: the unit, the animation it
// changed to, and its position, facing and heart point at the change.
struct Move {
    // These two are references, so a Move is valid only during the handler's call; work put off to
    // a later step must keep its own hold on the unit, as lateEffect does. Handlers unpack the
    // fields by position, so changing their order changes what each name means there.
    const GameUnitPtr& unit;
    const GameUnit& u;
    int a;
    double x, y, f;
    UnitPoint heart;
};
using MoveFn = void (*)(const Move&);

constexpr int DEATH = GameUnit::ANIM_DEATH, A1 = GameUnit::ANIM_ATTACK1, A2 = GameUnit::ANIM_ATTACK2,
              A3 = GameUnit::ANIM_ATTACK3, A4 = GameUnit::ANIM_ATTACK4, A5 = GameUnit::ANIM_ATTACK5,
              A6 = GameUnit::ANIM_ATTACK6;

// The table's default, so a type without a handler still gives a function to call and eventDoMove
// needs no null test.
void noMoves(const Move&) {}

void berserkerDust(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // On a field layer the fire point's offset must be turned with the facing: 30 with f = -1
    // gives x - 30.
    if (a == A1) effect(u, "manEffects/hero3/DeathDust", Where::Back, x + u.firePoint.x * f, y, 24);
}
// A4 and A5 share two effects, but A4's sound starts at once while A5's waits 7 steps to come with
// the first of them. A3 has nothing here.
void sylvaCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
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
}
void morwenCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // The flashes of A1 and A2 appear where the unit stands 16 or 9 steps later, so they follow
    // one that has moved; the ground effect of A2 stays where the cast began.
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
}
void brannCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // The two casts look alike and differ only in sound, which plays at once while the effects
    // wait 18 steps.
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
}
void beastFormMoves(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // Side -1 puts the effects on the opposite side from brannCasts, which passes 1.
    if (a == DEATH) beastDeath(u, -1);
    if (a == A3 || a == A4 || a == A5) effect(u, "manEffects/hero3/GreelTornado", Where::Effects, heart.x, heart.y, 5);
}
void korgCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // The place is read after 27 steps, so a unit removed before then leaves no effect.
    if (a == DEATH) lateEffect(unit, "manEffects/hero4/Hero4DeathSubAnimation", Where::Units, 0, -2, 27);
    if (a == A3) sound("sndHero4Cast1");
    if (a == A4) sound("sndHero4Cast2");
    if (a == A5) sound("sndHero4Cast3");
}
void ilyraCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    if (a == A4 || a == A5 || a == A6) effect(u, "manEffects/hero5/YellowCircle", Where::Back, x, y);
    if (a == A3) sound("sndHero5Cast1");
    if (a == A4) sound("sndHero5Cast2");
    if (a == A5) sound("sndHero5Cast3");
    if (a == A6) sound("sndHero5Cast4");
}
void tamsinCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    if (a == A1) {
        effect(u, "manEffects/hero6/Attack1Effect", Where::Unit, 0, 0, 9);
        sound("sndGinnyGun");
    }
    if (a == A2) {
        // On the unit's own layer firePoint goes in as it is, with neither position nor facing
        // added, unlike in berserkerDust.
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
}
void veyraCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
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
}
void duskCasts(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    // A5 is silent here, and the other three casts share one sound.
    if (a == A3 || a == A4 || a == A6) sound("sndHero8StartCast");
    if (a == DEATH) effect(u, "manEffects/hero8/GreenHideSmoke", Where::Units, x, y - 2);
}
void mirewightDeath(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    if (a == DEATH) effect(u, "manEffects/BossDeathEffect", Where::Units, x, y, 12);
}
void caravanSaw(const Move& m) {
    [[maybe_unused]] const auto& [unit, u, a, x, y, f, heart] = m;
    if (a == A1) {
        sound("sndSaw");
        // This calls EffectsEngine directly, past the test in effect(), so it must check for a
        // missing container itself; the sound plays either way.
        if (u.mcGuyContainer)
            EffectsEngine::createLiteEffects(u.firePoint.x, u.firePoint.y, "manEffects/BloodEffect",
                                             u.mcGuyContainer, 10, 3, "", 4, 4);
    }
}

// The size is kUnitTypes + 1 so that an id equal to kUnitTypes is still a valid index. Types that
// behave alike share a row.
constexpr IdTable<MoveFn, GameData::kUnitTypes + 1> kMoves(noMoves, {
    {{UnitType::BERSERKER, UnitType::WARBRINGER, UnitType::WARCHIEF}, berserkerDust},
    {{UnitType::SYLVA_THE_RANGER}, sylvaCasts},
    {{UnitType::MORWEN_THE_WITCH}, morwenCasts},
    {{UnitType::BRANN_THE_BEASTLORD}, brannCasts},
    {{UnitType::GREY_WOLF, UnitType::SHADOW_PANTHER}, beastFormMoves},
    {{UnitType::KORG_STONEFIST}, korgCasts},
    {{UnitType::ILYRA_FLAMECALLER}, ilyraCasts},
    {{UnitType::TAMSIN_QUICKSHOT}, tamsinCasts},
    {{UnitType::VEYRA_THE_STORM}, veyraCasts},
    {{UnitType::DUSK_THE_BLADE}, duskCasts},
    {{UnitType::THE_MIREWIGHT}, mirewightDeath},
    {{UnitType::CARAVAN}, caravanSaw},
});

}  // namespace

void eventDoMove(const GameUnitPtr& unit) {
    if (!unit || !GameEngine::active()) return;
    const GameUnit& u = *unit;
    // currentAnim must already be the new animation when this runs, since the handlers choose by
    // it. The values follow the order of Move's fields.
    kMoves[u.type]({unit, u, u.currentAnim, u.x, u.y, static_cast<double>(u.leftOrRight), u.heart()});
}

}  // namespace CastEffectAdder
