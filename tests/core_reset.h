// Puts the game-wide services back to their new-game state, so a test that
// drives screens starts from, and leaves, a clean game.
#pragma once

#include "core/EffectsEngine.h"
#include "core/GameData.h"
#include "core/GameTimersManager.h"
#include "core/LoadSave.h"
#include "core/MedalManager.h"
#include "core/SoundManager.h"
#include "core/UnitsLoader.h"
#include "widgets/Button.h"

namespace tv_test {

inline void resetGameServices() {
    Button::resetAll();
    EffectsEngine::reset();
    UnitsLoader::reset();
    GameTimersManager::reset();
    SoundManager::reset();
    LoadSave::reset();
    GameData::get().reset();
    MedalManager::resetMedals();
}

}  // namespace tv_test
