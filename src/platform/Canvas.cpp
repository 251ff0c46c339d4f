// Off-screen RGBA drawing. Plain pixel loops rather than an SDL renderer, so
// it needs no video driver and gives the same bytes on every machine.
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Internal.h"

namespace plat {

// Owns the one surface behind a canvas. Pixels are four bytes in the order R, G, B, A, with colour
// not multiplied by alpha. The surface is null if it couldn't be allocated, so the methods that
// touch pixels test it first.
struct Canvas::Impl {
    SDL_Surface* s = nullptr;
    ~Impl() {
        if (s) SDL_FreeSurface(s);
    }
    // Rows are stepped by pitch because SDL may pad them beyond w * 4 bytes. There is no bounds
    // check here; callers clip or ask inside() first.
    uint8_t* px(int x, int y) const {
        return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < s->w && y < s->h; }
    // Source-over blending of one pixel.
    void blend(int x, int y, RGBA c, double cover = 1.0) const {
        // Pixels off the canvas are dropped here, which is why circles and text can be drawn
        // across an edge without clipping of their own.
        if (!inside(x, y)) return;
        uint8_t* p = px(x, y);
        double sa = (c.a / 255.0) * cover;
        if (sa <= 0) return;
        double da = p[3] / 255.0;
        // Resulting alpha. Red with alpha 128 over opaque blue: sa is 0.502, da and oa are 1, so
        // red becomes 128 and blue 127. Over a fully transparent pixel da is 0, and the source
        // colour comes through unchanged with its own alpha.
        double oa = sa + da * (1 - sa);
        if (oa <= 0) {
            p[0] = p[1] = p[2] = p[3] = 0;
            return;
        }
        // Weights both colours by their alpha, then divides by oa to get back to a colour that
        // isn't multiplied by alpha.
        auto mix = [&](uint8_t sc, uint8_t dc) {
            double v = (sc * sa + dc * da * (1 - sa)) / oa;
            return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        p[3] = static_cast<uint8_t>(std::clamp(std::lround(oa * 255.0), 0L, 255L));
    }
};

// Zero or negative sizes become 1. A new canvas starts fully transparent; if the allocation fails,
// width() and height() answer 0 and drawing does nothing.
Canvas::Canvas(int w, int h) : impl_(std::make_unique<Impl>()) {
    w = std::max(1, w);
    h = std::max(1, h);
    impl_->s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (impl_->s) SDL_FillRect(impl_->s, nullptr, 0);
}

Canvas::~Canvas() = default;

int Canvas::width() const { return impl_->s ? impl_->s->w : 0; }
int Canvas::height() const { return impl_->s ? impl_->s->h : 0; }

// Overwrites instead of blending, so clearing with a transparent colour really erases.
void Canvas::clear(RGBA c) {
    if (!impl_->s) return;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            uint8_t* p = impl_->px(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
}

void Canvas::fillRect(int x, int y, int w, int h, RGBA c) {
    if (!impl_->s) return;
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // The right and bottom edges are exclusive. With x = -3 and w = 5 only columns 0 and 1 are
    // painted; a negative size leaves the loops empty.
    int x1 = std::min(width(), x + w), y1 = std::min(height(), y + h);
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) impl_->blend(xx, yy, c);
}

void Canvas::strokeRect(int x, int y, int w, int h, int thickness, RGBA c) {
    if (thickness <= 0 || w <= 0 || h <= 0) return;
    // Caps the border at half the shorter side, rounded up. A 10x6 rectangle with thickness 9 gets
    // t = 3: the top and bottom bands fill all six rows and the sides have height 0.
    int t = std::min({thickness, (w + 1) / 2, (h + 1) / 2});
    fillRect(x, y, w, t, c);
    fillRect(x, y + h - t, w, t, c);
    // The sides run only between the two bands, so a translucent colour isn't blended a second
    // time at the corners.
    fillRect(x, y + t, t, h - 2 * t, c);
    fillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void Canvas::fillCircle(int cx, int cy, int r, RGBA c) {
    if (!impl_->s || r < 0) return;
    // The extra half pixel rounds the outline out: r = 0 paints one pixel, and r = 1 gives 2.25,
    // which takes in the diagonal neighbours at squared distance 2.
    double rr = (r + 0.5) * (r + 0.5);
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            double dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= rr) impl_->blend(x, y, c);
        }
}

void Canvas::strokeCircle(int cx, int cy, int r, int thickness, RGBA c) {
    if (!impl_->s || r < 0 || thickness <= 0) return;
    double outer = (r + 0.5) * (r + 0.5);
    double in = r + 0.5 - thickness;
    // Once the thickness passes the centre, -1 lets even distance 0 through and the ring becomes a
    // full disc. With r = 5 and thickness 2 the limits are 30.25 and 12.25, so along an axis
    // pixels 4 and 5 are painted.
    double inner = in > 0 ? in * in : -1;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            double dx = x - cx, dy = y - cy;
            double d = dx * dx + dy * dy;
            if (d <= outer && d > inner) impl_->blend(x, y, c);
        }
}

void Canvas::line(int x1, int y1, int x2, int y2, int thickness, RGBA c) {
    if (!impl_->s) return;
    // Thickness below 1 counts as 1. For such thin lines the reach is then widened from 0.5 to
    // 0.71, just over half a pixel's diagonal.
    double half = std::max(1, thickness) / 2.0;
    int pad = static_cast<int>(std::ceil(half)) + 1;
    int xa = std::max(0, std::min(x1, x2) - pad), xb = std::min(width() - 1, std::max(x1, x2) + pad);
    int ya = std::max(0, std::min(y1, y2) - pad), yb = std::min(height() - 1, std::max(y1, y2) + pad);
    double vx = x2 - x1, vy = y2 - y1;
    double len2 = vx * vx + vy * vy;
    // A one-pixel line must still touch every pixel along it.
    double limit = std::max(half, 0.5) + (thickness <= 1 ? 0.21 : 0.0);
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            // Position of the pixel's nearest point along the line, 0 at the start and 1 at the
            // end. Clamping it measures pixels beyond an end from that end point, which rounds the
            // caps. When both ends coincide, t stays 0 and a dot is drawn.
            double t = len2 > 0 ? ((x - x1) * vx + (y - y1) * vy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            double dx = x - (x1 + t * vx), dy = y - (y1 + t * vy);
            if (dx * dx + dy * dy <= limit * limit) impl_->blend(x, y, c);
        }
}

void Canvas::fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3, RGBA c) {
    if (!impl_->s) return;
    int xa = std::max(0, std::min({x1, x2, x3})), xb = std::min(width() - 1, std::max({x1, x2, x3}));
    int ya = std::max(0, std::min({y1, y2, y3})), yb = std::min(height() - 1, std::max({y1, y2, y3}));
    // Tells by its sign on which side of the line a-b the point p lies; 0 means exactly on it.
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    double area = edge(x1, y1, x2, y2, x3, y3);
    // Corners in one line enclose nothing, so the triangle is drawn as a thin line. Two sides are
    // enough to cover its whole extent.
    if (area == 0) {
        line(x1, y1, x2, y2, 1, c);
        line(x2, y2, x3, y3, 1, c);
        return;
    }
    for (int y = ya; y <= yb; ++y)
        for (int x = xa; x <= xb; ++x) {
            double w0 = edge(x2, y2, x3, y3, x, y), w1 = edge(x3, y3, x1, y1, x, y),
                   w2 = edge(x1, y1, x2, y2, x, y);
            // The sign of area gives the winding, so corners may come in either order. Points on
            // an edge count as inside: for (0,0), (4,0), (0,4) the pixel (2,2) has w0 = 0 and is
            // painted.
            bool in = area > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (in) impl_->blend(x, y, c);
        }
}

void Canvas::text(const std::string& s, int cx, int cy, int size, RGBA c, const std::string& font,
                  int maxW) {
    if (!impl_->s || s.empty()) return;
    if (size < 1) size = 1;
    if (maxW > 0) {
        int w = 0, h = 0;
        // Shrinks one size at a time until the text fits maxW. It stops at 4, where the text may
        // still be too wide; a maxW of 0 or less means no limit.
        while (size > 4) {
            detail::measureText(s, font, size, 0, w, h);
            if (w <= maxW) break;
            --size;
        }
    }
    SDL_Surface* t = detail::renderTextSurface(s, font, size, 0, TextAlign::Center);
    if (!t) return;
    int x0 = cx - t->w / 2, y0 = cy - t->h / 2;
    for (int y = 0; y < t->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(t->pixels) + y * t->pitch;
        for (int x = 0; x < t->w; ++x) {
            // Only the alpha of the rendered text is used, as coverage; the colour comes from c,
            // whose own alpha still applies.
            uint8_t a = row[x * 4 + 3];
            if (a) impl_->blend(x0 + x, y0 + y, c, a / 255.0);
        }
    }
    SDL_FreeSurface(t);
}

RGBA Canvas::pixel(int x, int y) const {
    if (!impl_->s || !impl_->inside(x, y)) return RGBA{0, 0, 0, 0};
    const uint8_t* p = impl_->px(x, y);
    return RGBA{p[0], p[1], p[2], p[3]};
}

// Copies all four bytes without blending, so transparent source pixels erase what was there. Both
// positions are checked per pixel, so a region may hang over the edge of either canvas.
void Canvas::blit(const Canvas& src, int sx, int sy, int w, int h, int dx, int dy) {
    if (!impl_->s || !src.impl_->s) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int fx = sx + x, fy = sy + y, tx = dx + x, ty = dy + y;
            if (!src.impl_->inside(fx, fy) || !impl_->inside(tx, ty)) continue;
            const uint8_t* p = src.impl_->px(fx, fy);
            uint8_t* q = impl_->px(tx, ty);
            std::copy(p, p + 4, q);
        }
}

bool Canvas::savePNG(const std::string& path, std::string& err) const {
    if (!impl_->s) {
        err = "no picture to write to " + path;
        return false;
    }
    detail::ensureImg();
    if (IMG_SavePNG(impl_->s, path.c_str()) != 0) {
        err = "can't write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

std::unique_ptr<Canvas> Canvas::loadImage(const std::string& path, std::string& err) {
    SDL_Surface* s = detail::loadSurfaceRGBA(path, err);
    if (!s) return nullptr;
    // The 1x1 surface is only a placeholder. It must be freed before the loaded one takes its
    // place, or it would leak; from then on the canvas owns the loaded surface.
    auto c = std::make_unique<Canvas>(1, 1);
    SDL_FreeSurface(c->impl_->s);
    c->impl_->s = s;
    return c;
}

// Replaces the pixel, alpha included, where a 1x1 fillRect would blend. Positions outside the
// canvas are ignored.
void Canvas::setPixel(int x, int y, RGBA c) {
    if (!impl_->s || !impl_->inside(x, y)) return;
    uint8_t* p = impl_->px(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

}  // namespace plat
