// Off-screen drawing for the build-time art generator: simple shapes and
// text into an RGBA picture, written as PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const;
    int height() const;
    void clear(RGBA c);
    void fillRect(int x, int y, int w, int h, RGBA c);
    void strokeRect(int x, int y, int w, int h, int thickness, RGBA c);
    void fillCircle(int cx, int cy, int r, RGBA c);
    void strokeCircle(int cx, int cy, int r, int thickness, RGBA c);
    void line(int x1, int y1, int x2, int y2, int thickness, RGBA c);
    void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, RGBA c);
    // Text centred on (cx, cy) with a font id of the font table; the size is
    // shrunk until the text fits maxW when maxW > 0.
    void text(const std::string& s, int cx, int cy, int size, RGBA c,
              const std::string& font = "DigitalStrip", int maxW = 0);
    RGBA pixel(int x, int y) const;
    // Copies a region of another canvas here.
    void blit(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy);
    bool savePNG(const std::string& path, std::string& err) const;
    // Reads a PNG (or any format SDL_image reads); null on failure.
    static std::unique_ptr<Canvas> loadImage(const std::string& path, std::string& err);
    // Sets one pixel as given, no blending (outside the picture: nothing).
    void setPixel(int x, int y, RGBA c);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Font id ("Baldur", "DigitalStrip", "Maiandra GD", "Comic Sans MS") to a
// font file; unknown ids fall back to the default font.
std::string fontFile(const std::string& fontId);

}  // namespace plat
