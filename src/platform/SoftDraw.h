// The software compositor of the off-screen draw (screenshots, the headless
// frame): textured and plain quads blended straight into a 32-bit surface.
// SDL's software renderer blends one pixel at a time through its generic
// blitters and builds a rotated copy for every flipped picture; here a row
// is gathered once and blended four pixels at a time.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {
struct Affine2D;
}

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

// Fills the whole target with an opaque colour.
void softClear(SoftTarget& t, Rgba8 c);

// The local box (x0, y0)-(x1, y1) under m, blended over the target. With a
// picture, the box shows its texels (u0, v0)-(u1, v1) (0..1 of its size)
// multiplied by col; without, it is filled with col. An unrotated box
// covers the pixels between its rounded edges, as a blit does; a rotated
// one the pixels whose centres fall inside it.
void softQuad(SoftTarget& t, const Affine2D& m, double x0, double y0, double x1, double y1, Rgba8 col,
              const SoftPixels* pic = nullptr, double u0 = 0, double v0 = 0, double u1 = 1, double v1 = 1);

}  // namespace plat::detail
