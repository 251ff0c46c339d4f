// Stand-in bodies until the ballistic projectiles land.
#include "combat/FireBall.h"

std::shared_ptr<FireBall> FireBall::create() { return std::make_shared<FireBall>(); }
void FireBall::init(double, double, double, double, double, double, int, int, const plat::GroupPtr&, int, int) {}
void FireBall::setParams(int) {}
bool FireBall::doSome() { return true; }
void FireBall::attack() {}
void FireBall::remove() {}
