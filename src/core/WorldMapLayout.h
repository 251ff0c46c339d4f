// Where the 29 flags stand on the world map, in the 800 by 600 design grid
// (placed at position x SCALE_CONST). The map picture is drawn from the same
// table, so the flags stand on its route. Levels 1 to 26 wind across the
// first region; 27 to 29 lie in the second, apart from 26.
#pragma once

#include <array>

namespace WorldMapLayout {

struct Spot {
    double x, y;
};

inline constexpr std::array<Spot, 29> kFlags = {{
    {70, 480},  {135, 455}, {200, 480}, {265, 450}, {330, 475}, {395, 445}, {460, 470}, {525, 440},  // 1-8
    {540, 365}, {475, 340}, {410, 365}, {345, 335}, {280, 360}, {215, 330}, {150, 355}, {85, 325},   // 9-16
    {90, 230},  {155, 205}, {220, 230}, {285, 200}, {350, 225}, {415, 195}, {480, 220}, {545, 190},  // 17-24
    {520, 110}, {450, 85},                                                                           // 25-26
    {690, 470}, {715, 360}, {685, 250},                                                              // 27-29
}};

// The level whose flag starts the second region: no route joins it to the
// level before.
inline constexpr int kSecondRegion = 27;

// The flags' display scale: the flag sheets' cells are large.
inline constexpr double kFlagScale = 0.4;

inline Spot flag(int level) { return kFlags[static_cast<size_t>(level - 1)]; }

}  // namespace WorldMapLayout
