// Stand-in bodies until the homing projectiles land.
#include "combat/Rocket.h"

std::shared_ptr<Rocket> Rocket::create() { return std::make_shared<Rocket>(); }
void Rocket::newRocket(double, double, double, double, int, const GameUnitPtr&, double, const plat::GroupPtr&,
                       double, double, int, int) {}
bool Rocket::doSome() { return true; }
void Rocket::remove() {}
