// The credits: one picture with a back button, reached from the start screen.
#pragma once

#include "core/MenuManager.h"
#include "platform/Display.h"
#include "widgets/Button.h"

namespace CreditsMenu {

inline constexpr const char* kBackPath = "images/menu/creditsMenu/CreditsBack.jpg";
inline constexpr const char* kBackButton = "buttons/helpButtons/helpBack";

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back);
void remove();
MenuManager::ScreenModule module();

// While shown (tests).
ButtonPtr backButton();

}  // namespace CreditsMenu
