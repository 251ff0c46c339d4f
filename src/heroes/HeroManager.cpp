#include "heroes/HeroManager.h"

namespace HeroManager {

void doSome() {}
void unselect() {}
GameUnitPtr getSelectedHero() { return nullptr; }
bool isHeroBody(const GameUnitPtr&) { return false; }
void eventHyroSelected(const GameUnitPtr&) {}
void eventHeroDie(const GameUnitPtr&) {}
void eventEndGame() {}

}  // namespace HeroManager
