// The music and sound switches that the start screen, the world map and
// the pause panel show: of each pair of buttons, the one that turns the
// current setting around is visible.
#pragma once

#include <memory>

#include "platform/Display.h"
#include "widgets/Button.h"

class SoundMenu;
using SoundMenuPtr = std::shared_ptr<SoundMenu>;

class SoundMenu : public std::enable_shared_from_this<SoundMenu> {
public:
    static constexpr const char* kMusicOn = "buttons/soundMenu/btnMOn";
    static constexpr const char* kMusicOff = "buttons/soundMenu/btnMOff";
    static constexpr const char* kSoundOn = "buttons/soundMenu/btnSOn";
    static constexpr const char* kSoundOff = "buttons/soundMenu/btnSOff";

    // The widget centred on (x, y) in the parent: music 40 units left of it,
    // sound 40 units right.
    static SoundMenuPtr create(double x, double y, const plat::GroupPtr& parent);

    // Removes the four buttons and the group; safe more than once.
    void remove();

    plat::GroupPtr group;
    ButtonPtr btnMOn, btnMOff, btnSOn, btnSOff;

    SoundMenu() = default;  // use create

private:
    // Shows the button of each pair that turns the current setting around.
    void refresh();
};
