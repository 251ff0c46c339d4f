// A picture's size read from its header is the size its decode gives, and a
// file that is no PNG (or lies in its header) still counts as unreadable.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "headless_fixture.h"
#include "platform/Canvas.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

namespace {

class ImageSizeTest : public tv_test::HeadlessTest {
protected:
    ImageSizeTest() : HeadlessTest(tv_test::AssetRoot::TempDir, "tv_imgsize_") {}
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(tempDir() / name, std::ios::binary) << bytes;
    }
};

TEST_F(ImageSizeTest, HeaderSizeMatchesTheDecodeAndBadFilesStayUnreadable) {
    plat::Canvas c(37, 21);
    std::string err;
    ASSERT_TRUE(c.savePNG((tempDir() / "ok.png").string(), err)) << err;
    const auto ok = plat::imageSize("ok.png");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->x, 37);
    EXPECT_EQ(ok->y, 21);

    const std::string sig("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    const std::string table[] = {
        "not a picture at all",
        sig.substr(0, 20),                                      // cut inside the header
        sig + std::string("\0\0\0\0\0\0\0\x10", 8),             // zero wide
        sig + std::string("\x7f\xff\xff\xff\0\0\0\x10", 8),     // absurdly wide
    };
    int i = 0;
    for (const auto& bytes : table) {
        const std::string name = "bad" + std::to_string(i++) + ".png";
        write(name, bytes);
        EXPECT_FALSE(plat::imageSize(name)) << name;
    }
    EXPECT_FALSE(plat::imageSize("missing.png"));
}

}  // namespace
