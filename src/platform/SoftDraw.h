// The software compositor of the off-screen draw (screenshots, the headless
// frame): textured and plain quads blended straight into a 32-bit surface.
// SDL's software renderer blends one pixel at a time through its generic
// blitters and builds a rotated copy for every flipped picture; here a row
// is gathered once and blended four pixels at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "Affine.h"

namespace plat::detail {

// A picture as the compositor reads it: premultiplied ARGB8888, row-major.
struct SoftPixels {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
};

// The surface drawn into (ARGB8888) and the clip in force, in pixels,
// [x0, x1) by [y0, y1).
struct SoftTarget {
    std::uint32_t* px = nullptr;
    int w = 0, h = 0, pitch = 0;  // pitch in pixels
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

struct Rgba8 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// The local box (x0, y0)-(x1, y1) under m, blended over the target. With a
// picture, the box shows its texels (u0, v0)-(u1, v1) (0..1 of its size)
// multiplied by col; without, it is filled with col. An unrotated box
// covers the pixels between its rounded edges, as a blit does; a rotated
// one the pixels whose centres fall inside it.
void softQuad(SoftTarget& t, const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col,
              const SoftPixels* pic = nullptr, double u0 = 0, double v0 = 0, double u1 = 1, double v1 = 1);

// A frame's quads recorded in draw order, then blended by several threads,
// each owning whole bands of rows. A pixel still sees every quad that
// covers it in the recorded order, and each row's texels depend only on the
// row, so the picture is the one a single pass draws.
class SoftList {
public:
    // Records softQuad(t, ...) with t's clip as it is now.
    void add(const SoftTarget& t, const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col,
             const SoftPixels* pic, double u0, double v0, double u1, double v1);
    // Draws every recorded quad into t (whose clip is ignored) and empties
    // the list. threads <= 0: as many as the machine has, up to eight.
    void replay(SoftTarget& t, int threads = 0);
    size_t size() const { return cmds_.size(); }

private:
    struct Cmd {
        Affine2D m;
        double x0, y0, x1, y1, u0, v0, u1, v1;
        Rgba8 col;
        const SoftPixels* pic;
        int clipX0, clipY0, clipX1, clipY1;  // the clip, cut to the quad's pixel box
    };
    std::vector<Cmd> cmds_;
};

}  // namespace plat::detail
