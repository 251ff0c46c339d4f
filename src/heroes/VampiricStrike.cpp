/*
 * Heals a living unit and plays the effect inside its own container, so the heart's offset is used
 * without the unit's position.
 */
#include "heroes/VampiricStrike.h"

#include "core/EffectsEngine.h"
#include "heroes/PasivSpells.h"

namespace PasivSpells {

void VampiricStrike::execute() const {
    if (!alive(unit)) return;
    unit->addHp(amount, false);
    EffectsEngine::createEffect(unit->hartPoint.x, unit->hartPoint.y, "manEffects/AddHpAnimation", {}, {}, {},
                                unit->mcGuyContainer);
}

}  // namespace PasivSpells
