#include "battle/HeroService.h"

namespace HeroService {
namespace {
Calls& table() {
    static Calls c;
    return c;
}
}  // namespace

void install(Calls calls) { table() = std::move(calls); }

void doSome() {
    if (table().doSome) table().doSome();
}
void unselect() {
    if (table().unselect) table().unselect();
}
GameUnitPtr getSelectedHero() { return table().getSelectedHero ? table().getSelectedHero() : nullptr; }
bool isHeroBody(const GameUnitPtr& unit) { return table().isHeroBody ? table().isHeroBody(unit) : false; }
void eventHyroSelected(const GameUnitPtr& unit) {
    if (table().eventHyroSelected) table().eventHyroSelected(unit);
}
void eventEndGame() {
    if (table().eventEndGame) table().eventEndGame();
}

}  // namespace HeroService
