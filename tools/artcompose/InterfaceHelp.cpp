// The help pictures of the interface domain: each battle help page with its
// own title and text beside the unit it tells of (or an emblem), and the
// help book's large picture of each unit type, over a package picture.
// The units are the ones the units domain left in the asset folder, so the
// pages show the same figures the battle does.
#include <algorithm>
#include <regex>

#include "Compose.h"
#include "InterfaceDraw.h"
#include "InterfaceTable.h"
#include "SceneParts.h"
#include "sheetgen/HelpArt.h"

namespace art::ui {

namespace {

constexpr RGBA kGold{242, 220, 160, 255};
constexpr RGBA kInk{238, 232, 214, 255};
constexpr const char* kTextFont = "Comic Sans MS";

// The look's background and frame over a w x h picture; false when a
// package picture it names is missing.
bool backdrop(Context& ctx, const HelpLook& look, Image& out) {
    auto pic = ctx.sourcePicture(look.picture);
    if (!pic) return false;
    const double k = std::max(static_cast<double>(out.w) / pic->w, static_cast<double>(out.h) / pic->h);
    const Image big = scaledBy(*pic, k);
    draw(out, big, (out.w - big.w) / 2, (out.h - big.h) / 2);
    if (look.dim > 0) fillBox(out, Box{0, 0, out.w, out.h}, RGBA{0, 0, 0, static_cast<uint8_t>(255 * look.dim)});
    if (!look.dialog.empty()) {
        Image frame = dialogFrame(ctx, look.dialog, out.w - 2 * look.margin, out.h - 2 * look.margin);
        if (frame.empty()) return false;
        if (look.alpha < 1) fade(frame, look.alpha);
        draw(out, frame, look.margin, look.margin);
    }
    return true;
}

// A soft dark oval for a figure to stand on.
void groundShadow(Image& img, int cx, int cy, int rx) {
    for (int i = 6; i >= 1; --i) {
        const int w = rx * i / 6, h = std::max(2, rx * i / 18);
        fillRound(img, Box{cx - w, cy - h, 2 * w, 2 * h}, RGBA{0, 0, 0, 34});
    }
}

// The unit standing in the box, on its shadow; else the emblem on a disc.
// False when neither can be drawn.
bool figure(Context& ctx, const HelpLook& look, int unit, Image& out, const Box& b) {
    if (unit > 0) {
        const Image still = scene::unitStill(ctx, unit);
        if (!still.empty()) {
            // The battle's figures are small: grown up to four times, no more,
            // so they stay crisp.
            const double k = std::min({static_cast<double>(b.w) / still.w, static_cast<double>(b.h) / still.h, 4.0});
            groundShadow(out, b.x + b.w / 2, b.y + b.h - 4, static_cast<int>(still.w * k * 0.45));
            fit(out, still, b, true, 4.0);
            return true;
        }
    }
    if (look.emblem.empty()) return false;
    auto em = ctx.sourcePicture(look.emblem);
    if (!em) return false;
    const int side = std::min(b.w, b.h) * 3 / 4;
    const Box disc{b.x + (b.w - side) / 2, b.y + (b.h - side) / 2, side, side};
    fillRound(out, disc, RGBA{24, 30, 40, 220});
    ring(out, disc.x + side / 2, disc.y + side / 2, side / 2, std::max(2, side / 30), RGBA{196, 160, 88, 255});
    const Image shown = crop(*em, opaqueBounds(*em, 8));
    const int in = side / 5;
    fit(out, shown.empty() ? *em : shown, Box{disc.x + in, disc.y + in, side - 2 * in, side - 2 * in}, false, 4.0);
    return true;
}

void composePage(Context& ctx, const HelpLook& look, const std::string& path, const sheetgen::HelpPage& page) {
    const auto dst = ctx.asset(path);
    Image old;
    std::string err;
    if (!dst || !loadPicture(*dst, old, err)) return ctx.fail(path + ": no placeholder to replace");
    Image out(old.w, old.h);
    if (!backdrop(ctx, look, out)) return ctx.kept(path, "its picture is not installed");
    const int w = out.w, h = out.h, m = look.margin;
    label(out, page.title, w / 2, m + 46, 40, kGold, "Baldur", w - 2 * m - 60);
    // The figure on the left third, the words on the rest; the bottom edge
    // stays clear for the page's buttons.
    const Box fig{m + 24, m + 80, w * 36 / 100 - m - 24, h - 2 * m - 170};
    if (!figure(ctx, look, page.unit, out, fig)) return ctx.kept(path, "no unit picture nor emblem");
    const int textX = fig.x + fig.w + 24, textW = w - m - 30 - textX, textTop = m + 100, textBottom = h - m - 60;
    int size = 24;
    std::vector<std::string> lines = wrapText(page.text, size, kTextFont, textW);
    while (size > 14 && static_cast<int>(lines.size()) * (size * 3 / 2) > textBottom - textTop)
        lines = wrapText(page.text, --size, kTextFont, textW);
    const int step = size * 3 / 2;
    int y = textTop + std::max(0, (textBottom - textTop - static_cast<int>(lines.size()) * step) / 2) + step / 2;
    for (const auto& l : lines) {
        label(out, l, textX + textW / 2, y, size, kInk, kTextFont, textW);
        y += step;
    }
    if (!savePicture(out, *dst, err)) return ctx.fail(path + ": " + err);
    ctx.composed();
}

// The book draws its unit picture stretched to a tall card (`shownW` x
// `shownH`) with the unit's name and line over its lower part: the picture
// is laid out at that shape and squeezed into the file's, so the stretch
// gives the figure back its own proportions.
void composeBookPicture(Context& ctx, const HelpLook& look, const std::string& path, int unit) {
    constexpr int shownW = 400, shownH = 560;
    const auto dst = ctx.asset(path);
    Image old;
    std::string err;
    if (!dst || !loadPicture(*dst, old, err)) return ctx.fail(path + ": no placeholder to replace");
    Image card(shownW, shownH);
    if (!backdrop(ctx, look, card)) return ctx.kept(path, "its picture is not installed");
    const int m = look.margin;
    // The book writes the name and line in dark ink over the lower part:
    // a light plate there with a gold rim.
    const Box plate{m + 10, shownH * 67 / 100, shownW - 2 * m - 20, shownH * 31 / 100 - m};
    fillBox(card, Box{plate.x - 3, plate.y - 3, plate.w + 6, plate.h + 6}, RGBA{150, 116, 60, 255});
    gradientBox(card, plate, RGBA{236, 220, 182, 250}, RGBA{214, 192, 146, 250});
    if (!figure(ctx, look, unit, card, Box{m + 20, m + 24, shownW - 2 * m - 40, shownH * 64 / 100 - m - 24}))
        return ctx.kept(path, "no unit picture");
    if (!savePicture(scaled(card, old.w, old.h), *dst, err)) return ctx.fail(path + ": " + err);
    ctx.composed();
}

int bookUnit(const std::string& path) {
    static const std::regex re(R"(^images/helpShower/mainHelp/Help(\d{4})\.png$)");
    std::smatch m;
    return std::regex_match(path, m, re) ? std::stoi(m[1].str()) : 0;
}

}  // namespace

void helpJobs(Context& ctx, const Table& table, const SheetCatalogue::Catalogue& catalogue,
              std::vector<std::function<void()>>& jobs) {
    auto pages = std::make_shared<std::map<int, sheetgen::HelpPage>>();
    if (table.helpPages) {
        std::string err;
        const auto file = ctx.data("helps.json");
        if (!file || !sheetgen::loadHelpPages(file->string(), *pages, err)) ctx.kept("help pages", err);
    }
    for (const auto& img : catalogue.images) {
        if (const int id = sheetgen::helpPageId(img.path); id > 0 && table.helpPages) {
            const auto it = pages->find(id);
            if (it == pages->end()) continue;  // the placeholder's "no text" page stays
            jobs.push_back([&ctx, look = *table.helpPages, path = img.path, page = it->second] {
                composePage(ctx, look, path, page);
            });
        } else if (const int unit = bookUnit(img.path); unit > 0 && table.helpPictures) {
            jobs.push_back([&ctx, look = *table.helpPictures, path = img.path, unit] {
                composeBookPicture(ctx, look, path, unit);
            });
        }
    }
}

}  // namespace art::ui
