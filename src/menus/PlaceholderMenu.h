// A stand-in for a screen that is not built yet: its screen id in big
// letters and buttons that lead on or back the way the real screen will, so
// the whole road can be walked before every screen exists. Each is replaced
// in the screen table (menus/Screens.cpp) when the real screen lands.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MenuManager.h"
#include "menus/Screen.h"
#include "platform/Display.h"

class PlaceholderMenu : public std::enable_shared_from_this<PlaceholderMenu> {
public:
    struct Exit {
        std::string label;
        std::string command;
        // Opens the command's module as an overlay (MenuManager::addMenu)
        // and stays, instead of leaving.
        bool overlay = false;
        // Runs just before the exit is taken.
        std::function<void()> before;
    };

    // ownId: the screen id the screen leaves with. what: a few words on
    // the screen it stands for. onShow runs after the screen is built;
    // info, when given, writes a status line (refreshed on an overlay's return).
    PlaceholderMenu(std::string moduleName, std::string ownId, std::string what, std::vector<Exit> exits,
                    std::function<void(const MenuManager::ScreenExtra&)> onShow = {},
                    std::function<std::string(const MenuManager::ScreenExtra&)> info = {});

    void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back, const MenuManager::ScreenExtra& extra);
    void remove();
    MenuManager::ScreenModule module();

    bool shown() const { return static_cast<bool>(group_); }
    const std::string& moduleName() const { return moduleName_; }
    const std::string& ownId() const { return ownId_; }
    const std::vector<Exit>& exits() const { return exits_; }
    // Takes exit i as a tap on its button would.
    void takeExit(size_t index);

    // The centre of exit i's button on the logical screen (scripts use it).
    static plat::Point buttonPosition(size_t index);
    static constexpr double kButtonW = 300, kButtonH = 64;

private:
    void refreshInfo();

    std::string moduleName_, ownId_, what_;
    std::vector<Exit> exits_;
    std::function<void(const MenuManager::ScreenExtra&)> onShow_;
    std::function<std::string(const MenuManager::ScreenExtra&)> info_;
    MenuManager::ScreenExtra extra_;
    Screen::Back back_;
    plat::GroupPtr group_;
    std::shared_ptr<plat::Text> infoText_;
};
