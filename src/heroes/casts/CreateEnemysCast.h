// Bosses summoned through portals on random roads, one every 20 steps.
#pragma once

#include <vector>

#include "core/UnitTypeIds.h"
#include "heroes/casts/CastCommand.h"

class CreateEnemysCast : public CastCommand {
public:
    explicit CreateEnemysCast(
        std::vector<int> types = {UnitType::SPINEBACK, UnitType::WHIPCRAWLER, UnitType::MUSCLE_BRUTE},
        EndFn onEnd = {});
    void execute() override;

private:
    std::vector<int> types_;
    int n_;
};
