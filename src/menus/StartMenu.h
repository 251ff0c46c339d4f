// The start screen: the first screen after the logo and the one the world
// map returns to. Its start button asks once for the player's consent to the
// terms and privacy policy and then opens the save-slot panel; it has the
// credits button, the sound switches and, on the desktop build, the window
// buttons (full screen, windowed, close); on phones a banner for another
// game of ours.
#pragma once

#include <memory>

#include "core/MenuManager.h"
#include "platform/Display.h"
#include "widgets/Button.h"
#include "widgets/SoundMenu.h"

namespace StartMenu {

// Settings.
inline constexpr const char* kPrivacyPolicyUrl = "https://thornvale.example/privacy";
inline constexpr const char* kBannerUrlIos = "https://thornvale.example/more-games/ios";
inline constexpr const char* kBannerUrlAndroid = "https://thornvale.example/more-games/android";

inline constexpr const char* kAlertTitle = "Important - Please Read!";
inline constexpr const char* kAlertMessage =
    "By using Thornvale Defense Instant you agree to our terms and Privacy Policy";
inline constexpr int kAlertPrivacyPolicy = 1;  // alert button indexes
inline constexpr int kAlertAgree = 2;

inline constexpr const char* kBackgroundPath = "images/menu/startMenu/Defoult.jpg";
inline constexpr const char* kFullWinPath = "images/FullWin.png";
inline constexpr const char* kNormWinPath = "images/NormWin.png";
inline constexpr const char* kCloseWinPath = "images/CloseWin.png";
inline constexpr const char* kBannerPath = "images/Banner.png";

void showMenu(const plat::GroupPtr& parent, const MenuManager::BackFn& back);
void remove();
MenuManager::ScreenModule module();

// The controls' actions (the buttons call them; tests may too).
void onStart();
void onCredits();
// The save-slot panel's done callback.
void panelDone();

// While shown (tests).
plat::GroupPtr group();
ButtonPtr startButton();
ButtonPtr creditsButton();
SoundMenuPtr soundMenu();
std::shared_ptr<plat::Image> fullWin();
std::shared_ptr<plat::Image> normWin();
std::shared_ptr<plat::Image> closeWin();
plat::GroupPtr banner();

}  // namespace StartMenu
