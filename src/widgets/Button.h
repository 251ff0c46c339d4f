// The one button of every screen and of the battle bars: a small group
// holding one skin sprite with six looks (normal, pressed, released,
// disabled, active, locked), switched by touches and by the owner's calls.
// The widget plays no sound: owners play their click sounds on click.
//
// A button lives from create until removeSelf; it may remove itself (or be
// removed by anyone) inside its own click callback. Every operation on a
// removed button does nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/UnitsLoader.h"
#include "platform/Display.h"

class Button;
using ButtonPtr = std::shared_ptr<Button>;

// The owner's value given at creation: a screen id, an item number, a word.
using ButtonId = std::variant<std::monostate, int, std::string>;

class Button : public std::enable_shared_from_this<Button> {
public:
    using ClickFn = std::function<void(const ButtonPtr&)>;

    // Sequence names of the six looks.
    static constexpr const char* kNormal = "move1";
    static constexpr const char* kPressed = "move2";
    static constexpr const char* kReleased = "move3";
    static constexpr const char* kDisabled = "move4";
    static constexpr const char* kActive = "move5";
    static constexpr const char* kLocked = "move6";

    // Builds the button in the parent (the stage when null), appends it to
    // buttonsArray and returns it. x and y, when given, place the model.
    static ButtonPtr create(const std::string& skin, ClickFn onClick, const plat::GroupPtr& parent,
                            ButtonId id = {}, std::optional<double> x = {},
                            std::optional<double> y = {});

    // ---- fields owners read -------------------------------------------
    plat::GroupPtr model;
    plat::SpritePtr skin;
    ClickFn onClick;
    bool enabled = true;
    bool locked = false;
    bool activ = false;
    bool visible = true;
    plat::GroupPtr parent;
    std::string currentSkin;
    ButtonId id;
    std::string type;

    int idInt(int fallback = 0) const;
    std::string idText() const;
    bool removed() const { return removed_; }

    // ---- owner operations ---------------------------------------------
    void setActiv();
    void setUnActiv();
    void lock();
    void unLock();
    void hide();
    void show();
    void enable();
    void disable();
    void removeHelpListeners();
    void removeSelf();

    // ---- internal -------------------------------------------------------
    void loadSkin(const std::string& sequence);
    bool eventTouch(const plat::TouchEvent& ev);
    void eventDownSprite();
    void eventBackSprite();
    bool eventStageTouch(const plat::TouchEvent& ev);

    // ---- module state ---------------------------------------------------
    // The live buttons in creation order.
    static const std::vector<ButtonPtr>& buttonsArray();
    // The skin's six frame ranges: the table stored for the name, the
    // four-frame table for names containing "BtnHeroMagicIcon", the table of
    // "buttons/magicIcon/mcHeroMagicIcon1" for names containing
    // "mcHeroMagicItem", else the default table.
    static UnitsLoader::FrameRanges frameTable(const std::string& skin);
    // The sheet a skin name is drawn from: "buttons/magicIcon/mcHeroMagicIcon1"
    // for names containing "mcHeroMagicItem", else the name itself.
    static std::string skinSheet(const std::string& skin);
    // Removes every live button (tests).
    static void resetAll();

    Button() = default;  // use create

private:
    void init();
    void addSkinTouch();
    void removeSkinTouch();

    int skinTouchId_ = 0;
    int stageTouchId_ = 0;
    int downSpriteId_ = 0;
    int backSpriteId_ = 0;
    bool removed_ = false;
};
