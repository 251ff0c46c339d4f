// The frame's quads are recorded and then blended by several threads, each
// owning bands of rows: the picture must be the one drawn quad by quad.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/SoftDraw.h"

namespace {

using plat::Affine2D;
using namespace plat::detail;

// The arguments of one softQuad call, kept so the same call can be made directly and recorded. A
// null picture means a plain fill. Otherwise the pointer leads into the caller's vector, which
// must outlive the quads and not grow meanwhile. The clip holds left, top, right, bottom.
struct Quad {
    Affine2D m;
    double x0, y0, x1, y1, u0, v0, u1, v1;
    Rgba8 col;
    const SoftPixels* pic;
    int clip[4];
};

SoftPixels randomPicture(std::mt19937& rng, int w, int h) {
    SoftPixels p;
    p.w = w;
    p.h = h;
    for (int i = 0; i < w * h; ++i) {
        const std::uint32_t kind = rng() % 4;  // clear, solid, faint, any
        const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? rng() % 40 : rng() % 256;
        // No colour channel may exceed its alpha: with alpha 39 the modulus is 40, so values run
        // from 0 to 39.
        auto ch = [&] { return a == 0 ? 0u : static_cast<std::uint32_t>(rng() % (a + 1)); };  // premultiplied
        p.px.push_back(ch() | (ch() << 8) | (ch() << 16) | (a << 24));
    }
    return p;
}

std::vector<Quad> randomQuads(std::mt19937& rng, const std::vector<SoftPixels>& pics, int w, int h) {
    // Positions reach 40 beyond either side, so some quads hang over the edge or miss the surface.
    std::uniform_real_distribution<double> pos(-40, w + 40), size(1, 90), unit(0, 1);
    std::vector<Quad> out;
    for (int i = 0; i < 300; ++i) {
        Quad q{};
        const int kind = static_cast<int>(rng() % 4);  // straight, scaled/flipped, turned, plain fill
        const double angle = kind == 2 ? unit(rng) * 6.28 : 0;
        const double sx = kind == 1 ? (rng() % 2 ? -1 : 1) * (0.5 + unit(rng) * 2) : 1;
        const double sy = kind == 1 ? (rng() % 2 ? -1 : 1) * (0.5 + unit(rng) * 2) : 1;
        // Rotation and scale share one matrix, but a turned quad has scale 1 and a scaled one
        // angle 0. A negative scale mirrors.
        q.m.a = std::cos(angle) * sx;
        q.m.b = std::sin(angle) * sx;
        q.m.c = -std::sin(angle) * sy;
        q.m.d = std::cos(angle) * sy;
        q.m.tx = pos(rng);
        q.m.ty = pos(rng) * h / w;
        q.x0 = -size(rng) / 2;
        q.y0 = -size(rng) / 2;
        q.x1 = q.x0 + size(rng);
        q.y1 = q.y0 + size(rng);
        q.pic = kind == 3 ? nullptr : &pics[rng() % pics.size()];
        q.u0 = unit(rng) * 0.5;
        q.v0 = unit(rng) * 0.5;
        // The far edge lies at least 0.1 past the near one and at most at 0.5 + 0.1 + 0.4 = 1,
        // which keeps the range inside the picture.
        q.u1 = q.u0 + 0.1 + unit(rng) * 0.4;
        q.v1 = q.v0 + 0.1 + unit(rng) * 0.4;
        if (rng() % 4 == 0) std::swap(q.u0, q.u1);
        q.col = Rgba8{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                      static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng() % 2 ? 255 : rng())};
        if (rng() % 3 == 0) q.col = Rgba8{};  // no colour mod: the fast path
        const bool clipped = rng() % 3 == 0;
        // The two edges come from different halves, so a clip is never empty: for width 230, left
        // is 0 to 114 and right 115 to 229.
        q.clip[0] = clipped ? static_cast<int>(rng() % static_cast<unsigned>(w / 2)) : 0;
        q.clip[1] = clipped ? static_cast<int>(rng() % static_cast<unsigned>(h / 2)) : 0;
        q.clip[2] = clipped ? w / 2 + static_cast<int>(rng() % static_cast<unsigned>(w / 2)) : w;
        q.clip[3] = clipped ? h / 2 + static_cast<int>(rng() % static_cast<unsigned>(h / 2)) : h;
        out.push_back(q);
    }
    return out;
}

// The target points into this object's own pixel vector, so a copied Surface would still draw into
// the first one's pixels.
struct Surface {
    std::vector<std::uint32_t> px;
    SoftTarget t;
    Surface(int w, int h) : px(static_cast<size_t>(w * h), 0xff142c3cu) {
        t.px = px.data();
        t.w = w;
        t.h = h;
        t.pitch = w;
        t.clipX1 = w;
        t.clipY1 = h;
    }
    void clip(const int (&c)[4]) {
        t.clipX0 = c[0];
        t.clipY0 = c[1];
        t.clipX1 = c[2];
        t.clipY1 = c[3];
    }
};

TEST(SoftDraw, BandedReplayDrawsWhatQuadByQuadDraws) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::vector<SoftPixels> pics;
    for (int i = 0; i < 4; ++i) pics.push_back(randomPicture(rng, 17 + 13 * i, 11 + 19 * i));
    // An odd height leaves a short last band.
    const int w = 230, h = 171;
    const auto quads = randomQuads(rng, pics, w, h);

    Surface direct(w, h);
    for (const Quad& q : quads) {
        direct.clip(q.clip);
        softQuad(direct.t, q.m, q.x0, q.y0, q.x1, q.y1, q.col, q.pic, q.u0, q.v0, q.u1, q.v1);
    }
    for (int threads : {1, 3, 8}) {
        Surface banded(w, h);
        SoftList list;
        for (const Quad& q : quads) {
            // The clip changes before each add, and by the replay the target holds only the last
            // one. Each recorded quad must therefore keep its own.
            banded.clip(q.clip);
            list.add(banded.t, q.m, q.x0, q.y0, q.x1, q.y1, q.col, q.pic, q.u0, q.v0, q.u1, q.v1);
        }
        list.replay(banded.t, threads);
        EXPECT_EQ(list.size(), 0u);
        // Compared bit for bit, with no tolerance for rounding at band edges.
        EXPECT_EQ(banded.px, direct.px) << threads << " threads";
    }
}

}  // namespace
