// The incoming-wave icons: between waves one icon at the start of every
// road the next wave uses, its frame running with the countdown. A first
// tap previews that road's part of the wave (or, in a survival battle,
// marks the road); a second tap on the same icon calls the wave at once.
// Announcing a wave queues the help pages of the enemy types it brings.
#pragma once

#include <string>
#include <vector>

#include "battle/LevelData.h"
#include "core/EffectsEngine.h"
#include "platform/Display.h"

namespace EnemysShowIcon {

struct Row {
    int type = 0, count = 0;
    bool operator==(const Row&) const = default;
};

// The projectile layer when null.
void showIcon(int wave, plat::GroupPtr layer = nullptr);
const std::vector<EffectSpritePtr>& getShowedButtons();
void checkHelp(int wave);
void showProgress(double fraction);
void hideIcon();
void hideEnemys();
void remove();
// A touch on the icon of that road, as the player gives it.
bool eventMouseClick(int road, const plat::TouchEvent& ev);
// A touch on the battlefield while a preview is open.
void eventStageTouch(const plat::TouchEvent& ev);
void showEnemys(int road);
int iconsCountInWave(int road);
std::vector<Row> recalculateArray(const WaveLine& entries);

// What tests read.
std::string selected();
int panelsShown();
int marksShown();
const std::vector<Row>& rowsShown();

}  // namespace EnemysShowIcon
