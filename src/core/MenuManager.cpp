#include "core/MenuManager.h"

#include <map>
#include <utility>

#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SoundManager.h"
#include "core/ScreenNames.h"
#include "platform/Runtime.h"
#include "widgets/Gate.h"

namespace MenuManager {

namespace GC = GameConstants;

namespace {

struct ManagerState {
    plat::GroupPtr root, menu, gate;
    ScreenTable table;
    bool modulesLoaded = false;
    // A change has closed (or is closing) the gate and waits for it.
    bool closing = false;
    std::string current, overlay;
    std::function<void()> overlayReturn;
};

ManagerState& s() {
    static ManagerState st;
    return st;
}

// Kept apart from the state: reset() forgets the state, not the maker.
ScreenTableMaker& tableMaker() {
    static ScreenTableMaker m;
    return m;
}

void note(const std::string& line) { plat::log("MenuManager: " + line); }

ScreenTable& table() {
    ManagerState& st = s();
    if (!st.modulesLoaded) {
        if (tableMaker()) st.table = tableMaker()();
        st.modulesLoaded = true;
    }
    return st.table;
}

std::map<std::string, ScreenModule>& modules() { return table().modules; }

bool tableSays(const std::function<bool(int)>& test, int level) { return test && test(level); }

struct NavEntry {
    const char* module;
    ScreenExtra extra;
};

const std::map<std::string, NavEntry>& navigationTable() {
    static const std::map<std::string, NavEntry> t = {
        {GC::LEVELS_MENU, {Screens::kLevelsMenu, false}},
        {GC::LEVELS_MENU_TRUE_COMIX, {Screens::kLevelsMenu, true}},
        {GC::HELP_MENU, {Screens::kHelpMenu, {}}},
        {GC::AWARDS_MENU, {Screens::kAwardsMenu, {}}},
        {GC::SKILLS_MENU, {Screens::kGradeMenu, {}}},
        {GC::HERO_ROOM, {Screens::kHeroRoom, {}}},
        {GC::SHOP_MENU, {Screens::kShopMenu, {}}},
        {GC::START_MENU, {Screens::kStartMenu, {}}},
        {GC::CREDITS_MENU, {Screens::kCreditsMenu, {}}},
        {GC::GAME_START, {Screens::kGameEngine, {}}},
        {GC::COMIX_MENU, {Screens::kComixMenu, std::string(GC::GAME_START)}},
        {GC::COMIX_MENU_END, {Screens::kComixMenu, std::string(GC::LEVELS_MENU_TRUE_COMIX)}},
        {GC::BUY_GOLD_MENU, {Screens::kBuyGoldMenu, {}}},
    };
    return t;
}

const std::map<std::string, const char*>& removalTable() {
    static const std::map<std::string, const char*> t = {
        {GC::LEVELS_MENU, Screens::kLevelsMenu},   {GC::LEVELS_MENU_TRUE, Screens::kLevelsMenu},
        {GC::HELP_MENU, Screens::kHelpMenu},       {GC::AWARDS_MENU, Screens::kAwardsMenu},
        {GC::SKILLS_MENU, Screens::kGradeMenu},    {GC::HERO_ROOM, Screens::kHeroRoom},
        {GC::SHOP_MENU, Screens::kShopMenu},       {GC::START_MENU, Screens::kStartMenu},
        {GC::CREDITS_MENU, Screens::kCreditsMenu}, {GC::COMIX_MENU, Screens::kComixMenu},
        {GC::BUY_GOLD_MENU, Screens::kBuyGoldMenu}, {GC::GAME_GAME, Screens::kGameEngine},
    };
    return t;
}

void removeModule(const std::string& name) {
    ManagerState& st = s();
    auto it = modules().find(name);
    if (it != modules().end() && it->second.remove) it->second.remove();
    if (st.current == name) st.current.clear();
    if (st.overlay == name) st.overlay.clear();
}

bool showModule(const std::string& name, const BackFn& back, const ScreenExtra& extra) {
    auto it = modules().find(name);
    if (it == modules().end() || !it->second.showMenu) {
        note("no screen module '" + name + "'");
        return false;
    }
    // Copied: a screen may replace the table entry while it is being shown.
    ScreenModule m = it->second;
    m.showMenu(s().menu, back, extra);
    return true;
}

// The gate blocks touches during a change, but a screen can still call back
// from a timer or a second code path; such a call would stack a second gate
// and remove screens twice. While the gate is closing it is refused; while
// it is opening, the opening is cut short and the new change goes ahead
// (the caller is the screen just shown, which has already let go of its
// callback).
bool beginChange(const char* what, const std::string& command, const std::string& ownId) {
    ManagerState& st = s();
    if (st.closing) {
        note(std::string(what) + " (" + command + ", " + ownId + ") ignored: a screen change is under way");
        return false;
    }
    if (Gate::state() == Gate::State::Opening) Gate::remove();
    st.closing = true;
    return true;
}

// Ends a change's closed phase: the gate starts opening before the next
// screen is built, so a screen that leaves during its own showing starts a
// clean new change instead of racing this one.
void finishClosing() {
    s().closing = false;
    Gate::open();
}

std::function<void()> takeOverlayReturn() {
    auto cb = std::move(s().overlayReturn);
    s().overlayReturn = nullptr;
    return cb;
}

}  // namespace

void installScreenTable(ScreenTableMaker make) {
    tableMaker() = std::move(make);
    ManagerState& st = s();
    st.table = ScreenTable{};
    st.modulesLoaded = false;
}

void setScreenModule(const std::string& moduleName, ScreenModule module) {
    modules()[moduleName] = std::move(module);
}

bool hasScreenModule(const std::string& moduleName) { return modules().count(moduleName) > 0; }

void showMenu(const plat::GroupPtr& startGroup) {
    ManagerState& st = s();
    if (st.root) {
        note("showMenu called again; the manager is already running");
        return;
    }
    st.root = plat::newGroup(startGroup.get());
    st.root->name = "menuRoot";
    st.root->x = -512;
    st.root->y = -384;
    st.menu = plat::newGroup(st.root.get());
    st.menu->name = "menuLayer";
    st.gate = plat::newGroup(st.root.get());
    st.gate->name = "gateLayer";

    EffectsEngine::setStage(st.menu);
    Gate::init(st.gate);

    st.closing = true;
    Gate::close([] { showLevelsMenu(); });
}

void showLevelsMenu() {
    finishClosing();
    s().current = Screens::kStartMenu;
    showModule(Screens::kStartMenu, eventBackLevels, {});
    SoundManager::playMusic(SoundManager::MENU_MUSIC);
}

std::string rewriteCommand(const std::string& command, int level) {
    if (command == GC::GAME_GAME)
        return tableSays(table().hasStartComic, level) ? GC::COMIX_MENU : GC::GAME_START;
    if (command == GC::LEVELS_MENU_TRUE)
        return tableSays(table().hasEndComic, level) ? GC::COMIX_MENU_END : GC::LEVELS_MENU_TRUE_COMIX;
    return command;
}

void eventBackLevels(const std::string& command, const std::string& ownId) {
    if (!beginChange("screen change", command, ownId)) return;
    const std::string next = rewriteCommand(command, GameData::get().CurrentLevel);
    Gate::close([next, ownId] {
        ManagerState& st = s();
        if (!remomeCurrentMenu(ownId) && !st.current.empty()) {
            // Left standing, the old screen would lie under the new one and
            // still take the touches the new one lets through.
            note("removing the screen last shown, " + st.current + ", instead");
            removeModule(st.current);
        }
        EffectsEngine::unloadTrash();
        finishClosing();
        showCurrentMenu(next);
    });
}

bool remomeCurrentMenu(const std::string& ownId) {
    auto it = removalTable().find(ownId);
    if (it == removalTable().end()) {
        note("no screen to remove for id '" + ownId + "'");
        return false;
    }
    removeModule(it->second);
    if (ownId == GC::GAME_GAME) SoundManager::playMusic(SoundManager::MENU_MUSIC);
    return true;
}

void showCurrentMenu(const std::string& command) {
    ManagerState& st = s();
    EffectsEngine::setStage(st.menu);
    auto it = navigationTable().find(command);
    if (it == navigationTable().end()) {
        // A blank menu layer would leave the player nowhere to go.
        note("unknown screen id '" + command + "'; showing the start screen");
        st.current = Screens::kStartMenu;
        showModule(Screens::kStartMenu, eventBackLevels, {});
        return;
    }
    st.current = it->second.module;
    if (!showModule(it->second.module, eventBackLevels, it->second.extra)) {
        st.current = Screens::kStartMenu;
        showModule(Screens::kStartMenu, eventBackLevels, {});
        return;
    }
    if (command == GC::GAME_START) SoundManager::playMusic(SoundManager::GAME_MUSIC);
}

void addMenu(const std::string& screenName, std::function<void()> onReturn) {
    if (!beginChange("overlay", screenName, "")) return;
    if (onReturn) s().overlayReturn = std::move(onReturn);
    Gate::close([screenName] {
        finishClosing();
        addSubMenu(screenName);
    });
}

void addSubMenu(const std::string& screenName) {
    s().overlay = screenName;
    if (!showModule(screenName, eventBackFromAddMenu, {})) {
        // Nothing to show: end the overlay at once, so a paused battle or a
        // waiting screen gets its return instead of waiting for ever.
        s().overlay.clear();
        note("overlay '" + screenName + "' ends at once");
        if (auto cb = takeOverlayReturn()) cb();
    }
}

void eventBackFromAddMenu(const std::string& command, const std::string& ownId) {
    if (!beginChange("overlay back", command, ownId)) return;
    Gate::close([command, ownId] {
        ManagerState& st = s();
        if (!remomeCurrentMenu(ownId) && !st.overlay.empty()) {
            note("removing the overlay " + st.overlay + " instead");
            removeModule(st.overlay);
        }
        EffectsEngine::unloadTrash();
        finishClosing();
        if (command == GC::BUY_GOLD_MENU || command == GC::SHOP_MENU) {
            addSubMenu(command);
        } else if (auto cb = takeOverlayReturn()) {
            // Forgotten once used: a later overlay without a callback of its
            // own must not call back a screen that may be long gone.
            cb();
        }
    });
}

bool changing() { return s().closing || Gate::isShown(); }
const std::string& currentScreen() { return s().current; }
const std::string& currentOverlay() { return s().overlay; }
bool hasOverlayReturn() { return static_cast<bool>(s().overlayReturn); }

plat::GroupPtr rootGroup() { return s().root; }
plat::GroupPtr menuLayer() { return s().menu; }
plat::GroupPtr gateLayer() { return s().gate; }

void reset() {
    ManagerState& st = s();
    Gate::reset();
    if (st.modulesLoaded) {
        if (!st.overlay.empty()) removeModule(st.overlay);
        if (!st.current.empty()) removeModule(st.current);
    }
    if (st.root) st.root->removeSelf();
    st = ManagerState{};
}

}  // namespace MenuManager
