/*
 * Pixel-level building blocks for scene pictures: hash-based noise, tiled hex ground, a distance
 * field around polylines, and soft shading and stamping. One hash drives both the noise and the
 * choice of tile, so the same inputs and seed repeat the same result. Distances and noise values
 * usually go through the soft threshold function, which turns them into blend weights. The shading
 * and stamping functions change the destination in place, while the ground and the distance field
 * are built fresh and returned.
 */
#include "SceneGround.h"

#include <algorithm>
#include <cmath>

namespace art::scene {

uint32_t mix(uint32_t a, uint32_t b) {
    // Unsigned arithmetic wraps by definition. The inputs are treated differently, so swapping a
    // and b gives another hash, and callers must keep their order.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    return h ^ (h >> 16);
}

namespace {

double lattice(int x, int y, uint32_t seed) {
    // Negative coordinates wrap to large unsigned values, so every lattice point has a value. The
    // divisor is the largest 32-bit value, which makes both 0 and 1 reachable.
    return mix(mix(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), seed) / 4294967295.0;
}

double smooth(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double noise(double x, double y, uint32_t seed) {
    // floor, not a plain cast: x = -0.25 must fall in cell -1 with fraction 0.75, or the noise
    // would break at zero.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = smooth(x - x0), fy = smooth(y - y0);
    const double a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
    const double c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double noise2(double x, double y, double size, uint32_t seed) {
    // The weights add up to 1, so the result stays in 0..1. size must not be zero.
    return 0.7 * noise(x / size, y / size, seed) + 0.3 * noise(x * 3.1 / size, y * 3.1 / size, seed + 17);
}

double ramp(double v, double inner, double outer) {
    if (v <= inner) return 1;
    if (v >= outer) return 0;
    // Reached only when inner < v < outer, so equal limits never divide by zero. ramp(5, 4, 12)
    // gives t = 0.125 and about 0.957.
    return 1 - smooth((v - inner) / (outer - inner));
}

Image hexGround(int w, int h, const std::vector<std::shared_ptr<const Image>>& tiles, uint32_t seed) {
    Image out(w, h);
    // Must come before tiles[0] and the remainder by tiles.size().
    if (tiles.empty()) return out;
    // Only nearly opaque pixels count, so transparent corners and soft hex edges don't pull the
    // mean colour.
    double r = 0, g = 0, b = 0, n = 0;
    for (const auto& t : tiles)
        for (const RGBA& p : t->px)
            if (p.a > 200) {
                r += p.r;
                g += p.g;
                b += p.b;
                ++n;
            }
    const RGBA mean = n > 0 ? RGBA{static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 255}
                            : RGBA{0, 0, 0, 255};
    for (RGBA& p : out.px) p = mean;
    const int tw = tiles[0]->w, th = tiles[0]->h;
    // Columns overlap by a quarter tile so the hexes interlock. The minimum of 1 keeps the loop
    // moving for very narrow tiles.
    const int stepX = std::max(1, tw * 3 / 4);
    for (int c = -1; c * stepX < w + tw; ++c)
        for (int row = -1; row * th < h + th; ++row) {
            const int x = c * stepX - tw / 2;
            // Odd columns drop half a tile: with th = 100, row 0 starts at -50 in even columns and
            // at 0 in odd ones. c = -1 counts as odd too.
            const int y = row * th - th / 2 + ((c & 1) ? th / 2 : 0);
            const auto& t = tiles[mix(mix(static_cast<uint32_t>(c + 1000), static_cast<uint32_t>(row + 1000)), seed) %
                                  tiles.size()];
            draw(out, *t, x, y);
        }
    return out;
}

float Field::get(double x, double y) const {
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) {
        // Off the picture: the nearest edge pixel is the best we know.
        return at(std::clamp(ix, 0, w - 1), std::clamp(iy, 0, h - 1));
    }
    return at(ix, iy);
}

Field distanceTo(int w, int h, const std::vector<Line>& lines, float cap) {
    Field f;
    f.w = w;
    f.h = h;
    // Pixels out of reach of every segment keep `cap`, so a stored `cap` means "at least this
    // far".
    f.d.assign(static_cast<size_t>(w) * h, cap);
    auto segment = [&](Pt a, Pt b) {
        // Nothing outside the segment's box grown by `cap` could lower a value, so only that part
        // is visited.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - cap)));
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + cap)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - cap)));
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + cap)));
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // t is the nearest point along the segment, held between its ends: for
                // (0,0)-(10,0) and pixel (13,4), 1.3 becomes 1 and the distance is 5. A
                // zero-length segment acts as a point.
                double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
                float& d = f.d[static_cast<size_t>(y) * w + x];
                d = std::min(d, static_cast<float>(std::sqrt(ex * ex + ey * ey)));
            }
    };
    for (const Line& l : lines) {
        if (l.size() == 1) segment(l[0], l[0]);
        for (size_t i = 1; i < l.size(); ++i) segment(l[i - 1], l[i]);
    }
    return f;
}

void shade(Image& dst, double cx, double cy, double rx, double ry, double amount) {
    if (rx <= 0 || ry <= 0) return;
    const int x0 = std::max(0, static_cast<int>(cx - rx)), x1 = std::min(dst.w - 1, static_cast<int>(cx + rx));
    const int y0 = std::max(0, static_cast<int>(cy - ry)), y1 = std::min(dst.h - 1, static_cast<int>(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double ex = (x - cx) / rx, ey = (y - cy) / ry;
            const double k = amount * ramp(std::sqrt(ex * ex + ey * ey), 0.3, 1.0);
            if (k == 0) continue;
            RGBA& p = dst.at(x, y);
            auto f = [k](uint8_t v) {
                // A negative k moves towards white: 100 becomes 60 at k = 0.4 and 162 at k = -0.4.
                const double out = k > 0 ? v * (1 - k) : v + (255 - v) * -k;
                return static_cast<uint8_t>(std::clamp(out, 0.0, 255.0));
            };
            p = RGBA{f(p.r), f(p.g), f(p.b), p.a};
        }
}

void vignette(Image& dst, double amount) {
    const double cx = dst.w / 2.0, cy = dst.h / 2.0;
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x) {
            const double ex = (x - cx) / cx, ey = (y - cy) / cy;
            // The squared sum is about 1 at the middle of a side and 2 in a corner, so a corner
            // gets the full amount and a side about 0.35 of it.
            const double k = amount * std::clamp((ex * ex + ey * ey - 0.45) / 1.55, 0.0, 1.0);
            RGBA& p = dst.at(x, y);
            p = RGBA{static_cast<uint8_t>(p.r * (1 - k)), static_cast<uint8_t>(p.g * (1 - k)),
                     static_cast<uint8_t>(p.b * (1 - k)), p.a};
        }
}

void stamp(Image& dst, const Image& src, double cx, double footY, double scale, bool mirror, bool feather) {
    if (src.empty() || scale <= 0) return;
    Image s = scaledBy(mirror ? mirrored(src) : src, scale);
    if (feather) {
        const double rx = s.w / 2.0, ry = s.h / 2.0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                // The half pixel measures from pixel centres, which keeps the fade symmetric.
                const double ex = (x + 0.5 - rx) / rx, ey = (y + 0.5 - ry) / ry;
                RGBA& p = s.at(x, y);
                p.a = static_cast<uint8_t>(p.a * ramp(std::sqrt(ex * ex + ey * ey), 0.7, 0.98));
            }
    }
    // footY is the row just below the picture: height 40 and footY 100 fill rows 60 to 99.
    draw(dst, s, static_cast<int>(std::lround(cx - s.w / 2.0)), static_cast<int>(std::lround(footY - s.h)));
}

Image trimmed(const Image& src) {
    const Box b = opaqueBounds(src, 8);
    // With no bounds found, the source is returned whole.
    return b.empty() ? src : crop(src, b);
}

}  // namespace art::scene
