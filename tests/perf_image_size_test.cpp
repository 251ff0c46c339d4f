// A picture's size read from its header is the size its decode gives, a
// file that is no PNG (or lies in its header) still counts as unreadable, and
// a picture larger than the game can use is refused before it is decoded.
#include <gtest/gtest.h>

#include <filesystem>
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
    std::string err_;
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

// Headers alone, claiming sizes past the limits (8192 a side, 16 Mi pixels
// in all): decoding any of them would first allocate gigabytes. Each is
// refused by its size, and draws as a missing picture does.
TEST_F(ImageSizeTest, OversizedPicturesAreRefusedWithoutDecoding) {
    auto be16 = [](unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xff)}; };
    auto png = [&](unsigned w, unsigned h) {
        return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + std::string(2, '\0') + be16(w) +
               std::string(2, '\0') + be16(h) + std::string("\x08\x06\0\0\0", 5) + std::string(64, '\0');
    };
    // A JPEG whose size comes after an application segment, as in most files.
    auto jpeg = [&](unsigned w, unsigned h) {
        return std::string("\xff\xd8\xff\xe0", 4) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
               std::string("\xff\xc0", 2) + be16(17) + "\x08" + be16(h) + be16(w) + std::string(64, '\0');
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    const Case table[] = {
        {"wide.png", png(16000, 16000), "16000 x 16000 pixels, more than 8192 a side"},
        {"tall.png", png(100, 8193), "100 x 8193 pixels, more than 8192 a side"},
        {"big.png", png(8192, 8192), "8192 x 8192 pixels, more than 16777216 in all"},
        {"wide.jpg", jpeg(20000, 20000), "20000 x 20000 pixels, more than 8192 a side"},
        {"levelBack1.jpg", png(16000, 16000), "16000 x 16000"},  // a PNG in a JPEG's place
    };
    for (const auto& c : table) {
        write(c.name, c.bytes);
        std::string err;
        EXPECT_FALSE(plat::Canvas::loadImage((tempDir() / c.name).string(), err)) << c.name;
        EXPECT_NE(err.find("is too large to use: " + std::string(c.why)), std::string::npos) << c.name << ": " << err;
        EXPECT_FALSE(plat::imageSize(c.name)) << c.name;
        plat::SheetLayout layout;
        layout.frames.push_back(plat::SheetFrame{0, 0, 10, 10});
        EXPECT_TRUE(plat::ImageSheet::create(c.name, layout)->atlasMissing()) << c.name;
    }
    // The refused pictures stand in a drawn screen as missing ones do.
    for (const auto& c : table) plat::newImage(nullptr, c.name, 100, 100);
    EXPECT_TRUE(plat::screenshot((tempDir() / "shot.png").string()));

    // Within the limits a picture still loads, whatever it is.
    plat::Canvas ok(300, 200);
    ASSERT_TRUE(ok.savePNG((tempDir() / "ok.png").string(), err_)) << err_;
    EXPECT_TRUE(plat::Canvas::loadImage((tempDir() / "ok.png").string(), err_)) << err_;
    const auto jpg = std::filesystem::path(TV_ASSET_DIR) / "images/levelBacks/levelBack1.jpg";
    EXPECT_TRUE(plat::Canvas::loadImage(jpg.string(), err_)) << err_;
}

// A file is decoded only as the format its header was checked as. This one
// opens as a 1 x 1 JPEG whose first segment's length reads "<s": a loader
// left to guess the format finds "<svg" in its first bytes and draws the
// document there at the size it claims instead.
TEST_F(ImageSizeTest, APictureDecodesOnlyAsTheFormatItsHeaderWasCheckedAs) {
    const std::string svg = "vg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
                            "<rect width=\"300\" height=\"200\" fill=\"red\"/></svg>";
    const size_t segment = 0x3c73;  // "<s"
    const std::string frame("\xff\xc0\0\x11\x08\0\x01\0\x01\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 19);
    write("twofaced.jpg", std::string("\xff\xd8\xff\xe1<s", 6) + svg + std::string(segment - 2 - svg.size(), ' ') +
                              frame);
    std::string err;
    const auto img = plat::Canvas::loadImage((tempDir() / "twofaced.jpg").string(), err);
    EXPECT_FALSE(img) << "decoded as " << (img ? std::to_string(img->width()) + " x " + std::to_string(img->height())
                                               : std::string());
    EXPECT_NE(err.find("twofaced.jpg"), std::string::npos) << err;
}

}  // namespace
