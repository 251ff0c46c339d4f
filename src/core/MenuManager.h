// Navigation between screens. The manager owns the menu layer, in which
// every screen and the battle are built, and the gate layer above it. A
// screen leaves by calling its back callback once with the screen id of
// what comes next and its own screen id; the manager closes the gate,
// removes the old screen, trims the sprite cache, shows the next screen and
// opens the gate. It inserts the story comics before and after the chosen
// levels by rewriting the command, and opens the item and gold shops as an
// overlay over the current screen.
//
// Screens are modules with showMenu and remove, found by module name
// (core/ScreenNames.h) in a table that the app installs; core knows no
// screen of its own.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/Display.h"

namespace MenuManager {

// back(command, ownId): command is the screen id of what comes next, ownId
// the leaving screen's own id. A screen calls it once and then forgets it.
using BackFn = std::function<void(const std::string& command, const std::string& ownId)>;

// The third value some screens get: the world map's replay switch (bool),
// the comic's next command (text).
using ScreenExtra = std::variant<std::monostate, bool, std::string>;

// The screen module contract. showMenu builds the whole screen inside
// parent; remove takes all of it down and must be safe when the screen is
// not shown.
struct ScreenModule {
    std::function<void(const plat::GroupPtr& parent, const BackFn& back, const ScreenExtra& extra)> showMenu;
    std::function<void()> remove;
};

// What the app hands the manager: every screen module by module name, and
// the levels that a story comic comes before (hasStartComic) or after
// (hasEndComic); absent tests mean no comics.
struct ScreenTable {
    std::map<std::string, ScreenModule> modules;
    std::function<bool(int level)> hasStartComic, hasEndComic;
};
using ScreenTableMaker = std::function<ScreenTable()>;
// Installs the maker of the table, before the manager runs (start-up, a
// test's set-up). The table is made on first use, and
// made afresh after reset(). Until one is installed the table is empty and
// every screen change is logged and shows nothing.
void installScreenTable(ScreenTableMaker make);

// Replaces the module of that name (a real screen taking a placeholder's
// place, or a test's fake) until the next reset().
void setScreenModule(const std::string& moduleName, ScreenModule module);
bool hasScreenModule(const std::string& moduleName);

// Called once by start-up after the logo: builds the root, menu and gate
// layers in startGroup, closes the gate and then shows the start screen.
void showMenu(const plat::GroupPtr& startGroup);

// The back callback of every screen shown by the navigation table.
void eventBackLevels(const std::string& command, const std::string& ownId);

// Opens the module of that name as an overlay over the current screen,
// which stays built underneath. onReturn, when given, runs when the overlay
// ends with anything but a shop; it is used once and then forgotten.
void addMenu(const std::string& screenName, std::function<void()> onReturn = {});
// Shows the module at once in the menu layer with the overlay back callback.
void addSubMenu(const std::string& screenName);
// The back callback of an overlay screen.
void eventBackFromAddMenu(const std::string& command, const std::string& ownId);

// The removal table: removes the screen that ownId names; false (logged)
// when ownId names none.
bool remomeCurrentMenu(const std::string& ownId);
// The navigation table: shows the screen of the command in the menu layer.
// An unknown command is logged and shows the start screen.
void showCurrentMenu(const std::string& command);
// The first showing of the start screen, with the menu music.
void showLevelsMenu();

// GAME_GAME -> COMIX_MENU on a start-comic level, else GAME_START;
// LEVELS_MENU_TRUE -> COMIX_MENU_END on an end-comic level, else
// LEVELS_MENU_TRUE_COMIX; anything else unchanged.
std::string rewriteCommand(const std::string& command, int level);

// True from the start of a change's gate closing until the gate is open.
bool changing();
// Module names of what is shown ("" when nothing).
const std::string& currentScreen();
const std::string& currentOverlay();
bool hasOverlayReturn();

plat::GroupPtr rootGroup();
plat::GroupPtr menuLayer();
plat::GroupPtr gateLayer();

// Takes down whatever is shown, forgets the layers and makes the installed
// table afresh (between tests).
void reset();

}  // namespace MenuManager
