/*
 * Draws schematic pictures for sheet frames and for whole images out of plain shapes, flat colours
 * and labels. For a frame, artBox decides which part of the cell the picture covers, and
 * paintFrame draws it from (0, 0) with that box's width and height, choosing a painter by value
 * art first, then by style, then by flags and family. defaultScale measures a sheet's pictures
 * through artBox at scale 1 and returns the factor that brings large sheets near the area budget.
 * The painters here take motion from the frame number and use no random source. paintImage works
 * apart from all this and goes by the image's kind.
 */
#include "Paint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "Fnv1a.h"
#include "ValueArt.h"

namespace sheetgen {

namespace {

using plat::Canvas;
using plat::RGBA;
using SheetCatalogue::Image;
using SheetCatalogue::Sheet;

constexpr double kPi = 3.14159265358979323846;
// Pixels a sheet's distinct pictures may cover before default boxes shrink;
// keeps every atlas within 2048 x 1024 or so.
constexpr double kAreaBudget = 1.5e6;

const RGBA kWhite{255, 255, 255, 255};
const RGBA kBlack{0, 0, 0, 255};
const RGBA kShadow{0, 0, 0, 170};

// Rounds first and clamps after, so a bright channel saturates instead of wrapping: 215 * 1.3 is
// about 279.5 and gives 255.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
// Alpha is kept. A factor above 1 can shift the hue, since a channel that reaches 255 stops while
// the others go on rising.
RGBA mul(RGBA c, double f) { return {clampByte(c.r * f), clampByte(c.g * f), clampByte(c.b * f), c.a}; }
RGBA alpha(RGBA c, int a) { return {c.r, c.g, c.b, clampByte(a)}; }
// The weights add up to 1, so white stays at 255 and black at 0; green counts most because the eye
// is most sensitive to it.
RGBA grey(RGBA c) {
    const uint8_t g = clampByte(0.3 * c.r + 0.59 * c.g + 0.11 * c.b);
    return {g, g, g, c.a};
}

// A family that isn't listed gets the unit colour, so a misspelt name shows up as a wrong colour
// and not as an error.
RGBA familyColour(const std::string& family) {
    if (family == "button") return {70, 110, 200, 255};
    if (family == "icon") return {215, 170, 50, 255};
    if (family == "bar") return {60, 190, 90, 255};
    if (family == "projectile") return {215, 215, 225, 255};
    if (family == "cast") return {180, 80, 220, 255};
    if (family == "blood") return {160, 20, 30, 255};
    if (family == "unit effect") return {30, 180, 180, 255};
    if (family == "hero effect") return {240, 130, 40, 255};
    if (family == "trap") return {150, 100, 60, 255};
    if (family == "scenery") return {70, 140, 60, 255};
    if (family == "menu") return {80, 150, 165, 255};
    if (family == "cursor") return {245, 245, 245, 255};
    if (family == "text") return {250, 215, 70, 255};
    return {110, 110, 210, 255};  // unit
}

// A sheet's own shade of its family colour, so neighbours tell apart.
RGBA sheetColour(const Sheet& s) {
    RGBA c = familyColour(s.family);
    const uint32_t h = fnv1a(s.name);
    // The remainder runs from 0 to 40, so a channel moves by -20 to +20: a value of 110 with
    // remainder 5 becomes 95. The three channels read different bits of the hash, so they move
    // independently of one another.
    auto shift = [](uint8_t v, uint32_t bits) { return clampByte(v + static_cast<int>(bits % 41) - 20); };
    return {shift(c.r, h), shift(c.g, h >> 8), shift(c.b, h >> 16), 255};
}

// Cuts the path and then a known prefix, but drops the prefix only when a capital follows and the
// name has more than four characters. "ui/btnStart" gives "Start", while "mcA" is too short and
// stays. Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string shortName(const std::string& name) {
    std::string s = name.substr(name.rfind('/') + 1);
    for (const char* p : {"btn", "Btn", "mc"})
        if (s.size() > 4 && s.rfind(p, 0) == 0 && std::isupper(static_cast<unsigned char>(s[std::string(p).size()])))
            s = s.substr(std::string(p).size());
    return s;
}

// Lays one span per row, measured at the row's middle, so a translucent colour covers no pixel
// twice. For a 4 x 4 box the first row has dy = -0.75 and a half width of about 1.32, which paints
// columns 1 and 2; the second has a half width of about 1.94 and paints all four.
void fillEllipse(Canvas& c, int x, int y, int w, int h, RGBA col) {
    if (w <= 0 || h <= 0) return;
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    for (int j = 0; j < h; ++j) {
        const double dy = (y + j + 0.5 - cy) / ry;
        if (std::abs(dy) > 1) continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        const int x0 = static_cast<int>(std::lround(cx - half)), x1 = static_cast<int>(std::lround(cx + half));
        if (x1 > x0) c.fillRect(x0, y + j, x1 - x0, 1, col);
    }
}

// Draws the ring directly instead of a disc with a hole painted over it, so whatever lies inside
// stays visible. A row is either one full span, above and below the hole, or two side spans around
// it. t is taken off both radii, which stop at 0 for a ring thicker than the shape.
void strokeEllipse(Canvas& c, int x, int y, int w, int h, int t, RGBA col) {
    if (w <= 0 || h <= 0) return;
    const double rx = w / 2.0, ry = h / 2.0, cx = x + rx, cy = y + ry;
    const double irx = std::max(0.0, rx - t), iry = std::max(0.0, ry - t);
    for (int j = 0; j < h; ++j) {
        const double py = y + j + 0.5 - cy;
        const double dy = py / ry;
        if (std::abs(dy) > 1) continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        // -1 marks a row that misses the hole. An inner half width of 0 is a valid result: i0 and
        // i1 then meet, and the two side spans fill the row without overlapping.
        double inner = -1;
        if (iry > 0 && std::abs(py) < iry) inner = irx * std::sqrt(1 - (py / iry) * (py / iry));
        const int x0 = static_cast<int>(std::lround(cx - half)), x1 = static_cast<int>(std::lround(cx + half));
        if (inner < 0) {
            if (x1 > x0) c.fillRect(x0, y + j, x1 - x0, 1, col);
            continue;
        }
        const int i0 = static_cast<int>(std::lround(cx - inner)), i1 = static_cast<int>(std::lround(cx + inner));
        if (i0 > x0) c.fillRect(x0, y + j, i0 - x0, 1, col);
        if (x1 > i1) c.fillRect(i1, y + j, x1 - i1, 1, col);
    }
}

void roundRect(Canvas& c, int x, int y, int w, int h, int r, RGBA col) {
    // The radius is held to half the shorter side, so the top and bottom corner zones can't
    // overlap in the row loop below.
    r = std::max(0, std::min({r, w / 2, h / 2}));
    if (r == 0) {
        c.fillRect(x, y, w, h, col);
        return;
    }
    // Row by row, so a translucent colour isn't laid twice.
    for (int j = 0; j < h; ++j) {
        int inset = 0;
        // Distance of the row from the corner's centre: r on the outermost row, 1 on the last
        // curved one, 0 on the straight part. With r = 5 the insets from the top are 5, 2, 1, 1,
        // 1, and the bottom mirrors them.
        const int dy = j < r ? r - j : (j >= h - r ? j - (h - r - 1) : 0);
        if (dy > 0) inset = r - static_cast<int>(std::floor(std::sqrt(std::max(0.0, 1.0 * r * r - 1.0 * dy * dy))));
        // The outermost row is inset by the full radius, so nothing is left of it when w is 2 * r.
        if (w - 2 * inset > 0) c.fillRect(x + inset, y + j, w - 2 * inset, 1, col);
    }
}

int fontSizeFor(int w, int h, double share) {
    // A share of the shorter side, cut to a whole number and held within 7 to 64. A 100 x 50 box
    // with share 0.35 gives 17; a 20 x 20 box with 0.16 gives 3, raised to 7.
    return std::clamp(static_cast<int>(std::min(w, h) * share), 7, 64);
}

// The frame number: white on a soft shadow, where the picture has room.
void frameNumber(Canvas& c, int pos, int cx, int cy, int size, int maxW) {
    // Without room the number is left out instead of being squeezed. The shadow must be drawn
    // before the white text, or it would cover it.
    if (maxW < 8 || size < 7) return;
    const std::string t = std::to_string(pos);
    c.text(t, cx + 1, cy + 1, size, kShadow, "DigitalStrip", maxW);
    c.text(t, cx, cy, size, kWhite, "DigitalStrip", maxW);
}

// The width passed on leaves two pixels at either side. A box 10 or 11 wide passes the test here
// but still gets no number, since frameNumber wants at least 8 and 11 - 4 is 7.
void numberCentred(Canvas& c, int pos, int w, int h, double share = 0.42) {
    if (w < 10 || h < 10) return;
    frameNumber(c, pos, w / 2, h / 2, fontSizeFor(w, h, share), w - 4);
}

// An arrowhead with its tip on the box's edge: the right edge for alongX, otherwise the bottom for
// down and the top without it. alongX wins when both are set, and only that arrow has a tail. The
// head is 2 * a long and 2 * a wide, with a being a fifth of the shorter side but at least 2.
void orientationMark(Canvas& c, int w, int h, bool alongX, bool down) {
    const int a = std::max(2, std::min(w, h) / 5);
    const RGBA m{255, 255, 255, 235};
    if (alongX) {
        c.fillTriangle(w - 1, h / 2, w - 1 - 2 * a, h / 2 - a, w - 1 - 2 * a, h / 2 + a, m);
        c.fillRect(std::max(0, w / 4), h / 2 - std::max(1, a / 3), std::max(1, w - 1 - 2 * a - w / 4),
                   std::max(2, 2 * (a / 3)), m);
    } else if (down) {
        c.fillTriangle(w / 2, h - 1, w / 2 - a, h - 1 - 2 * a, w / 2 + a, h - 1 - 2 * a, m);
    } else {
        c.fillTriangle(w / 2, 0, w / 2 - a, 2 * a, w / 2 + a, 2 * a, m);
    }
}

void footLine(Canvas& c, int w, int h) { c.fillRect(0, h - 2, w, 2, RGBA{40, 30, 20, 220}); }

// Progress through the sheet, with frames counted from 1: the first gives 0, the last gives 1, and
// frame 3 of 5 gives 0.5. A one-frame sheet gives 0, which avoids a division by zero and means
// that its bar or pie is drawn empty.
double phaseOf(const Sheet& s, int pos) { return s.frames > 1 ? (pos - 1.0) / (s.frames - 1.0) : 0.0; }

// An absent entry and one that isn't a string both come back empty, which callers take as not set.
// A number written without quotes is therefore ignored.
std::string artString(const Sheet& s, const char* key) {
    auto it = s.art.find(key);
    return it != s.art.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// ---- families --------------------------------------------------------------

// Which looks of the skin table show this frame.
std::set<int> statesOf(const Sheet& s, int pos) {
    // The set is ordered and holds at least one look on return; paintButton relies on both when it
    // takes the first element as the primary look.
    std::set<int> out;
    if (!s.skin) {
        out.insert(0);
        return out;
    }
    for (int k = 0; k < 6; ++k) {
        // Both ends of the range count. Looks may overlap, so the search goes on after a match and
        // one frame can collect several.
        const auto& r = (*s.skin)[k];
        if (pos >= r.start && pos <= r.last()) out.insert(k);
    }
    if (out.empty()) out.insert(0);  // frames no look shows stay at rest
    return out;
}

// The body starts level with the ring's centre and is drawn after it, hiding the ring's lower half
// so that the rest reads as a shackle. size is the width, and the mark is taller than that: with
// size 40, bh is 30, the ring is centred at y + 15 and the body runs from there to y + 45.
void lockMark(Canvas& c, int x, int y, int size) {
    const int bw = size, bh = size * 3 / 4;
    const RGBA gold{250, 210, 60, 255};
    c.strokeCircle(x + bw / 2, y + bh / 2, std::max(2, bw / 3), std::max(1, bw / 8), gold);
    c.fillRect(x, y + bh / 2, bw, bh, gold);
    c.fillRect(x + bw / 2 - std::max(1, bw / 10), y + bh / 2 + bh / 4, std::max(2, bw / 5), bh / 2, kBlack);
}

// Works in layers: a darker plate over the whole box, a face inset by b, the marks of the current
// look, then the text. The look changes base before either plate is drawn, so rim and face change
// tone together.
void paintButton(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const auto st = statesOf(s, pos);
    // A frame that also serves at rest is drawn plain whatever other looks share it; at larger
    // sizes the letters still name those looks.
    const bool normal = st.count(0) > 0;
    RGBA base = sheetColour(s);
    if (!normal && (st.count(1) || st.count(2)))
        base = mul(base, 0.55);  // pressed
    else if (!normal && st.count(3))
        base = grey(base);  // disabled
    const int r = std::min(w, h) / 6;
    roundRect(c, 0, 0, w, h, r, mul(base, 0.6));
    const int b = std::max(1, std::min(w, h) / 25);
    roundRect(c, b, b, w - 2 * b, h - 2 * b, r, base);
    // A frame shared by several looks is drawn as the first of them, so a
    // two-frame button's second frame reads as pressed, not as locked.
    const int primary = *st.begin();
    if (!normal && primary == 4) {  // active: ringed
        const int t = std::max(2, std::min(w, h) / 14);
        c.strokeRect(0, 0, w, h, t, RGBA{255, 235, 60, 255});
    }
    // Look 5 gets its lock only when no look below 3 shows the same frame. A frame shared by looks
    // 3 and 5 is thus grey with a lock on it.
    if (!normal && st.count(5) && primary >= 3) lockMark(c, w - std::max(8, std::min(w, h) / 3) - b * 2, h / 2,
                                        std::max(6, std::min(w, h) / 3));
    // Frames of a loop at rest sweep a marker along the bottom edge.
    if (normal && s.skin && (*s.skin)[0].length > 1) {
        const auto& loop = (*s.skin)[0];
        // Over the loop's own frames t runs from 0 to 1 and is spread over the width left after
        // both borders and the marker. For a 100 x 50 button b is 2 and mw is 8, so the third
        // frame of a five-frame loop puts the marker at 2 + 44 = 46.
        const double t = loop.length > 1 ? (pos - loop.start) / (loop.length - 1.0) : 0;
        const int mw = std::max(3, w / 12);
        c.fillRect(b + static_cast<int>((w - 2 * b - mw) * t), h - 2 * b - std::max(2, h / 14), mw,
                   std::max(2, h / 14), RGBA{255, 255, 255, 200});
    }
    std::string states;
    // Indexed by the look numbers that statesOf returns, so the order here must match the skin
    // table. A frame shared by looks 1 and 5 reads "PL".
    static const char* letters[6] = {"N", "P", "R", "D", "A", "L"};
    for (int k : st) states += letters[k];
    // Three lines of text need both sides to reach 40; a smaller button keeps just its number.
    if (h >= 40 && w >= 40) {
        c.text(shortName(s.name), w / 2, h / 5 + 2, fontSizeFor(w, h, 0.16), kWhite, "DigitalStrip", w - 8);
        frameNumber(c, pos, w / 2, h / 2 + 1, fontSizeFor(w, h, 0.3), w - 8);
        c.text(states, w / 2, h - h / 5 - 2, fontSizeFor(w, h, 0.14), RGBA{255, 255, 255, 220}, "DigitalStrip",
               w - 8);
    } else {
        numberCentred(c, pos, w, h, 0.5);
    }
}

// Builds an effect from a faint full ellipse, a core that grows with the phase, turning spokes and
// a bright rim. The faint ellipse and the rim fill the whole box on each frame, so the picture's
// outline stays put while the inside moves.
void paintBurst(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    const double t = phaseOf(s, pos);
    fillEllipse(c, 0, 0, w, h, alpha(col, 70));
    const int m = std::min(w, h);
    const int R = std::max(1, m / 2 - 1);
    const int cx = w / 2, cy = h / 2;
    // The core grows from a quarter of R on the first frame to about 0.7 of it on the last.
    const int core = std::max(1, static_cast<int>(R * (0.25 + 0.45 * t)));
    c.fillCircle(cx, cy, core, alpha(col, 210));
    if (m >= 12) {
        // The eight spokes look alike and stand about 0.785 radians apart, so a step of 0.45 lands
        // them between their former places and the turning shows from one frame to the next.
        const double turn = pos * 0.45;
        for (int k = 0; k < 8; ++k) {
            const double a = turn + k * kPi / 4;
            // Cosine and sine are scaled by half the width and half the height separately, so the
            // spokes follow the ellipse when the box isn't square.
            c.line(cx, cy, cx + static_cast<int>(std::cos(a) * (w / 2 - 1)), cy + static_cast<int>(std::sin(a) * (h / 2 - 1)),
                   std::max(1, m / 30), alpha(mul(col, 1.3), 200));
        }
    }
    strokeEllipse(c, 0, 0, w, h, std::max(1, m / 24), alpha(mul(col, 1.25), 230));
}

// A zigzag from the bottom centre to the top centre with a bend every 12 pixels. For h = 40 the
// bends lie at y = 27, 15 and 3, and the line after the loop closes the gap to the top. With h of
// 13 or less the loop doesn't run and the bolt is one straight line.
void paintBolt(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    const int amp = std::max(1, w / 3);
    int px = w / 2, py = h - 1;
    int k = 0;
    for (int y = h - 1 - 12; y > 0; y -= 12, ++k) {
        // Adding pos swaps the sides from one frame to the next, so consecutive frames mirror each
        // other and the bolt seems to flicker.
        const int nx = w / 2 + ((k + pos) % 2 ? amp : -amp);
        c.line(px, py, nx, y, std::max(1, w / 5), col);
        px = nx;
        py = y;
    }
    c.line(px, py, w / 2, 0, std::max(1, w / 5), col);
    c.fillRect(w / 2 - 1, 0, 2, h, alpha(kWhite, 120));
}

void paintProjectile(Canvas& c, const Sheet& s, int pos, int w, int h, bool down) {
    const RGBA col = sheetColour(s);
    const std::string n = s.name;
    // Sheets are picked by case-sensitive parts of their names, spelt exactly as here, and get a
    // round body instead of a shaft and head. A renamed sheet silently falls back to the arrow
    // shape.
    if (n.find("Stone") != std::string::npos || n.find("Botle") != std::string::npos ||
        n.find("Axe") != std::string::npos) {
        fillEllipse(c, 0, 0, w, h, mul(col, n.find("Botle") != std::string::npos ? 0.7 : 0.85));
        if (n.find("Axe") != std::string::npos) {
            // The handle runs from the centre to the rim and turns 0.6 radians a frame, which
            // makes the axe spin.
            const double a = pos * 0.6;
            c.line(w / 2, h / 2, w / 2 + static_cast<int>(std::cos(a) * w / 2), h / 2 + static_cast<int>(std::sin(a) * h / 2),
                   std::max(1, w / 8), RGBA{90, 60, 30, 255});
        }
        orientationMark(c, w, h, false, false);
        numberCentred(c, pos, w, h, 0.35);
        return;
    }
    const int shaft = std::max(1, w / 3);
    // The head takes at most a third of the length and is no longer than the box is wide. A 12 x
    // 60 box gets a head of 12 and a shaft 4 wide.
    const int head = std::max(2, std::min(w, h / 3));
    if (down) {
        c.fillRect(w / 2 - shaft / 2, 0, std::max(1, shaft), h - head, col);
        c.fillTriangle(0, h - head, w - 1, h - head, w / 2, h - 1, mul(col, 0.8));
    } else {
        c.fillRect(w / 2 - shaft / 2, head, std::max(1, shaft), h - head, col);
        c.fillTriangle(0, head, w - 1, head, w / 2, 0, mul(col, 0.8));
        if (h > 20) c.fillRect(0, h - std::max(2, h / 8), w, std::max(2, h / 8), RGBA{200, 60, 60, 255});  // fletching
    }
    // The glow sits where head and shaft meet, and its radius shrinks by 0, 1 or 2 pixels in a
    // three-frame cycle: at w = 12, frames 1, 2 and 3 give 5, 4 and 6.
    if (n.find("Fire") != std::string::npos)
        c.fillCircle(w / 2, down ? h - head : head, std::max(1, w / 2 - (pos % 3)), RGBA{255, 140, 30, 200});
}

void paintUnit(Canvas& c, const Sheet& s, int pos, int w, int h) {
    RGBA col = sheetColour(s);
    // The default covers just a missing entry; value() throws when "boss" is there but isn't a
    // boolean.
    const bool boss = s.art.value("boss", false);
    if (boss) {
        col = RGBA{150, 30, 160, 255};
        c.fillRect(0, 0, w, h, RGBA{90, 0, 0, 90});
        c.strokeRect(0, 0, w, h, std::max(2, w / 25), RGBA{255, 40, 40, 255});
    }
    const int head = std::max(2, std::min(w, h) / 7);
    // One value drives the whole walk. The feet take it with opposite signs and the hands do so
    // the other way round, so the hands spread while the feet close. It swings by up to a tenth of
    // the width.
    const int sway = static_cast<int>(std::sin(pos * 0.7) * w / 10);
    c.fillCircle(w / 2 + sway / 2, head + 1, head, col);
    if (boss)  // a crown over the head
        c.fillTriangle(w / 2 - head, 2, w / 2 + head, 2, w / 2, head + 2, RGBA{255, 215, 0, 255});
    c.line(w / 2 + sway / 2, 2 * head, w / 2, h * 2 / 3, std::max(2, w / 10), col);
    c.line(w / 2, h * 2 / 3, w / 4 + sway, h - 3, std::max(2, w / 12), col);
    c.line(w / 2, h * 2 / 3, w * 3 / 4 - sway, h - 3, std::max(2, w / 12), col);
    c.line(w / 2, h / 2 - h / 8, w / 6 - sway, h / 2, std::max(2, w / 14), col);
    c.line(w / 2, h / 2 - h / 8, w * 5 / 6 + sway, h / 2 - h / 5, std::max(2, w / 14), col);
    footLine(c, w, h);
    // Facing: the picture faces right; the arrow says so when mirrored.
    c.fillTriangle(w - 3, h / 2, w - 3 - std::max(3, w / 10), h / 2 - std::max(3, w / 14), w - 3 - std::max(3, w / 10),
                   h / 2 + std::max(3, w / 14), RGBA{255, 255, 255, 230});
    std::string word = artString(s, "label");
    // Outside the listed moves the number shown is the frame's place in the sheet; inside one it
    // is the place within the move, counted from 1.
    int inAnim = pos;
    bool hit = false;
    // An entry is [first frame, length]. With [5, 4] a move covers frames 5 to 8, and frame 7
    // shows 3. The search doesn't stop at a match, so where moves overlap the last one listed
    // gives the word and the number. That word also replaces the sheet's label.
    if (auto a = s.art.find("anims"); a != s.art.end() && a->is_array())
        for (size_t k = 0; k < a->size(); ++k) {
            const auto& r = (*a)[k];
            if (r.is_array() && r.size() == 2 && pos >= r[0].get<int>() && pos < r[0].get<int>() + r[1].get<int>()) {
                word = "move" + std::to_string(k + 1);
                inAnim = pos - r[0].get<int>() + 1;
                // hits runs parallel to anims: its entry k is the frame within move k, counted
                // from 1, that gets the red frame. A list that is too short, or an entry that
                // isn't a whole number, marks nothing.
                if (auto hits = s.art.find("hits"); hits != s.art.end() && hits->is_array() && k < hits->size())
                    hit = (*hits)[k].is_number_integer() && (*hits)[k].get<int>() == inAnim;
            }
        }
    // Comes after the figure, so that limbs reaching the edge don't cover the warning.
    if (hit) c.strokeRect(1, 1, w - 2, h - 2, std::max(3, w / 16), RGBA{255, 30, 30, 255});
    const std::string unitNo = artString(s, "unit");
    // The dark strip under the text keeps it readable over the figure and the boss colours; below
    // 40 pixels of width both are dropped.
    if (!unitNo.empty() && w >= 40) {
        const int size = fontSizeFor(w, h, 0.16);
        c.fillRect(2, 2, w - 4, size + 2, RGBA{0, 0, 0, 150});
        c.text("#" + unitNo, w / 2, 3 + size / 2, size, boss ? RGBA{255, 215, 0, 255} : kWhite, "DigitalStrip", w - 6);
    }
    frameNumber(c, inAnim, w / 2, h / 3 + h / 12, fontSizeFor(w, h, 0.22), w - 4);
    if (!word.empty() && w >= 40) {
        const int size = fontSizeFor(w, h, 0.16);
        c.fillRect(2, h - 6 - size, w - 4, size + 2, RGBA{0, 0, 0, 150});
        c.text(hit ? word + " HIT" : word, w / 2, h - 5 - size / 2, size, hit ? RGBA{255, 80, 80, 255} : kWhite,
               "DigitalStrip", w - 6);
    }
}

void paintScenery(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    // The sheet's own colour goes into a tree's crown only. Other scenery is the same grey slab
    // with a cross on it, so two such sheets differ just by size and number.
    if (s.name.find("Tree") != std::string::npos) {
        const int trunkW = std::max(2, w / 8), trunkH = std::max(2, h / 4);
        c.fillRect(w / 2 - trunkW / 2, h - trunkH, trunkW, trunkH, RGBA{110, 70, 35, 255});
        c.fillTriangle(w / 2, 0, 0, h - trunkH, w - 1, h - trunkH, col);
    } else {
        roundRect(c, 0, 0, w, h, std::min(w, h) / 3, RGBA{140, 140, 150, 255});
        c.fillRect(w / 4, h / 3, w / 2, std::max(2, h / 16), RGBA{90, 90, 100, 255});
        c.fillRect(w / 2 - std::max(1, w / 32), h / 5, std::max(2, w / 16), h / 3, RGBA{90, 90, 100, 255});
    }
    footLine(c, w, h);
    numberCentred(c, pos, w, h, 0.3);
}

void paintTrap(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    roundRect(c, 0, 0, w, h, std::min(w, h) / 5, col);
    const int t = std::max(1, std::min(w, h) / 16);
    c.line(0, 0, w - 1, h - 1, t, alpha(mul(col, 0.6), 255));
    c.line(w - 1, 0, 0, h - 1, t, alpha(mul(col, 0.6), 255));
    // The line marks the ground for sheets whose default box artBox hangs from the foot line.
    if (s.hasFlag("foot")) footLine(c, w, h);
    numberCentred(c, pos, w, h, 0.35);
}

void paintPanel(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    const int r = std::min(w, h) / 6;
    // Both plates are slightly translucent, so the darker one shows faintly through the face laid
    // over it.
    roundRect(c, 0, 0, w, h, r, alpha(mul(col, 0.55), 235));
    const int b = std::max(1, std::min(w, h) / 20);
    roundRect(c, b, b, w - 2 * b, h - 2 * b, r, alpha(col, 235));
    // The limit is higher for the width than for the height because the name is written across;
    // smaller panels keep at most their number.
    if (h >= 36 && w >= 50) {
        c.text(shortName(s.name), w / 2, h / 4 + 1, fontSizeFor(w, h, 0.17), kWhite, "DigitalStrip", w - 8);
        frameNumber(c, pos, w / 2, h * 3 / 5, fontSizeFor(w, h, 0.3), w - 8);
    } else {
        numberCentred(c, pos, w, h);
    }
}

void paintIcon(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    // Round when the sides differ by no more than a fifth of the longer one. 50 x 42 differs by 8,
    // within 10, and gets a disc; 50 x 38 differs by 12 and gets a rounded rectangle.
    if (std::abs(w - h) <= std::max(w, h) / 5) {
        fillEllipse(c, 0, 0, w, h, mul(col, 0.6));
        const int b = std::max(1, std::min(w, h) / 14);
        fillEllipse(c, b, b, w - 2 * b, h - 2 * b, col);
    } else {
        roundRect(c, 0, 0, w, h, std::min(w, h) / 4, col);
    }
    if (s.hasFlag("foot")) footLine(c, w, h);
    numberCentred(c, pos, w, h, 0.5);
}

void paintCursor(Canvas& c, const Sheet& s, int pos, int w, int h) {
    if (s.hasFlag("tip")) {
        // The tip is the box's top-left corner, which lies on the cell's centre.
        const int press = std::min(pos, 8 - pos) - 1;  // frames 1..4 press in, 5..7 come back
        // The picture shrinks towards its top-left corner, so the tip holds still while the cursor
        // presses. press runs 0, 1, 2, 3, 2, 1, 0 over frames 1 to 7, making frame 4 six pixels
        // smaller each way until the floor of 3 is met.
        const int sx = std::max(3, w - press * 2), sy = std::max(3, h - press * 2);
        c.fillTriangle(0, 0, sx - 1, sy * 2 / 3, sx / 3, sy - 1, kBlack);
        // Smaller than the black triangle and drawn over it, which leaves a dark outline on any
        // background.
        c.fillTriangle(2, 3, sx - 5, sy * 2 / 3 - 1, sx / 3, sy - 5, kWhite);
        c.text(std::to_string(pos), sx / 2, sy / 2, std::max(7, std::min(w, h) / 3), RGBA{200, 40, 40, 255},
               "DigitalStrip", sx - 4);
        return;
    }
    const RGBA col{255, 150, 40, 230};
    fillEllipse(c, 0, 0, w, h, col);
    fillEllipse(c, w / 4, h / 4, w / 2, h / 2, RGBA{255, 230, 120, 240});
    numberCentred(c, pos, w, h, 0.45);
}

void paintText(Canvas& c, const Sheet& s, int pos, int w, int h) {
    std::string word = artString(s, "label");
    if (word.empty()) word = shortName(s.name);
    const double t = phaseOf(s, pos);
    // The word swells during the first third of the sheet and then holds. The sine slows the
    // growth towards its end: at h = 50 the size goes from 22 to about 40.
    const int size = std::max(7, static_cast<int>(h * (0.45 + 0.35 * std::sin(std::min(1.0, t * 3) * kPi / 2))));
    const int cx = w / 2, cy = h / 2;
    // Eight black copies, two pixels off in each direction, form the outline. They have to come
    // before the coloured word, which covers their middle.
    for (int dx = -2; dx <= 2; dx += 2)
        for (int dy = -2; dy <= 2; dy += 2)
            if (dx || dy) c.text(word, cx + dx, cy + dy, size, kBlack, "Baldur", w - 6);
    c.text(word, cx, cy, size, sheetColour(s), "Baldur", w - 6);
    c.text(std::to_string(pos), w - 8, 7, 9, kWhite, "DigitalStrip");
}

// ---- styles ------------------------------------------------------------------

void paintBar(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const double t = phaseOf(s, pos);
    c.fillRect(0, 0, w, h, RGBA{30, 30, 30, 230});
    // A box of 6 pixels or less on either side gets no border, which would eat too much of the
    // fill.
    const int b = (w > 6 && h > 6) ? 1 : 0;
    // The first frame is empty and the last is full. In a box 102 wide with a border of 1, frame 2
    // of 5 fills 25 of the 100 inner pixels.
    c.fillRect(b, b, static_cast<int>(std::lround((w - 2 * b) * t)), h - 2 * b, sheetColour(s));
    if (h >= 12) frameNumber(c, pos, w / 2, h / 2, std::max(7, h * 2 / 3), w - 4);
}

void paintPie(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const double t = phaseOf(s, pos);
    const int cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 1;
    c.fillCircle(cx, cy, r, RGBA{30, 30, 30, 220});
    // The number of slices follows the angle, 48 for a full turn and 24 for half, so a slice spans
    // at most 7.5 degrees and the rim looks round. The floor of 1 keeps the divisions below valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(t * 48)));
    const RGBA col = sheetColour(s);
    // The t > 0 test leaves the first frame empty. Angles start at -pi / 2, the top, and grow
    // clockwise because y points down. The colour is opaque, so edges shared by neighbouring
    // slices don't show.
    for (int k = 0; k < steps && t > 0; ++k) {
        const double a0 = -kPi / 2 + 2 * kPi * t * k / steps, a1 = -kPi / 2 + 2 * kPi * t * (k + 1) / steps;
        c.fillTriangle(cx, cy, cx + static_cast<int>(std::lround(std::cos(a0) * r)),
                       cy + static_cast<int>(std::lround(std::sin(a0) * r)),
                       cx + static_cast<int>(std::lround(std::cos(a1) * r)),
                       cy + static_cast<int>(std::lround(std::sin(a1) * r)), col);
    }
    c.strokeCircle(cx, cy, r, std::max(1, r / 10), kWhite);
    numberCentred(c, pos, w, h, 0.4);
}

void paintPointer(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const std::string dir = artString(s, "dir");
    const RGBA col{255, 250, 225, 245}, edge{120, 90, 30, 255};
    // The body gives up part of the box on the side the arrow points to: 3 tenths of the height
    // for up and down, a quarter of the width for left. With "down" and h = 100 the body is 70
    // high and the arrow runs from 68 to 99. Any other value keeps the full box and draws no
    // arrow.
    int bx = 0, by = 0, bw = w, bh = h;
    if (dir == "down") {
        bh = h * 7 / 10;
    } else if (dir == "up") {
        by = h * 3 / 10;
        bh = h - by;
    } else if (dir == "left") {
        bx = w / 4;
        bw = w - bx;
    }
    roundRect(c, bx, by, bw, bh, std::min(bw, bh) / 4, edge);
    roundRect(c, bx + 2, by + 2, bw - 4, bh - 4, std::min(bw, bh) / 4, col);
    const int a = std::max(4, std::min(bw, bh) / 4);
    // The arrow's base reaches two pixels back into the border of the same colour, so no gap shows
    // between the two.
    if (dir == "down") c.fillTriangle(w / 2 - a, bh - 2, w / 2 + a, bh - 2, w / 2, h - 1, edge);
    if (dir == "up") c.fillTriangle(w / 2 - a, by + 2, w / 2 + a, by + 2, w / 2, 0, edge);
    if (dir == "left") c.fillTriangle(bx + 2, h / 2 - a, bx + 2, h / 2 + a, 0, h / 2, edge);
    c.text(shortName(s.name), bx + bw / 2, by + bh / 3, fontSizeFor(bw, bh, 0.22), edge, "DigitalStrip", bw - 8);
    c.text(std::to_string(pos), bx + bw / 2, by + bh * 3 / 4, fontSizeFor(bw, bh, 0.22), edge, "DigitalStrip", bw - 8);
}

void paintBubble(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col{250, 250, 245, 240}, edge{60, 60, 60, 255};
    // The body takes the top four fifths and the tail uses the rest: with h = 50 the body ends at
    // 40 and the tail runs from 38 to 49. The sheet's colour plays no part, so bubbles differ by
    // size and number.
    const int bh = std::max(2, h * 4 / 5);
    roundRect(c, 0, 0, w, bh, std::min(w, bh) / 3, edge);
    roundRect(c, 2, 2, w - 4, bh - 4, std::min(w, bh) / 3, col);
    c.fillTriangle(w / 3, bh - 2, w / 3 + w / 8, bh - 2, w / 4, h - 1, edge);
    if (w >= 12 && bh >= 12) c.text(std::to_string(pos), w / 2, bh / 2, fontSizeFor(w, bh, 0.4), edge, "DigitalStrip", w - 6);
    (void)s;
}

void paintMarks(Canvas& c, const Sheet& s, int pos, int w, int h) {
    // Frame 1 shows no marks and the last frame fills the slots. With 4 frames and w = 60 there
    // are 3 slots of 20, and frame 3 shows marks centred at 10 and 30. The floor of 1 on slots
    // guards the division for a one-frame sheet.
    const int marks = pos - 1;
    const int slots = std::max(1, s.frames - 1);
    const int step = w / slots;
    for (int k = 0; k < marks; ++k) {
        const int cx = step * k + step / 2;
        c.fillCircle(cx, h / 2, std::max(2, std::min(step, h) / 2 - 1), sheetColour(s));
        c.strokeCircle(cx, h / 2, std::max(2, std::min(step, h) / 2 - 1), 1, kBlack);
    }
}

void paintDots(Canvas& c, const Sheet& s, int pos, int w, int h) {
    const RGBA col = sheetColour(s);
    // Counts up from the bottom in steps of the width, but at least 4, so that the loop moves on
    // even for a very narrow box. For 12 x 48 the centres lie at 41, 29, 17 and 5 with radius 4,
    // which leaves gaps between the dots. The frame number changes nothing.
    for (int y = h - 1 - w / 2; y >= 0; y -= std::max(4, w)) c.fillCircle(w / 2, y, std::max(1, w / 3), col);
    (void)pos;
}

}  // namespace

double defaultScale(const Sheet& s) {
    // artBox applies the scale to default boxes only, so a sheet with boxes of its own, or an
    // untrimmed one, has nothing to shrink.
    if (s.art.contains("box") || s.art.contains("boxes") || s.untrimmed || s.frames <= 0) return 1.0;
    // Frames that share a picture are counted once, and blank ones not at all. blank and picture
    // are indexed from 0 while frames count from 1; the picture values are themselves used as
    // frame positions in artBox.
    std::set<int> pics;
    for (int p = 1; p <= s.frames; ++p)
        if (!s.blank[p - 1]) pics.insert(s.picture[p - 1]);
    double area = 0;
    for (int p : pics) {
        Box b = artBox(s, p, 1.0);
        // The two extra pixels each way match the gap that pack counts for an item.
        area += 1.0 * (b.w + 2) * (b.h + 2);
    }
    // Area grows with the square of the scale, hence the root: 6 million pixels give sqrt(0.25) =
    // 0.5. The result is approximate, since the gaps don't shrink and sides are rounded and held
    // to at least 1.
    return area > kAreaBudget ? std::sqrt(kAreaBudget / area) : 1.0;
}

// Takes the first source that applies: the whole cell for an untrimmed sheet, a matching entry of
// "boxes", the single "box", then a default from family and flags. The cell must be at least 1 x
// 1, or the clamps would get a lower bound above the upper one.
Box artBox(const Sheet& s, int pos, double scale) {
    const int cw = s.cellW, ch = s.cellH;
    auto clampBox = [&](Box b) {
        // The corner has to be settled before the size, whose limits depend on it. In a cell 120
        // wide, x = 100 with w = 50 is cut to w = 20. At least one pixel remains, even for a box
        // given wholly outside the cell.
        b.x = std::clamp(b.x, 0, cw - 1);
        b.y = std::clamp(b.y, 0, ch - 1);
        b.w = std::clamp(b.w, 1, cw - b.x);
        b.h = std::clamp(b.h, 1, ch - b.y);
        return b;
    };
    auto fromJson = [](const nlohmann::json& v, Box& b) {
        if (!v.is_array() || v.size() != 4) return false;
        for (const auto& x : v)
            if (!x.is_number()) return false;
        // Fractions are cut off by get<int>. On failure b isn't touched, so the caller's value
        // stands.
        b = {v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
        return true;
    };
    if (s.untrimmed) return {0, 0, cw, ch};
    if (auto it = s.art.find("boxes"); it != s.art.end() && it->is_array()) {
        // The first usable entry whose range holds the frame wins, so order matters where ranges
        // overlap. Malformed entries are skipped, and a frame that no entry covers goes on to
        // "box" and the defaults.
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            auto at = e.find("at");
            if (at == e.end() || !at->is_array() || at->size() != 2) continue;
            const int a = (*at)[0].get<int>(), b = (*at)[1].get<int>();
            if (pos < a || pos > b) continue;
            Box from, to;
            if (!fromJson(e.value("from", nlohmann::json()), from)) continue;
            // Without a usable "to" the box stands still over the range.
            if (!e.contains("to") || !fromJson(e["to"], to)) to = from;
            // Both ends of the range count. With "at" [3, 7] and x going from 10 to 30, frame 4
            // gives t = 0.25 and x = 15. A range of one frame uses "from" and avoids dividing by
            // zero.
            const double t = b > a ? (pos - a) / double(b - a) : 0.0;
            auto lerp = [&](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
            return clampBox({lerp(from.x, to.x), lerp(from.y, to.y), lerp(from.w, to.w), lerp(from.h, to.h)});
        }
    }
    if (Box b; s.art.contains("box") && fromJson(s.art["box"], b)) return clampBox(b);
    // Defaults by family and flags.
    const double cx = cw / 2.0, cy = ch / 2.0;
    // The first matching branch below sets the size, so button and text outrank the flags, and the
    // rotated flags outrank foot. Whatever matches none keeps 60 percent of the cell.
    double w = cw * 0.6, h = ch * 0.6;
    bool foot = s.hasFlag("foot");
    if (s.family == "button") {
        const int in = std::max(2, std::min(cw, ch) / 16);
        w = cw - 2.0 * in;
        h = ch - 2.0 * in;
    } else if (s.family == "text") {
        w = cw * 0.94;
        h = ch * 0.8;
    } else if (s.hasFlag("rotated") || s.hasFlag("boltUp")) {
        w = cw * 0.3;
        h = ch * 0.7;
    } else if (s.hasFlag("rotatedX")) {
        w = cw * 0.7;
        h = ch * 0.3;
    } else if (foot && s.family == "unit") {
        // A unit's feet are its position, the cell's centre; the battle puts
        // its health bar and tap box by the cell, not by this box. So the
        // figure may take the cell's whole upper half and most of its width.
        w = cw * 0.9;
        // Reaches from the cell's top edge to just under its centre at scale 1. In a cell 200 high
        // that is 100 + 4 = 104, and the foot rule for b.y then gives 0.
        h = cy + std::max(2.0, ch / 50.0);
    } else if (foot) {
        w = cw * 0.5;
        h = ch * 0.45;
    }
    // Shrinks the box about the cell's centre, or towards the foot line when foot is set, so the
    // anchor point stays where it was.
    w = std::max(1.0, w * scale);
    h = std::max(1.0, h * scale);
    Box b;
    b.w = static_cast<int>(std::lround(w));
    b.h = static_cast<int>(std::lround(h));
    b.x = static_cast<int>(std::lround(cx - w / 2));
    // The foot flag decides this in each of the branches above, even where it didn't choose the
    // size. The bottom edge lies below the centre by a fiftieth of the cell's height, but at least
    // 2 pixels.
    b.y = foot ? static_cast<int>(std::lround(cy + std::max(2.0, ch / 50.0) - h)) : static_cast<int>(std::lround(cy - h / 2));
    return clampBox(b);
}

void paintFrame(Canvas& c, const Sheet& s, int pos, const Box& box) {
    const int w = box.w, h = box.h;
    // The shapes below need some room; a flat fill keeps so small a picture visible.
    if (w < 2 || h < 2) {
        c.fillRect(0, 0, w, h, sheetColour(s));
        return;
    }
    // Value art comes before style and family: a true result ends the frame here.
    if (paintValueFrame(c, s, pos, w, h)) return;
    // A style overrides the family's look. One that matches none of the names below is ignored,
    // and the family decides.
    const std::string style = artString(s, "style");
    if (style == "bar") return paintBar(c, s, pos, w, h);
    if (style == "pie") return paintPie(c, s, pos, w, h);
    if (style == "solid") {
        c.fillRect(0, 0, w, h, sheetColour(s));
        return;
    }
    if (style == "cover") {
        c.fillRect(0, 0, w, h, RGBA{15, 15, 25, 175});
        if (w >= 12 && h >= 12) numberCentred(c, pos, w, h, 0.3);
        return;
    }
    if (style == "pointer") return paintPointer(c, s, pos, w, h);
    if (style == "bubble") return paintBubble(c, s, pos, w, h);
    if (style == "marks") return paintMarks(c, s, pos, w, h);
    if (style == "dots") return paintDots(c, s, pos, w, h);
    if (style == "ring") {
        const int t = std::max(2, std::min(w, h) / 12);
        strokeEllipse(c, 0, 0, w, h, t, sheetColour(s));
        // The number sits just under the ring's top instead of at the centre, which stays open.
        if (std::min(w, h) >= 40) frameNumber(c, pos, w / 2, t * 2 + 6, std::max(8, std::min(w, h) / 8), w / 3);
        return;
    }
    if (style == "disc") {
        fillEllipse(c, 0, 0, w, h, sheetColour(s));
        strokeEllipse(c, 0, 0, w, h, std::max(1, std::min(w, h) / 20), mul(sheetColour(s), 0.6));
        numberCentred(c, pos, w, h, 0.45);
        return;
    }
    if (style == "ellipse") {
        fillEllipse(c, 0, 0, w, h, alpha(sheetColour(s), 190));
        strokeEllipse(c, 0, 0, w, h, std::max(1, std::min(w, h) / 16), alpha(mul(sheetColour(s), 1.3), 230));
        numberCentred(c, pos, w, h, 0.45);
        return;
    }
    const std::string& f = s.family;
    // Tested before the family, so the flag turns any sheet without a known style into a bolt, and
    // the return skips the direction arrow at the end.
    if (s.hasFlag("boltUp")) {
        paintBolt(c, s, pos, w, h);
        return;
    }
    if (f == "button") paintButton(c, s, pos, w, h);
    else if (f == "projectile") paintProjectile(c, s, pos, w, h, artString(s, "dir") == "down");
    else if (f == "unit") paintUnit(c, s, pos, w, h);
    else if (f == "scenery") paintScenery(c, s, pos, w, h);
    else if (f == "trap") paintTrap(c, s, pos, w, h);
    else if (f == "menu") paintPanel(c, s, pos, w, h);
    else if (f == "icon") paintIcon(c, s, pos, w, h);
    else if (f == "cursor") paintCursor(c, s, pos, w, h);
    else if (f == "text") paintText(c, s, pos, w, h);
    else if (f == "bar") paintBar(c, s, pos, w, h);
    else if (f == "blood") {
        fillEllipse(c, 0, 0, w, h, alpha(sheetColour(s), 220));
        fillEllipse(c, w / 5, h / 5, w * 3 / 5, h * 3 / 5, alpha(mul(sheetColour(s), 0.7), 230));
        numberCentred(c, pos, w, h, 0.4);
    } else {
        // The fallback for effect families, and for any family name not listed above.
        paintBurst(c, s, pos, w, h);
        if (s.hasFlag("foot")) footLine(c, w, h);
        numberCentred(c, pos, w, h, 0.4);
    }
    // Projectiles are left out because their own shapes already show the direction of flight.
    if (f != "projectile" && (s.hasFlag("rotated") || s.hasFlag("rotatedX")))
        orientationMark(c, w, h, s.hasFlag("rotatedX"), artString(s, "dir") == "down");
}

// ---- plain images --------------------------------------------------------------

namespace {

// The centre line of a level's road at column x: one or two winding roads
// per level, the same on the level's back and on its touch mask.
struct Road {
    double base, amp, length, phase;
    // Gives the y of the centre line at column x: the sine swings by amp around base and repeats
    // every length pixels.
    double at(double x) const { return base + amp * std::sin(2 * kPi * x / length + phase); }
};
std::vector<Road> roadsOf(int level) {
    std::vector<Road> r;
    // The remainders vary the road by level within fixed limits and give the same road for the
    // same number. Level 1 gets base 364, amp 147, length 673 and phase 0.7.
    r.push_back({384.0 + (level % 5) * 20 - 40, 110.0 + (level * 37) % 100, 620.0 + (level * 53) % 480, level * 0.7});
    // Levels divisible by 3 get a second road higher up; level 3 has it at base 255 with amp 93.
    if (level % 3 == 0) r.push_back({210.0 + (level % 4) * 15, 60.0 + (level * 11) % 50, 500.0 + (level * 29) % 300, level * 1.3});
    return r;
}
// Half the road's height in a pixel column, so a road is 116 pixels from edge to edge. The level
// picture and the touch mask share it; changing one use alone would make the touch area differ
// from the road seen.
constexpr int kRoadHalf = 58;

void drawRoads(Canvas& c, int level, RGBA col, int half) {
    for (const Road& r : roadsOf(level))
        for (int x = 0; x < c.width(); ++x) {
            const int y = static_cast<int>(std::lround(r.at(x)));
            // The thickness is measured straight up and down, so a road looks narrower where it
            // runs steeply.
            c.fillRect(x, y - half, 1, 2 * half, col);
        }
}

// Two tones in horizontal bands: a cheap stand-in for a painted sky or floor.
void bands(Canvas& c, RGBA top, RGBA bottom) {
    c.clear(top);
    const int h = c.height(), w = c.width();
    for (int k = 1; k < 8; ++k) {
        // Only thin lines carry the tones in between, one at each eighth of the height, and the
        // space between them keeps the top colour. At h = 800 they start at 100, 200 and so on to
        // 700, where the last fill then covers the seventh with the plain bottom colour.
        const double t = k / 8.0;
        const RGBA col{clampByte(top.r + (bottom.r - top.r) * t), clampByte(top.g + (bottom.g - top.g) * t),
                       clampByte(top.b + (bottom.b - top.b) * t), 255};
        c.fillRect(0, h * k / 8, w, 3, alpha(col, 255));
    }
    c.fillRect(0, h - h / 8, w, h / 8, bottom);
}

RGBA imageColour(const std::string& key) {
    const uint32_t h = fnv1a(key);
    // Channels stay within 60 to 179. White captions remain readable on that, and the brightening
    // by 1.2 in paintImage reaches at most 215, so nothing saturates.
    return {clampByte(60 + h % 120), clampByte(60 + (h >> 8) % 120), clampByte(60 + (h >> 16) % 120), 255};
}

void caption(Canvas& c, const std::string& text, int cx, int cy, int size, int maxW) {
    // An empty label draws nothing, so callers can pass it on unchecked.
    if (text.empty()) return;
    c.text(text, cx + 2, cy + 2, size, kShadow, "Baldur", maxW);
    c.text(text, cx, cy, size, kWhite, "Baldur", maxW);
}

}  // namespace

// Kinds are compared one after another, and an unknown kind ends at the framed picture at the
// bottom. Gates, radius, lock, arrowDown, icon and panel don't clear the canvas first, so around
// their shapes it keeps what it held before.
void paintImage(Canvas& c, const Image& img) {
    const int w = c.width(), h = c.height();
    const std::string& k = img.kind;
    const RGBA col = imageColour(img.path);
    if (k == "touchMask") {
        // Two plain colours, white on the road and black elsewhere, with no caption that could
        // disturb the mask.
        c.clear(kBlack);
        drawRoads(c, img.level, kWhite, kRoadHalf);
        return;
    }
    if (k == "level") {
        bands(c, RGBA{70, 120, 60, 255}, RGBA{40, 90, 40, 255});
        drawRoads(c, img.level, RGBA{170, 140, 90, 255}, kRoadHalf);
        // Eight pixels narrower on either side than the pass before, which stays visible as a
        // darker verge. The order can't be swapped.
        drawRoads(c, img.level, RGBA{190, 160, 110, 255}, kRoadHalf - 8);
        caption(c, img.label, w / 2, 40, 36, w - 40);
        return;
    }
    if (k == "logo") {
        c.clear(RGBA{18, 18, 26, 255});
        const int r = std::min(w, h) / 6;
        c.fillCircle(w / 2, h / 2 - r / 2, r, RGBA{235, 120, 40, 255});
        // Painted in the background colour to turn the disc into a ring; if the clear colour
        // changes, this one must follow.
        c.fillCircle(w / 2, h / 2 - r / 2, r * 3 / 4, RGBA{18, 18, 26, 255});
        c.line(w / 2 + r / 3, h / 2 - r / 6, w / 2 + r, h / 2 + r / 3, std::max(3, r / 5), RGBA{235, 120, 40, 255});
        c.text(img.label, w / 2, h / 2 + r, std::max(12, h / 9), RGBA{245, 240, 230, 255}, "Baldur", w - 40);
        c.text("studio", w / 2, h / 2 + r + h / 9, std::max(8, h / 28), RGBA{160, 160, 170, 255}, "DigitalStrip", w - 40);
        return;
    }
    if (k == "gateLower" || k == "gateUpper") {
        const bool lower = k == "gateLower";
        // Either gate fills its own half of a canvas of the same layout, so the two pictures can
        // be laid over each other and meet in the middle.
        const int y0 = lower ? h / 2 : 0;
        c.fillRect(0, y0, w, h / 2, RGBA{105, 95, 85, 255});
        const int bw = 96, bh = 40;
        // Odd rows are shifted by half a brick. Starting a whole brick to the left, at -96 or -48,
        // leaves no gap at the left edge.
        for (int row = 0; row * bh < h / 2; ++row)
            for (int x = (row % 2) * bw / 2 - bw; x < w; x += bw)
                c.strokeRect(x, y0 + row * bh, bw, bh, 3, RGBA{70, 62, 55, 255});
        // The dark beam lies along the middle of the canvas, at the top of the lower gate and the
        // bottom of the upper one, where the halves meet.
        c.fillRect(0, lower ? y0 : h / 2 - 10, w, 10, RGBA{60, 50, 40, 255});
        caption(c, img.label, w / 2, y0 + h / 4, 48, w - 40);
        return;
    }
    if (k == "background") {
        bands(c, mul(col, 1.2), mul(col, 0.5));
        c.strokeRect(0, 0, w, h, 6, RGBA{0, 0, 0, 120});
        caption(c, img.label, w / 2, h / 2, std::clamp(h / 10, 12, 72), w - 40);
        return;
    }
    if (k == "radius") {
        c.fillCircle(w / 2, h / 2, std::min(w, h) / 2 - 2, RGBA{120, 200, 255, 45});
        c.strokeCircle(w / 2, h / 2, std::min(w, h) / 2 - 2, 3, RGBA{150, 220, 255, 200});
        return;
    }
    if (k == "lock") {
        // These fractions centre the mark. On a 120 x 120 canvas the size is 80 and x is 20; the
        // mark is 90 high and runs from 15 to 105.
        lockMark(c, w / 6, h / 8, std::min(w, h) * 2 / 3);
        return;
    }
    if (k == "arrowDown") {
        c.fillRect(w / 2 - w / 8, 0, w / 4, h * 2 / 3, RGBA{250, 230, 120, 230});
        // The head starts on the row where the shaft ends, so the translucent colour isn't doubled
        // along the joint.
        c.fillTriangle(0, h * 2 / 3, w - 1, h * 2 / 3, w / 2, h - 1, RGBA{250, 230, 120, 230});
        return;
    }
    if (k == "icon") {
        fillEllipse(c, 0, 0, w, h, mul(col, 0.6));
        fillEllipse(c, 2, 2, w - 4, h - 4, col);
        if (!img.label.empty()) c.text(img.label, w / 2, h / 2, std::max(8, std::min(w, h) / 2), kWhite, "Baldur", w - 4);
        return;
    }
    if (k == "panel") {
        const int r = std::min(w, h) / 8;
        roundRect(c, 0, 0, w, h, r, RGBA{20, 20, 30, 200});
        roundRect(c, 4, 4, w - 8, h - 8, r, alpha(mul(col, 0.8), 210));
        // In a tall panel the caption stays 60 pixels from the top, leaving the space below it
        // free; a panel under 120 high has it in the middle.
        caption(c, img.label, w / 2, std::min(h / 2, 60), std::clamp(h / 6, 10, 48), w - 20);
        return;
    }
    // Pictures and pages: a framed picture with its name.
    bands(c, col, mul(col, 0.55));
    c.strokeRect(0, 0, w, h, std::max(2, std::min(w, h) / 40), RGBA{30, 25, 20, 255});
    // The text follows the shorter side, so a long narrow picture doesn't get letters taller than
    // itself: 300 x 200 gives size 33.
    caption(c, img.label, w / 2, h / 2, std::clamp(std::min(w, h) / 6, 9, 64), w - 12);
}

}  // namespace sheetgen
