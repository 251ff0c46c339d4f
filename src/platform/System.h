// Services of the operating system: alert, URL, window mode, cursor, exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat::sys {

// A modal drawn by the game above everything else; it takes every touch
// until a button is pressed. The callback gets the 1-based button index.
// Answers an id for cancelAlert.
int showAlert(const std::string& title, const std::string& message,
              const std::vector<std::string>& buttons, std::function<void(int)> onButton);
void cancelAlert(int id);
bool alertShown();
// Presses a button of the shown alert as a player would (tests, scripts).
bool pressAlertButton(int index);

// Opens an http or https address in the browser through an argument
// vector, never a shell. Anything else is refused and logged.
bool openURL(const std::string& url);
// Checks the rule openURL applies, for tests.
bool isOpenableURL(const std::string& url);

enum class WindowMode { Normal, Fullscreen };
void setWindowMode(WindowMode m);
WindowMode windowMode();

void setCursorVisible(bool visible);
bool cursorVisible();

// Ends the loop after the current frame.
void requestExit();
bool exitRequested();

// "Win" for the desktop build, the name the platform flags read.
std::string platformName();

}  // namespace plat::sys
