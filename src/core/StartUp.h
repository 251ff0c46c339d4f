// Start-up: builds the root group, starts the housekeeping timers, fades in
// the maker's logo and hands over to the menu manager.
#pragma once

#include <memory>

#include "platform/Display.h"
#include "platform/Runtime.h"

namespace StartUp {

constexpr const char* kLogoPath = "QuillopLogo.jpg";
constexpr int kLogoSteps = 30;
constexpr double kLogoStepMs = 100;
constexpr double kLogoRemoveMs = 1000;
constexpr double kTrimMs = 5000;

// Runs every start-up step of the first frame.
void start();

// Introspection for tests and tools.
plat::GroupPtr rootGroup();
std::shared_ptr<plat::Image> logo();  // null once removed
int logoStepCount();
bool handedOver();

// The listeners, exposed so that tests can feed them.
void eventShowLogo();
bool onKeyEvent(const plat::KeyEvent& e);
bool onKeyEventDown(const plat::KeyEvent& e);
void onSystemEvent(plat::SystemEventType t);
void gameServiceSetup();

// Forgets everything (between tests).
void reset();

}  // namespace StartUp
