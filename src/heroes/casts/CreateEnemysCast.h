// Bosses summoned through portals on random roads, one every 20 steps.
#pragma once

#include <vector>

#include "heroes/casts/CastCommand.h"

class CreateEnemysCast : public CastCommand {
public:
    explicit CreateEnemysCast(std::vector<int> types = {134, 135, 136}, EndFn onEnd = {});
    void execute() override;

private:
    std::vector<int> types_;
    int n_;
};
