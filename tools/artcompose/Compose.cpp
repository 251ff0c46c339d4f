/*
 * Provides the picture, colour, path and job helpers for painting composed art into existing
 * sprite sheets. Pictures are loaded through a canvas into straight-alpha images, then cropped,
 * resampled, recoloured or drawn onto one another, and go back through a canvas when written as
 * PNG. The context checks relative paths before joining them to a root, shares source pictures and
 * team colours between threads under one mutex, and spreads jobs over a thread pool. A sheet must
 * be opened first, which reads its layout and makes a blank atlas; frames are then painted into
 * it, and saving replaces the PNG on disk.
 */
#include "Compose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace art {

namespace {

// Rounds before clamping, so 254.6 gives 255 and -3 gives 0; a bare cast would drop the fraction
// and could not hold values outside a byte.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Binary mode keeps the bytes as they are on disk. An empty file counts as success with empty
// text, and `out` is untouched when the file can't be opened.
bool readWhole(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

// ---- pictures --------------------------------------------------------------

Image::Image(int width, int height)
    : w(std::max(0, width)), h(std::max(0, height)), px(static_cast<size_t>(w) * h, RGBA{0, 0, 0, 0}) {}

Image fromCanvas(const plat::Canvas& c) {
    Image img(c.width(), c.height());
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) img.at(x, y) = c.pixel(x, y);
    return img;
}

// A canvas is made at least 1 x 1 even for an empty picture; the loops then set no pixel.
std::unique_ptr<plat::Canvas> toCanvas(const Image& img) {
    auto c = std::make_unique<plat::Canvas>(std::max(1, img.w), std::max(1, img.h));
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) c->setPixel(x, y, img.at(x, y));
    return c;
}

// `out` is replaced only after a successful load, so on failure the caller keeps its old picture.
bool loadPicture(const fs::path& path, Image& out, std::string& err) {
    auto c = plat::Canvas::loadImage(path.string(), err);
    if (!c) return false;
    out = fromCanvas(*c);
    return true;
}

bool savePicture(const Image& img, const fs::path& path, std::string& err) {
    if (img.empty()) {
        err = "no picture to write to " + path.string();
        return false;
    }
    std::error_code ec;
    // An error here is not checked on its own: if the folder can't be made, writing the temporary
    // file below fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits beside its target, so the rename stays within one folder and never
    // has to cross file systems.
    const fs::path tmp = path.string() + ".tmp";
    if (!toCanvas(img)->savePNG(tmp.string(), err)) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        err = "can't replace " + path.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

Box opaqueBounds(const Image& img, int minAlpha) {
    // The bounds start inside out, so the first matching pixel sets all four. `x1` still at -1
    // afterwards means that no pixel matched.
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.at(x, y).a > minAlpha) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    // Both ends are inclusive, hence the + 1: columns 3 to 5 give x = 3 and a width of 3.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Reads through get(), so a box may hang over the picture's edge; the overhang comes out
// transparent. A box with a negative size gives an empty picture.
Image crop(const Image& img, const Box& b) {
    Image out(b.w, b.h);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) out.at(x, y) = img.get(b.x + x, b.y + y);
    return out;
}

Image mirrored(const Image& img) {
    Image out(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) out.at(x, y) = img.at(img.w - 1 - x, y);
    return out;
}

namespace {

// Premultiplied sums, so a transparent neighbour adds no colour.
struct Acc {
    double r = 0, g = 0, b = 0, a = 0;
    void add(const RGBA& p, double wgt) {
        const double pa = p.a / 255.0 * wgt;
        r += p.r * pa;
        g += p.g * pa;
        b += p.b * pa;
        a += pa;
    }
    // Colour is divided by the alpha gathered, but alpha by the whole weight. An opaque red and a
    // transparent pixel at weight 0.5 each gather r = 127.5 and a = 0.5, giving full red 255 at
    // alpha 128 rather than a darkened red. With almost no alpha there is no colour to recover, so
    // the result is plain transparent.
    RGBA result(double totalWeight) const {
        if (a <= 1e-9 || totalWeight <= 0) return RGBA{0, 0, 0, 0};
        return RGBA{clampByte(r / a), clampByte(g / a), clampByte(b / a), clampByte(a / totalWeight * 255.0)};
    }
};

// One axis of an area average: for each target pixel the source pixels it
// covers and how much of each.
struct Span {
    // Index of the first source pixel; weights[k] belongs to source pixel first + k.
    int first = 0;
    std::vector<double> weights;
};

// Target pixel i covers the source from i * step to (i + 1) * step, and partly covered pixels
// count by their share. From 5 to 2 the step is 2.5: the first span starts at 0 with weights 1, 1,
// 0.5 and the second starts at 2 with 0.5, 1, 1.
std::vector<Span> areaSpans(int from, int to) {
    std::vector<Span> spans(to);
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double s0 = i * step, s1 = (i + 1) * step;
        Span& sp = spans[i];
        sp.first = static_cast<int>(std::floor(s0));
        // The test against `from` keeps a rounding error in `s1` from reaching one pixel past the
        // end.
        for (int k = sp.first; k < from && k < s1; ++k) {
            const double w = std::min(s1, k + 1.0) - std::max(s0, static_cast<double>(k));
            sp.weights.push_back(std::max(0.0, w));
        }
    }
    return spans;
}

// Coordinates count from pixel centres, so 0 is the middle of the first pixel. Clamping repeats
// the edge pixels for points outside. The picture must not be empty, or the clamp ranges would be
// inverted; both callers return early in that case.
RGBA bilinear(const Image& img, double fx, double fy) {
    fx = std::clamp(fx, 0.0, img.w - 1.0);
    fy = std::clamp(fy, 0.0, img.h - 1.0);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, img.w - 1), y1 = std::min(y0 + 1, img.h - 1);
    const double tx = fx - x0, ty = fy - y0;
    Acc acc;
    acc.add(img.at(x0, y0), (1 - tx) * (1 - ty));
    acc.add(img.at(x1, y0), tx * (1 - ty));
    acc.add(img.at(x0, y1), (1 - tx) * ty);
    acc.add(img.at(x1, y1), tx * ty);
    // The four weights add up to 1, so that is the total to divide alpha by.
    return acc.result(1.0);
}

}  // namespace

Image scaled(const Image& img, int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    // An empty source still yields a picture of the requested size, fully transparent.
    if (img.empty()) return Image(w, h);
    if (w == img.w && h == img.h) return img;
    Image out(w, h);
    if (w >= img.w && h >= img.h) {
        // Pixel centres mapped onto each other.
        const double sx = static_cast<double>(img.w) / w, sy = static_cast<double>(img.h) / h;
        // Growing 2 pixels to 4 gives a scale of 0.5, so target 0 maps to -0.25, which is clamped
        // to 0, and target 1 maps to 0.25, a blend of 3 parts first pixel and 1 part second.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.at(x, y) = bilinear(img, (x + 0.5) * sx - 0.5, (y + 0.5) * sy - 0.5);
        return out;
    }
    // Shrinking on either axis: grow the other first (if it grows), then
    // average areas, so each step only ever shrinks or only grows.
    if (w > img.w) return scaled(scaled(img, w, img.h), w, h);
    // The recursion ends because the inner call only grows and the outer one is left with an axis
    // already at its size. Going from 10 x 10 to 5 x 20 passes through 10 x 20.
    if (h > img.h) return scaled(scaled(img, img.w, h), w, h);
    // The spans of a column are the same for every row and the other way round, so each axis is
    // worked out once and the weights are multiplied per pixel.
    const auto xs = areaSpans(img.w, w), ys = areaSpans(img.h, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Acc acc;
            double total = 0;
            for (size_t j = 0; j < ys[y].weights.size(); ++j)
                for (size_t i = 0; i < xs[x].weights.size(); ++i) {
                    const double wgt = xs[x].weights[i] * ys[y].weights[j];
                    acc.add(img.at(xs[x].first + static_cast<int>(i), ys[y].first + static_cast<int>(j)), wgt);
                    total += wgt;
                }
            out.at(x, y) = acc.result(total);
        }
    return out;
}

// Sizes are rounded to the nearest pixel, so the proportions can shift slightly on small pictures.
Image scaledBy(const Image& img, double factor) {
    return scaled(img, std::max(1, static_cast<int>(std::lround(img.w * factor))),
                  std::max(1, static_cast<int>(std::lround(img.h * factor))));
}

Image rotated(const Image& img, double degrees) {
    // Whole turns, negative ones included, return an exact copy and skip the resampling blur.
    if (img.empty() || std::fmod(degrees, 360.0) == 0.0) return img;
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    // A hair under a whole number is that number: cos 90 degrees is not
    // quite 0 in floating point.
    const int w = static_cast<int>(std::ceil(std::fabs(img.w * c) + std::fabs(img.h * s) - 1e-9));
    // The size is that of the box around the turned corners: 10 x 4 at 90 degrees becomes 4 x 10.
    // Without the small subtraction, rounding noise could add an empty row or column.
    const int h = static_cast<int>(std::ceil(std::fabs(img.w * s) + std::fabs(img.h * c) - 1e-9));
    Image out(w, h);
    // Both centres are in edge coordinates, where a picture of width 4 has its middle at 2.0; the
    // halves added and taken away below convert to and from pixel indices.
    const double cx = img.w / 2.0, cy = img.h / 2.0, ox = w / 2.0, oy = h / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The source point this pixel centre came from: the turn undone.
            const double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            // Working back from each target pixel leaves no holes, as turning source pixels
            // forward could. With y pointing down, this inverse makes the picture turn clockwise.
            const double sx = c * dx + s * dy + cx - 0.5, sy = -s * dx + c * dy + cy - 0.5;
            // The half-pixel margin admits points anywhere on the source's pixels, up to their
            // outer edges. Beyond it the target stays transparent, where bilinear() would
            // otherwise smear the edge pixels into the corners.
            if (sx < -0.5 || sy < -0.5 || sx > img.w - 0.5 || sy > img.h - 0.5) continue;
            out.at(x, y) = bilinear(img, sx, sy);
        }
    return out;
}

// Moves each channel the given share of the way: 100 towards 200 by 0.25 gives 125. The alpha of
// `c` plays no part.
void tint(Image& img, RGBA c, double amount) {
    amount = std::clamp(amount, 0.0, 1.0);
    for (RGBA& p : img.px) {
        p.r = clampByte(p.r + (c.r - p.r) * amount);
        p.g = clampByte(p.g + (c.g - p.g) * amount);
        p.b = clampByte(p.b + (c.b - p.b) * amount);
    }
}

void fade(Image& img, double factor) {
    factor = std::clamp(factor, 0.0, 1.0);
    for (RGBA& p : img.px) p.a = clampByte(p.a * factor);
}

void draw(Image& dst, const Image& src, int x, int y, double alpha) {
    alpha = std::clamp(alpha, 0.0, 1.0);
    // Limits the loop to the source rows and columns that land on the target, so any position is
    // allowed. With y = -3 drawing starts at source row 3, and a source wholly outside leaves an
    // empty range.
    const int y0 = std::max(0, -y), y1 = std::min(src.h, dst.h - y);
    const int x0 = std::max(0, -x), x1 = std::min(src.w, dst.w - x);
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            const RGBA& s = src.at(sx, sy);
            const double sa = s.a / 255.0 * alpha;
            // Skipping invisible pixels also keeps `oa` above zero for the division in mix.
            if (sa <= 0) continue;
            RGBA& d = dst.at(x + sx, y + sy);
            const double da = d.a / 255.0;
            const double oa = sa + da * (1 - sa);
            // The stored colours are not premultiplied, so the weighted sum is divided by the
            // resulting alpha. A 200 at half opacity over an opaque 100 gives (100 + 50) / 1 =
            // 150.
            auto mix = [&](uint8_t sc, uint8_t dc) { return clampByte((sc * sa + dc * da * (1 - sa)) / oa); };
            d = RGBA{mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), clampByte(oa * 255.0)};
        }
}

// The tighter axis decides the scale. A 200 x 100 picture in a 50 x 50 box is scaled by 0.25 to 50
// x 25, and lands 12 pixels down when centred or 25 when standing on the bottom. A return of 0
// means nothing was drawn.
double fit(Image& dst, const Image& src, const Box& box, bool bottom, double maxScale) {
    if (src.empty() || box.empty()) return 0;
    const double scale = std::min({static_cast<double>(box.w) / src.w, static_cast<double>(box.h) / src.h, maxScale});
    const Image s = scaledBy(src, scale);
    const int x = box.x + (box.w - s.w) / 2;
    const int y = bottom ? box.y + box.h - s.h : box.y + (box.h - s.h) / 2;
    draw(dst, s, x, y);
    return scale;
}

// Borrows parseTint by adding a full amount, which is then dropped. Text that already carries an
// amount is refused, since the second colon leaves the number only partly read.
bool parseColour(const std::string& s, RGBA& c) {
    double amount = 0;
    return parseTint(s + ":1", c, amount);
}

// Nine characters is the shortest form: the #, six digits, the colon and one digit of amount. `c`
// is set only on success, but `amount` may already hold a refused value.
bool parseTint(const std::string& s, RGBA& c, double& amount) {
    if (s.size() < 9 || s[0] != '#' || s[7] != ':') return false;
    try {
        size_t used = 0;
        const unsigned long v = std::stoul(s.substr(1, 6), &used, 16);
        if (used != 6) return false;
        const std::string a = s.substr(8);
        amount = std::stod(a, &used);
        // The whole remainder must be a number, so "0.5x" is refused.
        if (used != a.size() || amount < 0 || amount > 1) return false;
        // Each cast keeps the low eight bits: 0x336699 shifted by 16 gives 0x33, and shifted by 8
        // gives 0x3366, cut to 0x66.
        c = RGBA{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
        return true;
    } catch (...) {
        // The conversions throw when they find no number or one out of range; for the caller that
        // is just unreadable text.
        return false;
    }
}

// ---- team colours -------------------------------------------------------------

namespace {

// Stripping \r lets files with Windows line ends parse the same way.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Takes exactly six hex digits, with no leading # and no sign, and leaves `c` alone on failure.
bool parseHex(const std::string& s, RGBA& c) {
    if (s.size() != 6) return false;
    unsigned v = 0;
    for (char ch : s) {
        const int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                      : (ch >= 'A' && ch <= 'F')                     ? ch - 'A' + 10
                      : (ch >= 'a' && ch <= 'f')                     ? ch - 'a' + 10
                                                                     : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    c = RGBA{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), 255};
    return true;
}

// One bad or blank entry between commas fails the list, though a comma at the very end is
// accepted. `out` is cleared first and may hold the entries before the bad one after a failure.
bool parseHexList(const std::string& s, std::vector<RGBA>& out) {
    out.clear();
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) {
        RGBA c;
        if (!parseHex(trim(part), c)) return false;
        out.push_back(c);
    }
    return !out.empty();
}

double brightness(const RGBA& c) { return (c.r + c.g + c.b) / 3.0; }

}  // namespace

// A single pass that remembers the open section. Range values are gathered and only judged at the
// closing tag, so id and rgb may come in either order; the palette is read at once from its own
// line. On failure `out` may be partly filled.
bool parseTeamColours(const std::string& text, TeamColours& out, std::string& err) {
    out = {};
    std::istringstream in(text);
    std::string line, section, id, rgb;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // A comment may follow a value on its line.
        const std::string t = trim(line.substr(0, line.find('#')));
        if (t.empty()) continue;
        if (t == "[color_range]" || t == "[color_palette]") {
            section = t;
            // Forgetting the last values stops a range that lacks an id or colours from taking
            // those of the range before it.
            id.clear();
            rgb.clear();
        } else if (t == "[/color_range]") {
            std::vector<RGBA> cs;
            // The file's order is average, highlight, shadow; further colours are ignored. A
            // repeated id replaces the earlier range, and a range without an id is passed over.
            if (!id.empty() && parseHexList(rgb, cs) && cs.size() >= 3) out.ranges[id] = ColourRange{cs[0], cs[1], cs[2]};
            else if (!id.empty()) {
                err = "line " + std::to_string(lineNo) + ": colour range \"" + id + "\" has no three colours";
                return false;
            }
            section.clear();
        } else if (t == "[/color_palette]") {
            // Closing the section makes key lines between sections count for nothing.
            section.clear();
        } else if (const size_t eq = t.find('='); eq != std::string::npos && !section.empty()) {
            const std::string key = trim(t.substr(0, eq)), value = trim(t.substr(eq + 1));
            if (section == "[color_range]" && key == "id") id = value;
            else if (section == "[color_range]" && key == "rgb") rgb = value;
            else if (section == "[color_palette]" && key == "magenta" && !parseHexList(value, out.palette)) {
                err = "line " + std::to_string(lineNo) + ": unreadable reference palette";
                return false;
            }
        }
    }
    if (out.palette.empty()) {
        err = "no reference palette";
        return false;
    }
    return true;
}

// Builds a table from each palette shade to its new colour, then looks every pixel up once, so a
// new colour that happens to equal another palette shade is not changed again. Matching is exact:
// blended or resampled shades miss the table, so recolouring belongs before any scaling.
void recolour(Image& img, const ColourRange& range, const std::vector<RGBA>& palette) {
    if (palette.empty()) return;
    auto key = [](const RGBA& c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; };
    // The palette's first shade is its average: the one the range's
    // average stands for.
    const double ref = std::max(1.0, brightness(palette.front()));
    // `ref` is at least 1, so a black first shade can't cause a division by zero.
    std::map<uint32_t, RGBA> to;
    for (const RGBA& p : palette) {
        const double b = brightness(p);
        RGBA lo = range.min, hi = range.mid;
        double t = b / ref;
        if (b > ref) {
            lo = range.mid;
            hi = range.max;
            // With a reference of 150, a shade of 75 gets t = 0.5, halfway from shadow to average;
            // 150 itself gives the average and 255 the full highlight. The test on 255 guards the
            // division.
            t = ref >= 255 ? 1.0 : (b - ref) / (255.0 - ref);
        }
        t = std::clamp(t, 0.0, 1.0);
        to[key(p)] = RGBA{clampByte(lo.r + (hi.r - lo.r) * t), clampByte(lo.g + (hi.g - lo.g) * t),
                          clampByte(lo.b + (hi.b - lo.b) * t), 255};
    }
    for (RGBA& p : img.px) {
        if (p.a == 0) continue;
        const auto it = to.find(key(p));
        // Only the colour is swapped; the pixel's own alpha stays, so soft edges survive.
        if (it != to.end()) p = RGBA{it->second.r, it->second.g, it->second.b, p.a};
    }
}

// ---- the run ------------------------------------------------------------------

Context::Context(Options o) : opt_(std::move(o)) { opt_.jobs = std::max(1, opt_.jobs); }

// Checks the text alone and never touches the disk. Names that merely contain dots, such as
// "a..b", pass, as only whole parts are compared.
bool Context::safeRelative(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos)
        return false;
    size_t pos = 0;
    // Running while `pos` equals the size gives a trailing slash its empty last part: "a/" yields
    // "a", then "", and is refused.
    while (pos <= rel.size()) {
        size_t slash = rel.find('/', pos);
        if (slash == std::string::npos) slash = rel.size();
        const std::string part = rel.substr(pos, slash - pos);
        if (part.empty() || part == "." || part == "..") return false;
        pos = slash + 1;
    }
    return true;
}

// May call fail(), which takes the mutex, so it must not be called with `mu_` held.
std::optional<fs::path> Context::source(const std::string& rel) {
    if (!safeRelative(rel)) {
        fail("source path \"" + rel + "\" is not a plain relative path");
        return std::nullopt;
    }
    fs::path p = opt_.source / rel;
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    return p;
}

std::shared_ptr<const Image> Context::sourcePicture(const std::string& rel) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        // A null entry is a hit too: it records a picture already found missing or unreadable.
        if (auto it = cache_.find(rel); it != cache_.end()) return it->second;
    }
    std::shared_ptr<const Image> pic;
    // Loading runs without the lock, so other threads aren't held up and source() and note() can
    // take the mutex themselves.
    if (const auto p = source(rel)) {
        auto img = std::make_shared<Image>();
        std::string err;
        if (loadPicture(*p, *img, err)) pic = img;
        else note("can't read " + rel + ": " + err);
    }
    std::lock_guard<std::mutex> lock(mu_);
    // Two threads may have loaded the same picture at once; emplace keeps the first entry and both
    // get that one.
    return cache_.emplace(rel, pic).first->second;
}

// Only joins the path; whether the file exists is left to the caller. The same holds for data()
// below.
std::optional<fs::path> Context::asset(const std::string& rel) const {
    if (!safeRelative(rel)) return std::nullopt;
    return opt_.out / rel;
}

std::optional<fs::path> Context::data(const std::string& rel) const {
    if (!safeRelative(rel)) return std::nullopt;
    return opt_.data / rel;
}

std::optional<DataReader> Context::table(const std::string& file) const {
    if (!safeRelative(file)) return std::nullopt;
    const fs::path p = opt_.tables / file;
    std::error_code ec;
    // Testing for the file first keeps an absent table, which is allowed, apart from one that is
    // there but can't be read.
    if (!fs::exists(p, ec)) return std::nullopt;
    return DataReader::fromFile("data/art/" + file, p.string());
}

const TeamColours* Context::teamColours() {
    // Held during the whole read, so threads arriving together wait for one result. That is also
    // why the warning is written straight to cerr: note() would lock the same mutex again.
    std::lock_guard<std::mutex> lock(mu_);
    if (!teamRead_) {
        // Set before reading, so a failed read is neither retried nor reported twice.
        teamRead_ = true;
        std::string text, err;
        const fs::path p = opt_.source / "data/core/team-colors.cfg";
        TeamColours tc;
        if (readWhole(p, text) && parseTeamColours(text, tc, err)) team_ = std::move(tc);
        else std::cerr << "tv_artcompose: " << p.string() << ": " << (err.empty() ? "unreadable" : err) << "; pictures keep their own colours\n";
    }
    // The pointer stays good for the context's lifetime, as the value is never assigned again
    // after the first read.
    return team_ ? &*team_ : nullptr;
}

// The count is atomic and needs no lock; the list of reasons does.
void Context::kept(const std::string& what, const std::string& why) {
    ++kept_;
    std::lock_guard<std::mutex> lock(mu_);
    keptWhy_.push_back(what + ": " + why);
}

// Printed even in quiet mode. The lock keeps messages from different threads from mixing.
void Context::fail(const std::string& what) {
    ++failed_;
    std::lock_guard<std::mutex> lock(mu_);
    std::cerr << "tv_artcompose: " << what << "\n";
}

void Context::note(const std::string& what) {
    if (opt_.quiet) return;
    std::lock_guard<std::mutex> lock(mu_);
    std::cerr << "tv_artcompose: " << what << "\n";
}

std::vector<std::string> Context::keptReasons() const {
    // Returns a copy made under the lock, so the caller can walk it while jobs still add reasons.
    std::lock_guard<std::mutex> lock(mu_);
    return keptWhy_;
}

void Context::run(const std::vector<std::function<void()>>& jobs) {
    // Catching here keeps one failed job from stopping the rest; an exception leaving a pool
    // thread would end the program.
    auto one = [&](size_t i) {
        try {
            jobs[i]();
        } catch (const std::exception& e) {
            fail(e.what());
        }
    };
    if (jobs.empty()) return;
    one(0);
    std::atomic<size_t> next{1};
    std::vector<std::thread> pool;
    // Job 0 is already done, so no more threads start than jobs are left: 5 jobs with a limit of 8
    // start 4 threads, and a single job starts none.
    const size_t threads = std::min(static_cast<size_t>(opt_.jobs), jobs.size() - 1);
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Each increment hands an index to exactly one thread, so slow and quick jobs even out
            // without a fixed split.
            for (size_t i = next++; i < jobs.size(); i = next++) one(i);
        });
    // The threads use `jobs`, `next` and `one` by reference, so they must finish before this
    // function returns.
    for (auto& th : pool) th.join();
}

// ---- placeholder sheets ----------------------------------------------------------

std::optional<Sheet> Sheet::open(const Context& ctx, const std::string& base, std::string& err) {
    // Both files must already exist: the JSON gives the frame layout and the PNG only its size
    // here. Its pixels are read later, if current() asks for them.
    const auto json = ctx.asset(base + ".json"), png = ctx.asset(base + ".png");
    if (!json || !png) {
        err = "\"" + base + "\" is not a plain relative path";
        return std::nullopt;
    }
    std::string text;
    if (!readWhole(*json, text)) {
        err = json->string() + ": missing";
        return std::nullopt;
    }
    Sheet s;
    if (!SheetCatalogue::parseDescriptor(base + ".json", text, s.layout_, err)) return std::nullopt;
    int w = 0, h = 0;
    if (!SheetCatalogue::pngSize(png->string(), w, h)) {
        err = png->string() + ": not a PNG";
        return std::nullopt;
    }
    s.base_ = base;
    s.png_ = *png;
    // Starts fully transparent, so a frame that is not painted before save() is blank in the
    // written sheet.
    s.atlas_ = Image(w, h);
    return s;
}

// A trimmed frame stores just part of its cell. With a source offset of (4, 6) and a size of 20 x
// 30, cell pixel (4, 6) is the first one kept in the atlas.
Box Sheet::visible(int pos) const {
    const auto& f = frame(pos);
    return f.trimmed ? Box{f.sourceX, f.sourceY, f.width, f.height} : Box{0, 0, f.width, f.height};
}

void Sheet::paintFrame(int pos, const Image& cell) {
    const auto& f = frame(pos);
    const Box v = visible(pos);
    // Pixels are copied, not blended, so transparent ones erase too. A cell picture smaller than
    // the frame leaves the rest transparent, and frame parts beyond the atlas are skipped.
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (atlas_.inside(f.x + x, f.y + y)) atlas_.at(f.x + x, f.y + y) = cell.get(v.x + x, v.y + y);
}

// The reverse of paintFrame: puts the stored rectangle back at its place in a full cell, with the
// trimmed margin transparent. The picture is cached without a lock, so a sheet is for one thread
// at a time, and a later save() doesn't change what this returns.
Image Sheet::current(int pos) const {
    if (!before_) {
        auto img = std::make_shared<Image>();
        std::string err;
        // A failed read is cached as an empty picture, so it is not tried again for every frame.
        if (!loadPicture(png_, *img, err)) *img = Image();
        before_ = img;
    }
    if (before_->empty()) return Image();
    const auto& f = frame(pos);
    const Box v = visible(pos);
    Image cell(cellW(pos), cellH(pos));
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (cell.inside(v.x + x, v.y + y)) cell.at(v.x + x, v.y + y) = before_->get(f.x + x, f.y + y);
    return cell;
}

bool Sheet::save(std::string& err) const { return savePicture(atlas_, png_, err); }

// No extension is added, since Sheet::open appends both .json and .png.
std::string effectSheet(const std::string& name) { return "images/Effects/" + name; }
std::string unitSheet(const std::string& type) { return "images/units/unit" + type; }

}  // namespace art
