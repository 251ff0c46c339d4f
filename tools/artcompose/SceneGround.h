// Painting pieces for the scene domain: ground laid from the package's hex
// tiles, bands and pads masked by distance with ragged edges, and the
// free-ground search that puts scenery where it can't hide a road or a
// tower plot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Compose.h"

namespace art::scene {

struct Pt {
    double x = 0, y = 0;
};
using Line = std::vector<Pt>;

// Smooth value noise in 0..1, the same for the same seed and point.
double noise(double x, double y, uint32_t seed);
// Two octaves: features of about `size` pixels with finer ragging.
double noise2(double x, double y, double size, uint32_t seed);
uint32_t mix(uint32_t a, uint32_t b);

// A w x h picture covered by the hex tiles, each cell picking its variant
// from `tiles` by the seed; gaps between hexes are filled first with the
// tiles' mean colour, so no seam shows through.
Image hexGround(int w, int h, const std::vector<std::shared_ptr<const Image>>& tiles, uint32_t seed);

// Distance from every pixel to the nearest of the lines, capped at `cap`.
struct Field {
    int w = 0, h = 0;
    std::vector<float> d;
    float at(int x, int y) const { return d[static_cast<size_t>(y) * w + x]; }
    float get(double x, double y) const;
};
Field distanceTo(int w, int h, const std::vector<Line>& lines, float cap);

// Mixes an opaque ground pixel towards s by a (0..1), keeping its alpha.
inline void lay(RGBA& d, const RGBA& s, double a) {
    if (a <= 0) return;
    a = std::min(1.0, a);
    auto m = [a](uint8_t sc, uint8_t dc) { return static_cast<uint8_t>(dc + (sc - dc) * a + 0.5); };
    d = RGBA{m(s.r, d.r), m(s.g, d.g), m(s.b, d.b), d.a};
}

// Lays `top` over `dst` where the mask says (0..1 per pixel).
template <class Mask>
void blendWhere(Image& dst, const Image& top, Mask mask) {
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) lay(dst.at(x, y), top.at(x, y), mask(x, y) * top.at(x, y).a / 255.0);
}

// 1 well inside `inner`, 0 beyond `outer`, smooth between.
double ramp(double v, double inner, double outer);

// Darkens (amount > 0) or lightens (amount < 0) an ellipse softly.
void shade(Image& dst, double cx, double cy, double rx, double ry, double amount);
// Darkens towards the picture's edges.
void vignette(Image& dst, double amount);
// A picture centred across (cx) and standing on `footY`, scaled, mirrored
// on request, fading its hex corners out when `feather` (for base tiles
// laid over other ground).
void stamp(Image& dst, const Image& src, double cx, double footY, double scale, bool mirror, bool feather);

// A source picture cropped to what it shows.
Image trimmed(const Image& src);

}  // namespace art::scene
