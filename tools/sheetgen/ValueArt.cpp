/*
 * Paints two kinds of picture from plain shapes and text. For a sheet that lists values, a frame's
 * position picks a word, which becomes either a row of crystals or a coloured plate carrying the
 * word. A sheet without such a list gets the answer false and an untouched canvas, so the caller
 * has to draw it some other way. The map painter takes flag positions from WorldMapLayout in 800 x
 * 600 units and scales them to the canvas. Neither painter keeps anything between calls.
 */
#include "ValueArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/WorldMapLayout.h"

namespace sheetgen {

namespace {

using plat::RGBA;

const RGBA kShadow{0, 0, 0, 170};
const RGBA kWhite{255, 255, 255, 255};

// The look of a value word: crystals and levels are numbers, modes and
// kinds have colours of their own.
RGBA valueColour(const std::string& v) {
    if (v == "Normal" || v == "All") return {70, 140, 210, 255};
    if (v == "Hard" || v == "Heavy") return {200, 60, 50, 255};
    if (v == "Easy" || v == "Light") return {70, 170, 80, 255};
    if (v == "Magic") return {150, 80, 200, 255};
    // With start 0, rfind can match at the front alone, so this is a prefix test: "Hero2" matches,
    // "AntiHero" doesn't.
    if (v.rfind("Hero", 0) == 0) return {200, 140, 60, 255};
    return {90, 110, 140, 255};
}

void word(plat::Canvas& c, const std::string& v, int cx, int cy, int size, int maxW) {
    c.text(v, cx + 1, cy + 1, size, kShadow, "Baldur", maxW);
    c.text(v, cx, cy, size, kWhite, "Baldur", maxW);
}

// n crystals in a row, as the crystal count sheets show them.
void crystals(plat::Canvas& c, int n, int w, int h) {
    // For 100 x 60, r is min(20, 12) = 12 and the spacing is 30, so the centres fall at 20, 50 and
    // 80.
    const int r = std::max(3, std::min(h / 3, w / 8));
    for (int k = 0; k < 3; ++k) {
        const int cx = w / 2 + (k - 1) * (2 * r + r / 2), cy = h / 2;
        const RGBA on{120, 210, 255, 255}, off{60, 60, 70, 160};
        c.fillTriangle(cx, cy - r, cx - r * 2 / 3, cy, cx + r * 2 / 3, cy, k < n ? on : off);
        c.fillTriangle(cx - r * 2 / 3, cy, cx + r * 2 / 3, cy, cx, cy + r, k < n ? RGBA{80, 170, 230, 255} : off);
    }
}

}  // namespace

bool paintValueFrame(plat::Canvas& c, const SheetCatalogue::Sheet& s, int pos, int w, int h) {
    auto it = s.art.find("values");
    if (it == s.art.end() || !it->is_array()) return false;
    // Position 0 would wrap to a huge index; the size test below turns that into an empty word
    // instead of a read out of range.
    const size_t i = static_cast<size_t>(pos - 1);
    const std::string v = i < it->size() && (*it)[i].is_string() ? (*it)[i].get<std::string>() : std::string();
    if (v.empty()) return true;  // a frame no value names stays empty
    // Other words on a crystal sheet, such as "4" or "12", fall through to the plate below.
    if (s.art.value("crystals", false) && v.size() == 1 && v[0] >= '0' && v[0] <= '3') {
        c.fillRect(0, 0, w, h, RGBA{20, 30, 45, 150});
        crystals(c, v[0] - '0', w, h);
        return true;
    }
    const RGBA col = valueColour(v);
    const int b = std::max(1, std::min(w, h) / 14);
    c.fillRect(0, 0, w, h, RGBA{static_cast<uint8_t>(col.r / 2), static_cast<uint8_t>(col.g / 2),
                                static_cast<uint8_t>(col.b / 2), 255});
    c.fillRect(b, b, w - 2 * b, h - 2 * b, col);
    // Half the height or the width shared among the letters, whichever is smaller: "Normal" on 100
    // x 60 gives min(30, 26.6), so 26. A single letter counts as two, which keeps it from growing
    // too wide.
    const int size = std::clamp(static_cast<int>(std::min(h * 0.5, w * 1.6 / std::max<size_t>(2, v.size()))), 7, 72);
    word(c, v, w / 2, h / 2, size, w - 2 * b);
    return true;
}

void paintWorldMap(plat::Canvas& c, const SheetCatalogue::Image& img) {
    const int w = c.width(), h = c.height();
    // Positions scale with the canvas, but font sizes, road width and flag discs stay in pixels.
    const double sx = w / 800.0, sy = h / 600.0;
    c.clear(RGBA{40, 80, 130, 255});  // the sea between the regions
    // The first region, a wide land of fields; the second, a darker moor.
    c.fillRect(static_cast<int>(20 * sx), static_cast<int>(40 * sy), static_cast<int>(570 * sx), static_cast<int>(500 * sy),
               RGBA{90, 140, 70, 255});
    c.fillRect(static_cast<int>(630 * sx), static_cast<int>(190 * sy), static_cast<int>(150 * sx),
               static_cast<int>(350 * sy), RGBA{110, 100, 80, 255});
    for (int k = 0; k < 40; ++k) {  // woods and hills, always in the same places
        const int x = static_cast<int>((40 + (k * 137) % 530) * sx), y = static_cast<int>((60 + (k * 89) % 460) * sy);
        c.fillCircle(x, y, static_cast<int>(8 * sx), RGBA{60, 110, 50, 255});
    }
    word(c, "Greenmarch", static_cast<int>(300 * sx), static_cast<int>(30 * sy), 30, w / 2);
    word(c, "Ashmoor", static_cast<int>(705 * sx), static_cast<int>(175 * sy), 26, w / 4);
    // The road between the flags: 1 to 26, then 27 to 29 apart.
    const RGBA road{200, 170, 110, 255};
    for (int l = 2; l <= 29; ++l) {
        // Skipping the step that ends at the second region's first flag keeps the two roads apart.
        if (l == WorldMapLayout::kSecondRegion) continue;
        const auto a = WorldMapLayout::flag(l - 1), z = WorldMapLayout::flag(l);
        c.line(static_cast<int>(a.x * sx), static_cast<int>(a.y * sy), static_cast<int>(z.x * sx),
               static_cast<int>(z.y * sy), 7, road);
    }
    for (int l = 1; l <= 29; ++l) {
        const auto p = WorldMapLayout::flag(l);
        const int x = static_cast<int>(p.x * sx), y = static_cast<int>(p.y * sy);
        c.fillCircle(x, y + 26, 16, RGBA{70, 55, 40, 255});
        c.fillCircle(x, y + 26, 12, RGBA{150, 120, 80, 255});
        word(c, std::to_string(l), x + 24, y + 30, 16, 40);
    }
    (void)img;
}

}  // namespace sheetgen
