/*
 * Gives the menu manager the function that builds the screen table, not a finished table, and runs
 * the heroes' install right after it.
 */
#include "app/AppScreens.h"

#include "heroes/HeroesInstall.h"

#include "menus/ComixMenu.h"
#include "menus/Screens.h"

namespace AppScreens {

MenuManager::ScreenTable table() {
    MenuManager::ScreenTable t;
    t.modules = Screens::defaultModules();
    t.hasStartComic = ComixMenu::hasStartComix;
    t.hasEndComic = ComixMenu::hasEndComix;
    return t;
}

void install() {
    MenuManager::installScreenTable(table);
    HeroesInstall::install();
}

}  // namespace AppScreens
