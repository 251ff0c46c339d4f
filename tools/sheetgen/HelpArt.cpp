/*
 * Turns help texts into painted pages. loadHelpPages fills a map keyed by page id, helpPageId
 * turns an image path into such an id, and paintHelpPage draws one page on a canvas the caller has
 * already sized. Nothing is kept between these calls, so the map and the id are the only links
 * between loading and painting. Columns follow the canvas width, while the picture and the letters
 * have fixed pixel sizes.
 */
#include "HelpArt.h"

#include <regex>
#include <sstream>
#include <vector>

#include "core/DataReader.h"

namespace sheetgen {

using plat::RGBA;

bool loadHelpPages(const std::string& file, std::map<int, HelpPage>& out, std::string& err) {
    // The game's own reader: the pages painted are the pages the game takes.
    DataReader r = DataReader::fromFile(file, file);
    HelpTexts::Pages texts = HelpTexts::read(r);
    if (!texts.read) {
        err = r.error();
        return false;
    }
    // Merges into out: an id already there is replaced and other ids stay. A failed read returns
    // before this, leaving out untouched.
    for (auto& [id, page] : texts.pages) out[id] = std::move(page);
    return true;
}

int helpPageId(const std::string& path) {
    // Static, so the pattern is compiled once. Exactly four digits keep stoi in range; page 0000
    // gives the same 0 as no match.
    static const std::regex re(R"(^images/helpShower/HelpPage(\d{4})\.png$)");
    std::smatch m;
    return std::regex_match(path, m, re) ? std::stoi(m[1].str()) : 0;
}

namespace {

std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string w, line;
    while (words >> w) {
        // The 1 is the joining space: at width 30, a line of 24 takes a 5-letter word but not a
        // 6-letter one. A word longer than width gets its own line, unbroken.
        if (!line.empty() && line.size() + 1 + w.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A figure in the unit's colours: body, head, weapon, and its type number.
void figure(plat::Canvas& c, int cx, int cy, int unit) {
    // The remainder keeps each channel within a byte, at most 229 for red; unit 1 gives 133, 167,
    // 91.
    const RGBA body{static_cast<uint8_t>(80 + (unit * 53) % 150), static_cast<uint8_t>(70 + (unit * 97) % 150),
                    static_cast<uint8_t>(60 + (unit * 31) % 150), 255};
    c.fillRect(cx - 35, cy - 20, 70, 110, body);
    c.fillCircle(cx, cy - 50, 34, RGBA{230, 200, 160, 255});
    c.line(cx + 40, cy + 60, cx + 75, cy - 60, 7, RGBA{200, 200, 210, 255});
    c.fillRect(cx - 30, cy + 90, 22, 40, body);
    c.fillRect(cx + 8, cy + 90, 22, 40, body);
    c.text("#" + std::to_string(unit), cx, cy + 160, 26, RGBA{60, 40, 20, 255}, "Baldur");
}

void tower(plat::Canvas& c, int cx, int cy) {
    const RGBA stone{150, 140, 125, 255}, dark{90, 80, 70, 255};
    c.fillRect(cx - 50, cy - 60, 100, 170, stone);
    for (int i = 0; i < 4; ++i) c.fillRect(cx - 50 + i * 28, cy - 85, 18, 25, stone);
    c.fillRect(cx - 15, cy + 50, 30, 60, dark);
    c.fillRect(cx - 10, cy - 30, 20, 30, dark);
    c.strokeRect(cx - 50, cy - 60, 100, 170, 3, dark);
}

}  // namespace

void paintHelpPage(plat::Canvas& c, const HelpPage& page) {
    const int w = c.width(), h = c.height();
    const RGBA ink{60, 40, 20, 255};
    c.clear(RGBA{225, 205, 160, 255});
    c.strokeRect(0, 0, w, h, 10, RGBA{120, 85, 45, 255});
    c.strokeRect(14, 14, w - 28, h - 28, 2, RGBA{150, 110, 60, 255});
    c.text(page.title, w / 2, 60, 40, ink, "Baldur", w - 80);
    const int left = w * 3 / 10;
    if (page.unit > 0) figure(c, left, h / 2 - 30, page.unit);
    else tower(c, left, h / 2 - 30);
    // Middle of the space right of the picture's centre, plus 10: width 1000 gives left 300 and
    // textX 660.
    const int textX = left + (w - left) / 2 + 10;
    const auto lines = wrap(page.text, 30);
    int y = 140;
    for (const auto& l : lines) {
        c.text(l, textX, y, 22, ink, "Baldur", w - left - 60);
        y += 32;
    }
}

}  // namespace sheetgen
