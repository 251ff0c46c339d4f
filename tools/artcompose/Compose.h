// Shared pieces of the art composer: the run's context (where the source
// package, the mapping tables, the repository data and the asset folder
// are), picture helpers, team colours, and the placeholder sheets that the
// composed pictures are painted into.
//
// A domain (units, scene, interface, sounds) reads its tables, and for each
// sheet it can compose opens the placeholder, paints every frame's picture
// into that frame's rectangle and saves. A sheet whose sources are missing
// is left as the generator wrote it and counted as kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/DataReader.h"
#include "core/SheetCatalogue.h"
#include "platform/Canvas.h"

namespace art {

namespace fs = std::filesystem;
using plat::RGBA;

// ---- pictures --------------------------------------------------------------

// A plain RGBA picture (straight alpha), row by row.
struct Image {
    int w = 0, h = 0;
    std::vector<RGBA> px;

    Image() = default;
    Image(int width, int height);
    bool empty() const { return w <= 0 || h <= 0; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    RGBA& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
    const RGBA& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Transparent outside the picture.
    RGBA get(int x, int y) const { return inside(x, y) ? at(x, y) : RGBA{0, 0, 0, 0}; }
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

Image fromCanvas(const plat::Canvas& c);
std::unique_ptr<plat::Canvas> toCanvas(const Image& img);
// Reads any picture file SDL_image reads.
bool loadPicture(const fs::path& path, Image& out, std::string& err);
// Writes a PNG through a temporary file renamed over the old one, so a
// failed write never leaves a broken picture behind.
bool savePicture(const Image& img, const fs::path& path, std::string& err);

// The smallest box holding every pixel with alpha above `minAlpha`; empty
// for a transparent picture.
Box opaqueBounds(const Image& img, int minAlpha = 0);
Image crop(const Image& img, const Box& b);
// Left-right mirror.
Image mirrored(const Image& img);
// Resampled to w x h: an area average when shrinking (no lost thin lines or
// shimmer), bilinear when growing; colours weighted by alpha so transparent
// pixels don't darken edges.
Image scaled(const Image& img, int w, int h);
// Scaled by a factor (at least one pixel each way).
Image scaledBy(const Image& img, double factor);
// Turned clockwise by `degrees` about its centre, on a picture grown to
// hold every corner (sampled bilinearly).
Image rotated(const Image& img, double degrees);
// Mixes every pixel's colour towards `c` by `amount` (0..1), alpha kept.
void tint(Image& img, RGBA c, double amount);
// Multiplies every alpha by `factor` (0..1).
void fade(Image& img, double factor);
// Source-over drawing of `src` with its top-left at (x, y); `alpha`
// scales the source's opacity.
void draw(Image& dst, const Image& src, int x, int y, double alpha = 1.0);
// `src` scaled to fit inside `box` keeping its proportions (never larger
// than `maxScale` times its size), centred across and standing on the box's
// bottom edge when `bottom`, else centred both ways. Returns the scale used.
double fit(Image& dst, const Image& src, const Box& box, bool bottom = false, double maxScale = 1e9);

// "#rrggbb:amount", a colour and how far to mix towards it (0..1).
bool parseTint(const std::string& s, RGBA& c, double& amount);
// "#rrggbb", an opaque colour.
bool parseColour(const std::string& s, RGBA& c);

// ---- team colours -------------------------------------------------------------

// A colour range: the average, highlight and shadow shades a side's team
// colour takes.
struct ColourRange {
    RGBA mid, max, min;
};

struct TeamColours {
    std::map<std::string, ColourRange> ranges;  // by range id ("red", "blue", ...)
    std::vector<RGBA> palette;                  // the reference shades painted in the source pictures
};

// Reads the ranges and the reference palette from the package's
// team-colour file. False with a reason when it can't be read or holds no
// palette.
bool parseTeamColours(const std::string& text, TeamColours& out, std::string& err);
// Recolours every pixel whose colour is one of the palette's shades into
// the range: shades darker than the palette's average go from the range's
// shadow to its average, lighter ones from the average to the highlight.
void recolour(Image& img, const ColourRange& range, const std::vector<RGBA>& palette);

// ---- the run ------------------------------------------------------------------

struct Options {
    fs::path source;  // the art package's root
    fs::path tables;  // data/art
    fs::path data;    // the repository's data/
    fs::path out;     // the build's asset folder
    int jobs = 1;
    bool quiet = false;
};

class Context {
public:
    explicit Context(Options o);

    const Options& options() const { return opt_; }

    // A relative path that may be joined to a root: not empty, not
    // absolute, no "..", "." or empty parts, no backslash.
    static bool safeRelative(const std::string& rel);
    // A file of the source package; nothing when the path is unsafe (an
    // error is recorded) or the file isn't there.
    std::optional<fs::path> source(const std::string& rel);
    // A source picture, read once and shared; nothing when missing or
    // unreadable (a missing one is not an error: the placeholder stays).
    std::shared_ptr<const Image> sourcePicture(const std::string& rel);
    // A file under the asset folder or the repository's data folder (the
    // path must be safe; nothing otherwise).
    std::optional<fs::path> asset(const std::string& rel) const;
    std::optional<fs::path> data(const std::string& rel) const;

    // A mapping table of data/art; nothing when the file is absent, which
    // means the domain has nothing to compose. Errors name "data/art/FILE".
    std::optional<DataReader> table(const std::string& file) const;

    // The package's team colours, read on first use; null when the file is
    // missing or unreadable (pictures are then used as they are).
    const TeamColours* teamColours();

    // Bookkeeping, safe from any thread.
    void composed(int n = 1) { composed_ += n; }
    void kept(const std::string& what, const std::string& why);
    void fail(const std::string& what);
    void note(const std::string& what);
    int composedCount() const { return composed_; }
    int keptCount() const { return kept_; }
    int failures() const { return failed_; }
    std::vector<std::string> keptReasons() const;

    // Runs the jobs on up to options().jobs threads, the first alone so
    // one-time library set-up happens before any other thread loads or
    // writes a picture. A job that throws is recorded as a failure.
    void run(const std::vector<std::function<void()>>& jobs);

private:
    Options opt_;
    std::atomic<int> composed_{0}, kept_{0}, failed_{0};
    mutable std::mutex mu_;
    std::vector<std::string> keptWhy_;
    std::map<std::string, std::shared_ptr<const Image>> cache_;
    bool teamRead_ = false;
    std::optional<TeamColours> team_;
};

// ---- placeholder sheets ----------------------------------------------------------

// A sheet as the placeholder generator left it: its descriptor (never
// changed) and a fresh transparent atlas of the same size, into which the
// frames are painted before it replaces the old one.
class Sheet {
public:
    // `base` is the asset-relative path without extension, e.g.
    // "images/Effects/BtnFire" or "images/units/unit12".
    static std::optional<Sheet> open(const Context& ctx, const std::string& base, std::string& err);

    const std::string& base() const { return base_; }
    const SheetCatalogue::Layout& layout() const { return layout_; }
    int frameCount() const { return static_cast<int>(layout_.frames.size()); }
    // Positions are 1-based, as the frame index numbers them.
    const SheetCatalogue::Frame& frame(int pos) const { return layout_.frames.at(pos - 1); }
    int cellW(int pos) const { return frame(pos).cellW(); }
    int cellH(int pos) const { return frame(pos).cellH(); }
    // The part of the cell the frame's rectangle holds; whatever a picture
    // puts outside it is cut off.
    Box visible(int pos) const;
    // Paints a cell-sized picture (top-left at the cell's corner) into
    // frame `pos`'s rectangle, replacing what was there.
    void paintFrame(int pos, const Image& cell);
    // Frame `pos` as the sheet's PNG on disk shows it now (the placeholder,
    // or what an earlier step composed), as a cell-sized picture; empty
    // when the PNG can't be read. Painting it back keeps the frame.
    Image current(int pos) const;
    const Image& atlas() const { return atlas_; }
    // Writes the atlas over the placeholder's PNG; the descriptor is left.
    bool save(std::string& err) const;

private:
    std::string base_;
    fs::path png_;
    SheetCatalogue::Layout layout_;
    Image atlas_;
    mutable std::shared_ptr<const Image> before_;  // the PNG on disk, read on first use
};

std::string effectSheet(const std::string& name);  // "images/Effects/<name>"
std::string unitSheet(const std::string& type);    // "images/units/unit<type>"

// ---- the domains -------------------------------------------------------------------
// Each returns 0 when it ran (some sheets may have been kept), non-zero
// when a table was malformed or a picture couldn't be written.
int composeUnits(Context& ctx);
int composeEffects(Context& ctx);
int composeScene(Context& ctx);
int composeInterface(Context& ctx);
int composeSounds(Context& ctx);

}  // namespace art
