// Every hit point lost goes through haveDemage, every one gained through
// addHp: the class matrix, armour, resistances, the look of the hit.
#include <cmath>

#include "combat/GameUnitInternal.h"
#include "core/Utils.h"
#include "widgets/HpCounter.h"

using namespace unit_detail;

// Takes the raw damage through the class matrix, then armour, then the rules of single types, and
// subtracts what is left. The same class on both sides weakens the hit; light is weak to hard,
// hard to magic and magic to light.
void GameUnit::haveDemage(double demage, int armorKind, int subKind) {
    if (isDead || isCanDelete) return;
    if (type == UnitType::SHADE && hp == maxHp && hp > 0) spellMagicSpell();
    if (hp < 0) return;
    setUnSleep();
    double d = demage;
    switch (armorType) {
        case ARMOR_LIGHT:
            if (armorKind == ARMOR_LIGHT) d = getMinusDemage(d);
            else if (armorKind == ARMOR_HARD) d = getPlusDemage(d);
            break;
        case ARMOR_HARD:
            if (armorKind == ARMOR_HARD) d = getMinusDemage(d);
            else if (armorKind == ARMOR_MAGIC) d = getPlusDemage(d);
            break;
        case ARMOR_MAGIC:
            if (armorKind == ARMOR_MAGIC) d = getMinusDemage(d);
            else if (armorKind == ARMOR_LIGHT) d = getPlusDemage(d);
            break;
        default:
            break;
    }
    d = getArmorBonus(d, armor);
    // The heal comes before the loss, so a wounded heart gains from magic: at 100 of 300 with d 20
    // it rises to 140 and ends at 120. At full health addHp does nothing and it loses the 20.
    if (type == UnitType::MIRE_HEART && armorKind == ARMOR_MAGIC) addHp(2 * d);
    const bool arrow = subKind == DEMAGE_SUB_TYPE_ARROW || subKind == DEMAGE_SUB_TYPE_CREET;
    // A quarter, rounded down: 10 becomes 2.
    if (arrow && UnitTypes::has(UnitTypes::arrowResistantUnitsArray, type)) d = std::floor(d / 4);
    if (type == UnitType::TRICKSTER && subKind == 0 && armorKind != ARMOR_MAGIC && rng().uniform() > 0.5) d = 0;
    // The upper limit matters when d is negative, which would otherwise lift health past the
    // maximum.
    hp = std::min(hp - std::round(d), maxHp);
    if (subKind != DEMAGE_SUB_TYPE_POISON && subKind != DEMAGE_SUB_TYPE_FIRE && isLifeUnit(type))
        EffectsEngine::createEffect(x, y - radius, "manEffects/BloodEffect", Utils::looksInt(0, 360), {}, {},
                                    effectsLayer());
    if (subKind == DEMAGE_SUB_TYPE_CREET)
        GameEngine::createHpOut(x, y + hartPoint.y, std::to_string(static_cast<int>(d)), "CreetHart");
    else if (subKind == DEMAGE_SUB_TYPE_FLASH_LIGHT)
        EffectsEngine::createEffect(x, y + hartPoint.y, "casts/ElectricEffect", {}, {}, {}, effectsLayer());
    else if (subKind == DEMAGE_SUB_TYPE_SPIKE)
        EffectsEngine::createEffect(x, y, "manEffects/SparkEffect", {}, leftOrRight, {}, effectsLayer());
    // The bar is given at least 1, even for a killing hit.
    if (hpCounter) hpCounter->setProgress(hp > 0 ? hp : 1, maxHp);
    if (hp <= 0) death(armorKind, subKind);
    else showHp();
}

void GameUnit::addHp(double amount, bool showEffect) {
    // The dead are not revived by healing; death and removal are final here.
    if (hp >= maxHp || isDead || isCanDelete) return;
    hp = std::min(hp + std::round(amount), maxHp);
    if (hpCounter) hpCounter->setProgress(hp, maxHp);
    showHp();
    if (showEffect)
        EffectsEngine::createEffect(x + hartPoint.x, y + hartPoint.y, "manEffects/AddHpAnimation", {}, {}, {},
                                    effectsLayer());
}
