// What the battle loop needs of an entry of trapsArray: the traps and the
// level devices answer these.
#pragma once

#include <memory>

#include "combat/GameUnit.h"

class TrapEntry {
public:
    virtual ~TrapEntry() = default;
    // One game step; true once the entry is finished and has removed itself.
    virtual bool doSome() = 0;
    virtual int getType() const = 0;
    virtual UnitPoint getPoint() const = 0;
    virtual void clearIt() = 0;
    virtual int getPower() const { return 0; }
};
using TrapEntryPtr = std::shared_ptr<TrapEntry>;
