/*
 * Feeds device descriptions to Config::evaluate and screen sizes to pinchlib::computeMetrics and
 * checks the layout values that come back. The tests share no state: a case builds its own input,
 * often by changing a few fields of the device made by android(), and reads the returned struct.
 */
#include <gtest/gtest.h>

#include "core/Config.h"
#include "core/pinchlib.h"

namespace {

Config::DeviceInfo android(double w, double h) {
    Config::DeviceInfo d;
    d.platformName = "Android";
    d.model = "Pixel";
    d.pixelWidth = w;
    d.pixelHeight = h;
    return d;
}

// With the height fixed at 1000 the width is the aspect ratio in thousandths: 590 is 0.59 and must
// give bucket 2, while 750 is 0.75 and gives bucket 4, which has no suffix.
TEST(Config, AspectBucketBoundariesFallIntoTheNextBucket) {
    struct Case {
        double w, h;
        int bucket;
        const char* suffix;
    } cases[] = {
        {590, 1000, 2, "@625"},
        {660, 1000, 3, "@640"},
        {750, 1000, 4, ""},
        {500, 1000, 1, "@640r"},
    };
    for (const auto& c : cases) {
        auto cfg = Config::evaluate(android(c.w, c.h));
        EXPECT_EQ(cfg.bucket, c.bucket) << c.w;
        std::string suffix = cfg.imageSuffix.empty() ? "" : cfg.imageSuffix[0].first;
        EXPECT_EQ(suffix, c.suffix) << c.w;
        EXPECT_EQ(cfg.contentWidth, 766);
    }
}

TEST(Config, InsetIsZeroAtTheBaseAndNeverNegative) {
    EXPECT_DOUBLE_EQ(Config::evaluate(android(625, 1000)).dXHeWe, 0);
    // Just above a bucket's lower edge the formula goes below zero.
    EXPECT_GE(Config::evaluate(android(595, 1000)).dXHeWe, 0);
    EXPECT_GT(Config::evaluate(android(650, 1000)).dXHeWe, 0);
    // A device that reports no size divides nothing by zero.
    auto z = Config::evaluate(android(0, 0));
    EXPECT_EQ(z.dXHeWe, 0);
    EXPECT_EQ(z.bucket, 4);
}

TEST(Config, AppleAndDesktopRowsOverrideTheBucket) {
    Config::DeviceInfo iphone = android(640, 1136);
    iphone.platformName = "iPhone OS";
    iphone.model = "iPhone";
    auto c = Config::evaluate(iphone);
    EXPECT_EQ(c.dXHeWe, 0);
    EXPECT_EQ(c.contentWidth, 768);
    ASSERT_EQ(c.imageSuffix.size(), 1u);
    EXPECT_EQ(c.imageSuffix[0].first, "@640r");

    // The same 500 by 1000 gives bucket 1 and "@640r" on Android; on Win the content is 768 by
    // 1024 with no suffix.
    Config::DeviceInfo desk = android(500, 1000);
    desk.platformName = "Win";
    auto d = Config::evaluate(desk);
    EXPECT_TRUE(d.isWin);
    EXPECT_FALSE(d.isAndroid);
    EXPECT_EQ(d.contentWidth, 768);
    EXPECT_EQ(d.contentHeight, 1024);
    EXPECT_TRUE(d.imageSuffix.empty());
    EXPECT_EQ(d.dXHeWe, 0);

    desk.simulator = true;
    EXPECT_FALSE(Config::evaluate(desk).isWin);
}

TEST(ScreenMetrics, DesktopAndPhones) {
    auto desk = pinchlib::computeMetrics(1920, 1080, false, true);
    EXPECT_EQ(desk.defaultScale, 1);
    EXPECT_EQ(desk.MAX_SCALE, 1);
    EXPECT_EQ(desk.INDENT, 0);
    EXPECT_EQ(desk.GWS, 1024);

    auto phone = pinchlib::computeMetrics(1920, 1080, false, false);
    // 1920 / 1080 is 1.7778, and divided by 1024 / 768 it gives 1.3333; the indent is half the
    // extra width, about 170.7.
    EXPECT_NEAR(phone.defaultScale, 1.3333, 1e-3);
    EXPECT_NEAR(phone.INDENT, (1024 * phone.defaultScale - 1024) / 2, 1e-9);
    EXPECT_EQ(phone.MAX_SCALE, 1.5);

    EXPECT_EQ(pinchlib::computeMetrics(0, 0, false, false).defaultScale, 1);
    // Wider than 2:1: the zoom range must not be inverted.
    auto wide = pinchlib::computeMetrics(2400, 1000, false, false);
    // 2400 / 1000 over 4:3 is 1.8, above the 1.5 seen for the phone, so the upper limit has to
    // rise with the default scale.
    EXPECT_GE(wide.MAX_SCALE, wide.defaultScale);
}

}  // namespace
