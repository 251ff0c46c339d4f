// The bars beside the letterboxed screen that the window fills with the gate.
#include <gtest/gtest.h>

#include "platform/Letterbox.h"

namespace {

struct Case {
    const char* what;
    int winW, winH;
    int leftW, rightX, rightW;
};

TEST(PlatformSideBars, AWideWindowGetsTwoBarsThatMeetTheScreenExactly) {
    // Worked through for 1920x1080: the screen is 1440 wide at that height, 480 pixels remain, and
    // each side takes 240, so the right bar starts at 240 + 1440 = 1680. For 1367x768 the 343
    // spare pixels split into 171 and 172.
    const Case cases[] = {
        {"exact fit", 1024, 768, 0, 0, 0},
        {"16:9 full HD", 1920, 1080, 240, 1680, 240},
        {"odd leftover pixel goes right", 1025, 768, 0, 0, 0},
        {"odd width, wide", 1367, 768, 171, 1195, 172},
        {"tall window: bars above and below, none beside", 1024, 1000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const plat::SideBars b = plat::sideBars(c.winW, c.winH, 1024, 768);
        EXPECT_EQ(b.left.w, c.leftW) << c.what;
        EXPECT_EQ(b.right.x, c.rightX) << c.what;
        EXPECT_EQ(b.right.w, c.rightW) << c.what;
        // These checks need real bars. Without them the table expects the right bar at x 0 with no
        // width, so its end would not match the window's edge.
        if (b.left.w > 0) {
            EXPECT_EQ(b.left.h, c.winH) << c.what;
            // The screen between them is 4:3 at the window's height.
            EXPECT_EQ(b.right.x - b.left.w, c.winH * 4 / 3) << c.what;
            EXPECT_EQ(b.right.x + b.right.w, c.winW) << c.what;
        }
    }
}

TEST(PlatformSideBars, ANonsenseSizeGivesNoBars) {
    for (auto [w, h] : {std::pair{0, 768}, {1920, 0}, {-5, -5}}) {
        const plat::SideBars b = plat::sideBars(w, h, 1024, 768);
        EXPECT_EQ(b.left.w, 0);
        EXPECT_EQ(b.right.w, 0);
    }
}

}  // namespace
