// System services: the alert modal, URL rules, window mode, the window backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

#include <optional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "platform/System.h"

namespace {

class PlatformSystem : public tv_test::HeadlessTest {
protected:
    // Scans down the screen's middle column for an alert button, as a player's eye would.
    static std::optional<plat::Point> findButton(double x, const std::string& name) {
        for (double y = 0; y < plat::kScreenH; y += 2) {
            auto hits = plat::hitTest(x, y);
            if (!hits.empty() && hits.front()->name == name) return plat::Point{x, y};
        }
        return std::nullopt;
    }
};

TEST_F(PlatformSystem, AlertSwallowsTouchesAndButtonsCloseIt) {
    int stageTouches = 0, under = 0;
    plat::addRuntimeTouchListener([&](const plat::TouchEvent&) { return ++stageTouches, true; });
    plat::newRect(nullptr, 100, 100, 50, 50)->addTouchListener([&](const plat::TouchEvent&) { return ++under, true; });
    std::vector<int> pressed;
    bool shownInCallback = true;
    plat::sys::showAlert("Quit?", "Really?", {"Yes"}, [&](int i) {
        pressed.push_back(i);
        shownInCallback = plat::sys::alertShown();
    });
    EXPECT_TRUE(plat::sys::alertShown());
    plat::injectTouch(plat::TouchPhase::Began, 100, 100);
    plat::injectTouch(plat::TouchPhase::Ended, 100, 100);
    plat::injectTouch(plat::TouchPhase::Began, 5, 5);
    EXPECT_EQ(stageTouches + under, 0);

    auto at = findButton(512, "alert.button1");
    ASSERT_TRUE(at);
    // Pressed, then dragged off: no press. Pressed and released on it: pressed.
    plat::injectTouch(plat::TouchPhase::Began, at->x, at->y);
    plat::injectTouch(plat::TouchPhase::Ended, 5, 5);
    EXPECT_TRUE(pressed.empty());
    plat::injectTouch(plat::TouchPhase::Began, at->x, at->y);
    plat::injectTouch(plat::TouchPhase::Ended, at->x, at->y);
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_FALSE(shownInCallback);  // the modal is gone before the callback runs
    EXPECT_FALSE(plat::sys::alertShown());
    plat::injectTouch(plat::TouchPhase::Began, 100, 100);
    EXPECT_EQ(under, 1);
}

TEST_F(PlatformSystem, AlertsStackAndScriptsPressTheTopOne) {
    std::vector<std::string> log;
    plat::sys::showAlert("A", "", {"x", "y"}, [&](int i) {
        log.push_back("a" + std::to_string(i));
        // A callback may show the next alert.
        plat::sys::showAlert("C", "", {"ok"}, [&](int j) { log.push_back("c" + std::to_string(j)); });
    });
    int b = plat::sys::showAlert("B", "", {"ok"}, [&](int i) { log.push_back("b" + std::to_string(i)); });
    EXPECT_FALSE(plat::sys::pressAlertButton(2));  // B has one button
    plat::sys::cancelAlert(b);                     // no callback
    plat::sys::cancelAlert(b);
    EXPECT_TRUE(plat::sys::pressAlertButton(2));
    EXPECT_TRUE(plat::sys::alertShown());
    EXPECT_TRUE(plat::sys::pressAlertButton(1));
    EXPECT_FALSE(plat::sys::pressAlertButton(1));
    EXPECT_EQ(log, (std::vector<std::string>{"a2", "c1"}));
}

TEST(PlatformURL, OnlyPlainWebAddressesOpen) {
    for (const char* ok : {"http://example.com", "https://example.com/path?q=1&r=2#top", "HTTPS://Sub.Example.org:8443/x",
                           "https://a-b.example"})
        EXPECT_TRUE(plat::sys::isOpenableURL(ok)) << ok;
    for (const char* bad : {"", "example.com", "ftp://example.com", "file:///etc/passwd", "javascript:alert(1)",
                            "http://", "https:///path", "https://exa mple.com", "https://example.com/\n",
                            "https://example.com/\x01", "http://user@evil.example", "http://-rf.example",
                            "https://example.com:", "https://example.com:99999999", "https://ex%61mple.com",
                            "https://example.com/\xc3\xa9"})
        EXPECT_FALSE(plat::sys::isOpenableURL(bad)) << bad;
}

TEST_F(PlatformSystem, HeadlessServicesAnswerWithoutSideEffects) {
    EXPECT_TRUE(plat::sys::openURL("https://example.com"));  // logged, not launched
    EXPECT_FALSE(plat::sys::openURL("file:///etc/passwd"));
    plat::sys::setWindowMode(plat::sys::WindowMode::Fullscreen);
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Fullscreen);
    plat::sys::setCursorVisible(false);
    EXPECT_FALSE(plat::sys::cursorVisible());
    EXPECT_EQ(plat::sys::platformName(), "Win");
    plat::sys::requestExit();
    plat::shutdown();  // a clean slate for the next start
    EXPECT_FALSE(plat::sys::exitRequested());
    EXPECT_TRUE(plat::sys::cursorVisible());
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Normal);
    EXPECT_EQ(plat::stage()->numChildren(), 0u);
}

// The window backend on whatever video driver there is (the dummy one in CI).
TEST(PlatformWindow, OpensRunsAndShootsOnTheDummyDriver) {
    // Never open a window on the desktop of whoever runs the tests.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::RunConfig cfg;
    std::string err;
    if (!plat::init(cfg, err)) GTEST_SKIP() << "no video driver: " << err;
    EXPECT_FALSE(plat::isHeadless());
    plat::newRect(nullptr, 512, 384, 100, 100);
    plat::runFrames(3);
    plat::sys::setWindowMode(plat::sys::WindowMode::Fullscreen);
    plat::sys::setWindowMode(plat::sys::WindowMode::Normal);
    // Named per process: /tmp is shared with other users and runs.
    const std::string shot = ::testing::TempDir() + "/tv_window_shot_" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(plat::screenshot(shot));
    std::remove(shot.c_str());
    plat::shutdown();
}

}  // namespace
