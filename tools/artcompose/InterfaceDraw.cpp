/*
 * Builds and recolours interface pictures in memory, working on Image pixels in place or returning
 * new images. Shapes compute a coverage from 0 to 1 at each pixel centre and hand it to blend,
 * which composites it and drops pixels outside the picture. Frames are assembled from cropped
 * pieces that are stretched or repeated. Text is split into runs of one font, measured at a size,
 * then drawn run by run on a canvas; label converts the image to a canvas and back around that
 * step. Measuring has to come before drawing, because the run widths it stores decide where each
 * run goes.
 */
#include "InterfaceDraw.h"

#include <algorithm>
#include <cmath>

// The platform's text measure (its header pulls in SDL, which the composer
// doesn't build against).
namespace plat::detail {
void measureText(const std::string& text, const std::string& fontId, int size, int wrapWidth, int& w, int& h);
}

namespace art::ui {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to nearest before clamping, so 127.5 becomes 128, and results below 0 or above 255
// saturate instead of wrapping.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Blends one pixel source-over, straight alpha.
void blend(Image& img, int x, int y, RGBA c, double cover) {
    if (!img.inside(x, y)) return;
    RGBA& d = img.at(x, y);
    const double sa = c.a / 255.0 * std::clamp(cover, 0.0, 1.0);
    // Leaving here also keeps oa above zero, which the division in mix depends on.
    if (sa <= 0) return;
    const double da = d.a / 255.0;
    const double oa = sa + da * (1 - sa);
    // Each colour is weighted by its own alpha, then divided by the combined alpha because pixels
    // aren't premultiplied. Opaque white at cover 0.5 over opaque black gives sa 0.5 and oa 1, so
    // 127.5, stored as 128.
    auto mix = [&](uint8_t s, uint8_t t) { return clampByte((s * sa + t * da * (1 - sa)) / oa); };
    d = RGBA{mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), clampByte(oa * 255)};
}

Image piece(const Image& src, int x, int y, int w, int h) { return crop(src, Box{x, y, w, h}); }

void place(Image& dst, const Image& src, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || src.empty()) return;
    draw(dst, scaled(src, w, h), x, y);
}

// Repeats `tile` over the box, cut at its far edges.
void tile(Image& dst, const Image& t, const Box& b) {
    if (t.empty() || b.empty()) return;
    for (int y = b.y; y < b.y + b.h; y += t.h)
        for (int x = b.x; x < b.x + b.w; x += t.w) {
            // The last column and row take only what is left: a 32-pixel tile over a width of 100
            // draws 32, 32, 32 and 4.
            const int w = std::min(t.w, b.x + b.w - x), h = std::min(t.h, b.y + b.h - y);
            draw(dst, piece(t, 0, 0, w, h), x, y);
        }
}

}  // namespace

Image nineSlice(const Image& src, int w, int h, int edge, double edgeScale) {
    Image out(w, h);
    if (src.empty() || w <= 0 || h <= 0) return out;
    const int e = std::clamp(edge, 0, std::min(src.w, src.h) / 2 - 1);
    int d = static_cast<int>(std::lround(e * edgeScale));
    // Capping the border at half the shorter side keeps dw and dh from going negative. At a width
    // of 10 with d at 5, dw is 0 and place skips the middle strips.
    d = std::clamp(d, 0, std::min(w, h) / 2);
    const int sw = src.w - 2 * e, sh = src.h - 2 * e, dw = w - 2 * d, dh = h - 2 * d;
    place(out, piece(src, 0, 0, e, e), 0, 0, d, d);
    place(out, piece(src, e + sw, 0, e, e), d + dw, 0, d, d);
    place(out, piece(src, 0, e + sh, e, e), 0, d + dh, d, d);
    place(out, piece(src, e + sw, e + sh, e, e), d + dw, d + dh, d, d);
    place(out, piece(src, e, 0, sw, e), d, 0, dw, d);
    place(out, piece(src, e, e + sh, sw, e), d, d + dh, dw, d);
    place(out, piece(src, 0, e, e, sh), 0, d, d, dh);
    place(out, piece(src, e + sw, e, e, sh), d + dw, d, d, dh);
    place(out, piece(src, e, e, sw, sh), d, d, dw, dh);
    return out;
}

Image dialogFrame(Context& ctx, const std::string& prefix, int w, int h) {
    auto get = [&](const std::string& part) { return ctx.sourcePicture(prefix + "-" + part + ".png"); };
    auto bg = get("background"), top = get("border-top"), left = get("border-left"), right = get("border-right");
    auto bottom = get("border-bottom");
    if (!bottom) bottom = get("border_bottom");  // one family spells it so
    auto tl = get("border-topleft"), tr = get("border-topright"), bl = get("border-botleft"), br = get("border-botright");
    if (!bg || !top || !left || !right || !bottom || !tl || !tr || !bl || !br) return Image();
    Image out(w, h);
    // The background starts half a border's thickness in, so it reaches under the inner half of
    // the borders. It must be drawn before them.
    tile(out, *bg, Box{left->w / 2, top->h / 2, w - left->w / 2 - right->w / 2, h - top->h / 2 - bottom->h / 2});
    tile(out, *top, Box{tl->w, 0, w - tl->w - tr->w, top->h});
    tile(out, *bottom, Box{bl->w, h - bottom->h, w - bl->w - br->w, bottom->h});
    tile(out, *left, Box{0, tl->h, left->w, h - tl->h - bl->h});
    tile(out, *right, Box{w - right->w, tr->h, right->w, h - tr->h - br->h});
    // Corners keep their own size and go last; the edge strips above were cut to end where they
    // begin.
    draw(out, *tl, 0, 0);
    draw(out, *tr, w - tr->w, 0);
    draw(out, *bl, 0, h - bl->h);
    draw(out, *br, w - br->w, h - br->h);
    return out;
}

void applyLook(Image& img, Look look) {
    for (auto& p : img.px) {
        switch (look) {
        case Look::Pressed:
            p = RGBA{clampByte(p.r * 0.74), clampByte(p.g * 0.74), clampByte(p.b * 0.74), p.a};
            break;
        case Look::Disabled:
        case Look::Locked: {
            // Weighted brightness of the pixel, with green counting most.
            const double g = 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
            // Keeps 15% of the original colour, then dims the result to 72%. Pure red has g 76.5
            // and becomes about (74, 47, 47).
            auto grey = [&](uint8_t c) { return clampByte((c * 0.15 + g * 0.85) * 0.72); };
            p = RGBA{grey(p.r), grey(p.g), grey(p.b), p.a};
            break;
        }
        case Look::Active:
        case Look::Normal:
            break;
        }
    }
    // Runs after the loop because brighten walks the whole picture itself; inside the loop it
    // would be applied once per pixel.
    if (look == Look::Active) brighten(img, 0.12);
}

void brighten(Image& img, double amount) {
    for (auto& p : img.px)
        p = RGBA{clampByte(p.r + (255 - p.r) * amount), clampByte(p.g + (255 - p.g) * amount),
                 clampByte(p.b + (255 - p.b) * amount), p.a};
}

void glowRim(Image& img, const Box& b, int width, RGBA c) {
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            // Distance to the nearest side of the box, 0 on its outermost pixels. With width 4 the
            // rim's cover goes 1, 0.75, 0.5, 0.25 inwards.
            const int d = std::min({x - b.x, y - b.y, b.x + b.w - 1 - x, b.y + b.h - 1 - y});
            // A width of zero or less skips every pixel here, so the division below never sees it.
            if (d >= width) continue;
            blend(img, x, y, c, 1.0 - static_cast<double>(d) / width);
        }
}

namespace {

// The display face draws its capitals T and A as open uncial strokes that
// read as a C and an "fl" ("Co battle!", "flshmoor"); the text face's
// capitals sit well beside its letters, so those two of a display-face
// label are drawn in it.
constexpr const char* kCapitalFace = "DigitalStrip";
bool uncial(char ch) { return ch == 'T' || ch == 'A'; }

// Decided by the font's file rather than its id, so any id that resolves to such a file gets its
// capitals swapped.
bool displayFace(const std::string& font) { return plat::fontFile(font).find("Oldania") != std::string::npos; }

struct Run {
    std::string text, font;
    int w = 0, h = 0;
};

// How far below the centre a text drawn centred there stands on its
// baseline: the foot of a capital H.
int baselineOf(const std::string& font, int size) {
    // Three times the size leaves room around the H, so its foot isn't cut off.
    const int side = size * 3;
    plat::Canvas c(side, side);
    c.clear(RGBA{0, 0, 0, 0});
    c.text("H", side / 2, side / 2, size, RGBA{255, 255, 255, 255}, font);
    // Scans upwards from the bottom row; the first pixel more than half opaque is the foot, so a
    // faint smoothed fringe doesn't count. At size 20 the centre is row 30, and a foot on row 37
    // returns 7.
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x)
            if (c.pixel(x, y).a > 127) return y - side / 2;
    // Fallback when no pixel of the H was solid enough to find.
    return size / 3;
}

std::vector<Run> runsOf(const std::string& text, const std::string& font) {
    std::vector<Run> runs;
    if (!displayFace(font)) return {Run{text, font}};
    for (char ch : text) {
        const std::string f = uncial(ch) ? kCapitalFace : font;
        // A new run starts only when the font changes, so "Attack" becomes "A" and "ttack", while
        // "AT" stays together. Bytes of multi-byte UTF-8 characters never equal T or A, so such
        // characters aren't split.
        if (runs.empty() || runs.back().font != f) runs.push_back(Run{"", f});
        runs.back().text += ch;
    }
    return runs;
}

int measureRuns(std::vector<Run>& runs, int size) {
    int total = 0;
    for (Run& r : runs) {
        // Stores the size in the run itself; drawing later advances by these widths, so the last
        // measurement must be at the size drawn.
        plat::detail::measureText(r.text, r.font, size, 0, r.w, r.h);
        total += r.w;
    }
    return total;
}

}  // namespace

int textWidth(const std::string& text, int size, const std::string& font) {
    auto runs = runsOf(text, font);
    return measureRuns(runs, size);
}

void faceText(plat::Canvas& canvas, const std::string& text, int cx, int cy, int size, RGBA c, const std::string& font,
              int maxW) {
    if (text.empty()) return;
    auto runs = runsOf(text, font);
    // The loop below shrinks one step at a time until the text fits or the size reaches 4, so very
    // long text can still exceed maxW. A maxW of zero or less turns shrinking off.
    int total = measureRuns(runs, size);
    while (maxW > 0 && total > maxW && size > 4) total = measureRuns(runs, --size);
    int x = cx - total / 2;
    // Every run stands on the baseline the label's own face puts at cy.
    const int baseline = runs.size() == 1 ? 0 : cy + baselineOf(font, size);
    for (const Run& r : runs) {
        // Canvas text is centred vertically, so each run's centre is moved up from the shared
        // baseline by its own font's offset. With cy 50 and offsets of 7 for the label's face and
        // 9 for the capitals, the baseline is 57 and the capitals centre on 48.
        const int my = runs.size() == 1 ? cy : baseline - baselineOf(r.font, size);
        canvas.text(r.text, x + r.w / 2, my, size, c, r.font);
        x += r.w;
    }
}

void label(Image& img, const std::string& text, int cx, int cy, int size, RGBA c, const std::string& font, int maxW) {
    if (text.empty() || img.empty()) return;
    auto runs = runsOf(text, font);
    // The fitting size is settled here once, so shadow and text are both drawn at it; that is why
    // faceText gets a maxW of 0 below.
    int total = measureRuns(runs, size);
    while (maxW > 0 && total > maxW && size > 4) total = measureRuns(runs, --size);
    auto canvas = toCanvas(img);
    // The shadow offset grows with the text but is at least one pixel: size 28 gives 2.
    const int off = std::max(1, size / 14);
    faceText(*canvas, text, cx + off, cy + off, size, RGBA{10, 8, 4, 210}, font, 0);
    faceText(*canvas, text, cx, cy, size, c, font, 0);
    img = fromCanvas(*canvas);
}

std::vector<std::string> wrapText(const std::string& text, int size, const std::string& font, int width) {
    std::vector<std::string> lines;
    std::string line, word;
    auto flush = [&] {
        // An empty word means repeated or leading spaces, which therefore collapse.
        if (word.empty()) return;
        const std::string wider = line.empty() ? word : line + " " + word;
        // The line is closed only if it already holds something, so an overlong word doesn't leave
        // an empty line before it.
        if (!line.empty() && textWidth(wider, size, font) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = wider;
        }
        word.clear();
    };
    for (char ch : text) {
        // A newline only separates words, like a space; it doesn't force a line break.
        if (ch == ' ' || ch == '\n') flush();
        else word += ch;
    }
    // The last word has no separator after it and would be lost without this.
    flush();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

Image faceOf(const Image& portrait, int x, int y, int side) {
    if (portrait.empty()) return portrait;
    // With no side given, x and y are ignored and computed from the figure.
    if (side <= 0) {
        const Box b = opaqueBounds(portrait, 60);
        if (b.empty()) return portrait;
        side = std::max(8, static_cast<int>(portrait.w * 0.44));
        // The head is the top of the figure: centre on its opaque pixels.
        double sum = 0, n = 0;
        // Averages the columns of solid pixels over the top three quarters of the square's height,
        // so wide shoulders or arms further down don't pull the centre aside. A portrait 200 wide
        // gives a side of 88 and looks at 66 rows.
        for (int yy = b.y; yy < std::min(portrait.h, b.y + side * 3 / 4); ++yy)
            for (int xx = b.x; xx < b.x + b.w; ++xx)
                if (portrait.at(xx, yy).a > 60) {
                    sum += xx;
                    n += 1;
                }
        const int cx = n > 0 ? static_cast<int>(sum / n) : b.x + b.w / 2;
        x = cx - side / 2;
        // Leaves a little space above the head: 7 pixels for a side of 88.
        y = b.y - side / 12;
    }
    // The side is limited first, so the upper bounds of the two clamps below can't be negative.
    side = std::min({side, portrait.w, portrait.h});
    x = std::clamp(x, 0, portrait.w - side);
    y = std::clamp(y, 0, portrait.h - side);
    return crop(portrait, Box{x, y, side, side});
}

void recolourGreen(Image& img, const ColourRange& range) {
    auto lerp = [](RGBA a, RGBA b, double t) {
        return RGBA{clampByte(a.r + (b.r - a.r) * t), clampByte(a.g + (b.g - a.g) * t), clampByte(a.b + (b.b - a.b) * t), 255};
    };
    for (auto& p : img.px) {
        // Green must lead red and blue by a quarter and reach 40. A pixel of (100, 120, 50) is
        // left alone, since 120 is below 125.
        if (p.a == 0 || p.g < p.r * 1.25 || p.g < p.b * 1.25 || p.g < 40) continue;
        const double v = p.g / 255.0;  // the green channel carries the shading
        // Two ramps meet at mid when v is 0.6. Green 204 gives v 0.8, halfway from mid to max.
        RGBA c = v < 0.6 ? lerp(range.min, range.mid, v / 0.6) : lerp(range.mid, range.max, (v - 0.6) / 0.4);
        // lerp returns an opaque colour, so the pixel's own alpha is put back.
        c.a = p.a;
        p = c;
    }
}

void roundMask(Image& img) {
    const double r = std::min(img.w, img.h) / 2.0, cx = img.w / 2.0, cy = img.h / 2.0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Alpha fades over the last pixel inside the circle. It is multiplied in below, so
            // transparent areas stay transparent.
            const double keep = std::clamp(r - d, 0.0, 1.0);
            RGBA& p = img.at(x, y);
            p.a = clampByte(p.a * keep);
        }
}

void fillRound(Image& img, const Box& b, RGBA c) {
    const double rx = b.w / 2.0, ry = b.h / 2.0, cx = b.x + rx, cy = b.y + ry;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            // d is 1 on the ellipse's outline; multiplying by the smaller radius turns the
            // remainder into roughly pixels, for an edge about one pixel soft.
            const double cover = std::clamp((1.0 - d) * std::min(rx, ry), 0.0, 1.0);
            blend(img, x, y, c, cover);
        }
}

void fillRoundedBox(Image& img, const Box& b, int radius, RGBA c) {
    const double r = std::clamp(radius, 0, std::min(b.w, b.h) / 2);
    // hx and hy are half the size of the inner box left after taking the radius off each side.
    const double hx = b.w / 2.0 - r, hy = b.h / 2.0 - r, cx = b.x + b.w / 2.0, cy = b.y + b.h / 2.0;
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            // Distance outside that inner box, zero within it, so only the corners have both parts
            // and become round.
            const double dx = std::max(0.0, std::abs(x + 0.5 - cx) - hx), dy = std::max(0.0, std::abs(y + 0.5 - cy) - hy);
            blend(img, x, y, c, std::clamp(r - std::hypot(dx, dy) + 0.5, 0.0, 1.0));
        }
}

void ring(Image& img, int cx, int cy, int r, int width, RGBA c) {
    for (int y = cy - r - 1; y <= cy + r + 1; ++y)
        for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The band lies inwards from r: radius 10 and width 3 cover distances 7 to 10, with
            // half cover at each limit. The smaller of the two fades wins.
            const double outer = std::clamp(r - d + 0.5, 0.0, 1.0), inner = std::clamp(d - (r - width) + 0.5, 0.0, 1.0);
            blend(img, x, y, c, std::min(outer, inner));
        }
}

void fillBox(Image& img, const Box& b, RGBA c) {
    // Full cover still blends by the colour's alpha, so a translucent colour tints what is
    // beneath.
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) blend(img, x, y, c, 1.0);
}

void gradientBox(Image& img, const Box& b, RGBA top, RGBA bottom) {
    for (int y = b.y; y < b.y + b.h; ++y) {
        // Dividing by the height less one makes the last row exactly the bottom colour; a single
        // row takes the top one.
        const double t = b.h > 1 ? static_cast<double>(y - b.y) / (b.h - 1) : 0.0;
        const RGBA c{clampByte(top.r + (bottom.r - top.r) * t), clampByte(top.g + (bottom.g - top.g) * t),
                     clampByte(top.b + (bottom.b - top.b) * t), clampByte(top.a + (bottom.a - top.a) * t)};
        for (int x = b.x; x < b.x + b.w; ++x) blend(img, x, y, c, 1.0);
    }
}

void pie(Image& img, int cx, int cy, int r, double fraction, RGBA c) {
    if (fraction <= 0) return;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::hypot(dx, dy);
            if (d > r) continue;
            // Swapped arguments put angle 0 at 12 o'clock and make it grow clockwise, as y runs
            // downwards. The left half comes out negative and is shifted by a full turn: 9 o'clock
            // goes from -90 to 270 degrees.
            double a = std::atan2(dx, -dy);
            if (a < 0) a += 2 * kPi;
            // Only the round rim is softened; the straight cuts are hard. A fraction of 0.25 fills
            // the upper right quarter, and 1 or more the whole disc.
            if (a <= fraction * 2 * kPi) blend(img, x, y, c, std::clamp(r - d, 0.0, 1.0));
        }
}

}  // namespace art::ui
