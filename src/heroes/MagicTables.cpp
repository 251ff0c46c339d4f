#include "heroes/MagicTables.h"

#include <algorithm>
#include <array>

#include "core/GameData.h"

namespace MagicTables {

const std::vector<int> zoneMagics = {2, 4, 6, 7, 9, 16, 23, 26, 31, 41, 43, 48};
const std::vector<int> enemyUnitsMagics = {1, 8, 18, 21, 28, 42, 36, 27};
const std::vector<int> friendUnitsMagics = {8, 13, 18, 22, 37};
const std::vector<int> friendTypeArray = {71, 72, 73, 74};
const std::vector<int> beastTypeArray = {68, 131};

namespace {

using Row = std::array<int, 4>;
struct Entry {
    int type;
    Row cool, mana;
};

const std::vector<Entry>& table() {
    static const std::vector<Entry> t = {
        {1, {50, 40, 30, 20}, {30, 40, 50, 60}},        {2, {60, 50, 40, 30}, {30, 40, 50, 60}},
        {3, {50, 40, 30, 10}, {20, 20, 20, 20}},        {4, {120, 120, 0, 0}, {100, 100, 0, 0}},
        {6, {80, 70, 60, 50}, {40, 50, 60, 70}},        {7, {100, 90, 80, 70}, {50, 60, 70, 80}},
        {8, {50, 40, 30, 20}, {30, 30, 25, 20}},        {9, {120, 120, 5, 5}, {120, 120, 10, 10}},
        {11, {140, 140, 140, 140}, {80, 75, 70, 65}},   {12, {110, 100, 90, 80}, {90, 85, 80, 75}},
        {13, {60, 50, 40, 30}, {30, 30, 25, 20}},       {14, {120, 120, 5, 5}, {80, 80, 10, 10}},
        {16, {90, 80, 60, 50}, {40, 45, 50, 50}},       {17, {90, 80, 60, 50}, {40, 45, 50, 50}},
        {18, {60, 50, 40, 30}, {20, 20, 20, 20}},       {21, {100, 95, 90, 85}, {80, 75, 70, 65}},
        {22, {80, 60, 50, 40}, {70, 60, 50, 40}},       {23, {50, 50, 50, 50}, {60, 50, 40, 30}},
        {24, {70, 60, 0, 0}, {70, 50, 10, 10}},         {26, {80, 70, 60, 50}, {180, 190, 200, 210}},
        {27, {70, 60, 50, 40}, {160, 160, 160, 160}},   {28, {90, 85, 80, 75}, {180, 170, 160, 150}},
        {29, {120, 100, 0, 0}, {240, 200, 0, 0}},       {31, {80, 70, 60, 50}, {80, 70, 60, 50}},
        {32, {140, 130, 120, 110}, {50, 60, 70, 80}},   {33, {70, 65, 60, 50}, {80, 70, 60, 50}},
        {34, {150, 150, 0, 0}, {150, 150, 10, 10}},     {36, {90, 80, 70, 60}, {60, 50, 40, 30}},
        {37, {60, 50, 40, 30}, {20, 20, 20, 20}},       {39, {100, 100, 5, 5}, {100, 70, 10, 10}},
        {41, {120, 120, 120, 120}, {70, 60, 50, 40}},   {42, {60, 60, 60, 60}, {40, 40, 40, 40}},
        {43, {120, 120, 120, 120}, {70, 60, 50, 40}},   {46, {80, 70, 60, 50}, {60, 50, 40, 30}},
        {47, {80, 70, 60, 50}, {60, 50, 40, 30}},       {48, {80, 70, 60, 50}, {60, 50, 40, 30}},
    };
    return t;
}

const Entry* find(int magicType) {
    for (const Entry& e : table())
        if (e.type == magicType) return &e;
    return nullptr;
}

bool in(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

Aim aimOf(int magicType) {
    const bool enemy = in(enemyUnitsMagics, magicType), friendly = in(friendUnitsMagics, magicType);
    if (enemy && friendly) return Aim::Any;
    if (enemy) return Aim::Enemy;
    if (friendly) return Aim::Friend;
    if (in(zoneMagics, magicType)) return Aim::Zone;
    return Aim::Instant;
}

int coolDown(int magicType, int level) {
    const Entry* e = find(magicType);
    return e ? e->cool[static_cast<size_t>(std::clamp(level, 1, 4) - 1)] : 0;
}

int manaCost(int magicType, int level) {
    const Entry* e = find(magicType);
    return e ? e->mana[static_cast<size_t>(std::clamp(level, 1, 4) - 1)] : 0;
}

bool isActive(int magicType) { return find(magicType) && !GameData::isPassiveMagic(magicType); }

}  // namespace MagicTables
