// The interface domain of the composer (tables: data/art/interface.json):
// buttons in every look of their skin table, bars and counters, icons,
// portraits, the cursor, panels and menu pictures, built from the package's
// button plates, dialog frames, attack icons, items and portraits, with our
// labels drawn in the game's fonts.
//
// A sheet entry says what to draw in each frame's visible part of its cell:
// a plate, an icon (or one a frame), a label (or one a frame) or one of the
// drawn styles; the look a frame shows (pressed, disabled, active, a step of
// a loop at rest) comes from the sheet's skin table in the catalogue.
#include <algorithm>
#include <cmath>
#include <map>

#include "Compose.h"
#include "InterfaceDraw.h"
#include "InterfaceTable.h"
#include "SceneParts.h"

namespace art {

namespace {

using ui::Look;
namespace cat = SheetCatalogue;

constexpr RGBA kGold{242, 220, 160, 255};
constexpr double kPi = 3.14159265358979323846;

// The looks whose ranges show `pos`, the first of them deciding, and how far
// through a loop at rest the frame lies (-1 when it isn't in one).
struct FrameLook {
    Look look = Look::Normal;
    double loop = -1;
};

FrameLook lookOf(const cat::Sheet* s, int pos) {
    FrameLook out;
    if (!s || !s->skin) return out;
    static const Look looks[6] = {Look::Normal, Look::Pressed, Look::Pressed, Look::Disabled, Look::Active, Look::Locked};
    for (int k = 0; k < 6; ++k) {
        const auto& r = (*s->skin)[k];
        if (pos < r.start || pos > r.last()) continue;
        if (k == 0 && r.length > 1) out.loop = static_cast<double>(pos - r.start) / r.length;
        out.look = looks[k];
        return out;
    }
    return out;
}

Box inset(const Box& b, int m) { return Box{b.x + m, b.y + m, std::max(1, b.w - 2 * m), std::max(1, b.h - 2 * m)}; }

// The part of the cell the catalogue puts a bar's whole track in, when it
// names one ("box"); else the frame's visible part.
Box trackBox(const cat::Sheet* s, const Box& visible) {
    if (!s) return visible;
    auto it = s->art.find("box");
    if (it == s->art.end() || !it->is_array() || it->size() != 4) return visible;
    return Box{(*it)[0].get<int>(), (*it)[1].get<int>(), (*it)[2].get<int>(), (*it)[3].get<int>()};
}

struct Painter {
    Context& ctx;
    const ui::Table& table;

    std::shared_ptr<const Image> picture(const std::string& rel) { return ctx.sourcePicture(rel); }

    Image plate(const ui::Plate& p, Look look, int w, int h, bool& lookDrawn) {
        std::string rel = p.normal;
        lookDrawn = false;
        if (look == Look::Pressed && !p.pressed.empty()) rel = p.pressed, lookDrawn = true;
        if (look == Look::Active && !p.active.empty()) rel = p.active, lookDrawn = true;
        if ((look == Look::Disabled || look == Look::Locked) && !p.disabled.empty()) rel = p.disabled, lookDrawn = true;
        auto src = picture(rel);
        if (!src) src = picture(p.normal), lookDrawn = false;
        if (!src) return Image();
        const double scale = std::clamp(std::min(static_cast<double>(h) / src->h, static_cast<double>(w) / src->w) * 0.9,
                                        1.0, 2.6);
        return ui::nineSlice(*src, w, h, p.edge, scale);
    }

    // The icon of frame `pos`, prepared (face cut, recoloured, masked).
    std::optional<Image> icon(const ui::Entry& e, int pos) {
        if (e.units) {
            Image still = scene::unitStill(ctx, pos);
            if (still.empty()) return std::nullopt;
            return still;
        }
        if (e.icons.empty()) return std::nullopt;
        const ui::Icon& ic = e.icons[static_cast<size_t>(((pos - 1) / std::max(1, e.every)) % e.icons.size())];
        if (ic.path.empty()) return std::nullopt;
        auto src = picture(ic.path);
        if (!src) return std::nullopt;
        // A picture's empty margin would shrink it in its room: only its
        // visible part counts.
        Image img = e.face ? ui::faceOf(*src, ic.crop[0], ic.crop[1], ic.crop[2]) : crop(*src, opaqueBounds(*src, 8));
        if (img.empty()) img = *src;
        if (!e.team.empty())
            if (const TeamColours* tc = ctx.teamColours())
                if (auto r = tc->ranges.find(e.team); r != tc->ranges.end()) {
                    recolour(img, r->second, tc->palette);
                    ui::recolourGreen(img, r->second);
                }
        return img;
    }

    bool sourcesPresent(const ui::Entry& e) {
        if (!e.plate.empty()) {
            auto it = table.plates.find(e.plate);
            if (it == table.plates.end() || !picture(it->second.normal)) return false;
        }
        for (const auto& ic : e.icons)
            if (!ic.path.empty() && !picture(ic.path)) return false;
        return e.overlay.empty() || picture(e.overlay);
    }

    // Draws frame `pos` of the entry into a picture the size of box v.
    Image frame(const ui::Entry& e, const cat::Sheet* s, int pos, int frames, const Box& v) {
        Image art(v.w, v.h);
        const FrameLook fl = lookOf(s, pos);
        const Box whole{0, 0, v.w, v.h};
        if (!e.style.empty()) return styled(e, s, pos, frames, v);

        bool lookDrawn = false;
        int margin = 0;
        if (!e.plate.empty()) {
            const ui::Plate& p = table.plates.at(e.plate);
            Image pl = plate(p, fl.look, v.w, v.h, lookDrawn);
            draw(art, pl, 0, 0);
            margin = std::max(4, static_cast<int>(std::min(v.w, v.h) * 0.16));
        }
        const int push = fl.look == Look::Pressed ? std::max(1, v.h / 40) : 0;
        const bool hasLabel = !e.labels.empty() && !e.labels[static_cast<size_t>((pos - 1) % e.labels.size())].empty();
        if (auto ic = icon(e, pos)) {
            Box room = inset(whole, margin);
            if (hasLabel && e.caption) room.h = std::max(1, room.h * 3 / 4);
            room.w = std::max(1, static_cast<int>(room.w * e.iconScale));
            room.h = std::max(1, static_cast<int>(room.h * e.iconScale));
            room.x = (v.w - room.w) / 2;
            if (!(hasLabel && e.caption)) room.y = (v.h - room.h) / 2;
            room.y += push;
            if (e.anchorTopLeft) {
                const double k = e.scales.empty() ? 1.0 : e.scales[static_cast<size_t>((pos - 1) % e.scales.size())];
                const Image sc = scaledBy(*ic, k);
                draw(art, sc, 0, 0);
            } else if (e.round) {
                const int side = std::min(room.w, room.h);
                Image face = scaled(*ic, side, side);
                ui::roundMask(face);
                const int fx = room.x + (room.w - side) / 2, fy = room.y + (room.h - side) / 2;
                ui::fillRound(art, Box{fx - 1, fy - 1, side + 2, side + 2}, RGBA{20, 16, 12, 255});
                draw(art, face, fx, fy);
                ui::ring(art, fx + side / 2, fy + side / 2, side / 2 + 1, std::max(2, side / 22), RGBA{196, 160, 88, 255});
            } else {
                fit(art, *ic, room, false, e.maxScale);
            }
            if (!e.overlay.empty())
                if (auto ov = picture(e.overlay)) {
                    const int side = std::max(4, std::min(room.w, room.h) / 2);
                    fit(art, *ov, Box{room.x + room.w - side, room.y + room.h - side, side, side}, false, 4.0);
                }
        }
        if (hasLabel) {
            const std::string& t = e.labels[static_cast<size_t>((pos - 1) % e.labels.size())];
            const int maxW = std::max(8, v.w - 2 * margin - 4);
            int size = static_cast<int>(v.h * (e.caption ? 0.2 : (e.plate.empty() ? 0.8 : 0.4)));
            size = std::clamp(size, 8, 72);
            const int cy = e.caption ? v.h - margin - size / 2 - v.h / 30 : v.h / 2;
            ui::label(art, t, v.w / 2, cy + push, size, kGold, e.font.empty() ? table.font : e.font, maxW);
        }
        if (!lookDrawn) ui::applyLook(art, fl.look);
        if (fl.look == Look::Active) ui::glowRim(art, whole, std::max(3, std::min(v.w, v.h) / 12), RGBA{255, 214, 90, 230});
        if (fl.loop >= 0) ui::brighten(art, 0.16 * (0.5 - 0.5 * std::cos(2 * kPi * fl.loop)));
        if (e.fade && frames > 1) fade(art, 1.0 - 0.7 * (pos - 1.0) / (frames - 1.0));
        if (e.pulse) fade(art, frames > 1 ? std::sin(kPi * (pos - 1.0) / (frames - 1.0)) : 0.0);
        if (e.shine && frames > 1) ui::brighten(art, 0.3 * std::sin(kPi * (pos - 1.0) / (frames - 1.0)));
        return art;
    }

    Image styled(const ui::Entry& e, const cat::Sheet* s, int pos, int frames, const Box& v) {
        Image art(v.w, v.h);
        const Box whole{0, 0, v.w, v.h};
        const double t = frames > 1 ? (pos - 1.0) / (frames - 1.0) : 1.0;
        const RGBA c = e.colour;
        auto shade = [](RGBA x, double k) {
            return RGBA{static_cast<uint8_t>(std::min(255.0, x.r * k)), static_cast<uint8_t>(std::min(255.0, x.g * k)),
                        static_cast<uint8_t>(std::min(255.0, x.b * k)), x.a};
        };
        if (e.style == "bar") {
            // The whole track when the catalogue gives one; else the frame
            // holds just the filled part.
            const Box track = trackBox(s, Box{v.x, v.y, v.w, v.h});
            if (s && s->art.contains("box")) {
                const Box local{track.x - v.x, track.y - v.y, track.w, track.h};
                ui::fillBox(art, local, RGBA{16, 12, 8, 230});
                const int fill = static_cast<int>(std::lround((local.w - 2) * t));
                if (fill > 0)
                    ui::gradientBox(art, Box{local.x + 1, local.y + 1, fill, std::max(1, local.h - 2)}, shade(c, 1.35), shade(c, 0.7));
            } else {
                ui::gradientBox(art, whole, shade(c, 1.35), shade(c, 0.7));
            }
        } else if (e.style == "cover") {
            ui::fillBox(art, whole, RGBA{8, 6, 4, 170});
        } else if (e.style == "pie") {
            const int r = std::min(v.w, v.h) / 2;
            ui::fillRound(art, whole, RGBA{20, 16, 12, 220});
            ui::pie(art, v.w / 2, v.h / 2, r - 2, t, RGBA{c.r, c.g, c.b, 200});
            if (auto ic = icon(e, pos)) fit(art, *ic, inset(whole, r / 3));
            ui::ring(art, v.w / 2, v.h / 2, r, std::max(2, r / 9), RGBA{196, 160, 88, 255});
        } else if (e.style == "ring") {
            const int r = std::min(v.w, v.h) / 2 - 1;
            ui::ring(art, v.w / 2, v.h / 2, r, std::max(3, r / 12), RGBA{255, 214, 90, 240});
            ui::ring(art, v.w / 2, v.h / 2, r - std::max(3, r / 12), 2, RGBA{120, 80, 20, 200});
        } else if (e.style == "bubble") {
            // A light speech bubble where the game writes its words in black:
            // a line or two along the top right of the grown box, the speaker
            // below its middle. Laid out on the grown box (220 x 120) and
            // scaled with it, so it grows as the box does.
            const double kx = v.w / 220.0, ky = v.h / 120.0;
            const Box b{static_cast<int>(52 * kx), 0, std::max(4, static_cast<int>(168 * kx)), std::max(4, static_cast<int>(44 * ky))};
            const RGBA rim{74, 52, 26, 245}, fill{246, 238, 214, 245};
            const int r = std::max(2, std::min(b.w, b.h) / 3);
            const double ax = b.x + b.w * 0.3, ay = b.y + b.h, hx = 110 * kx, hy = 62 * ky;
            for (const double f : {0.45, 0.8}) {
                const int d = std::max(2, static_cast<int>((f < 0.5 ? 12 : 7) * std::min(kx, ky)));
                const Box dot{static_cast<int>(ax + (hx - ax) * f) - d / 2, static_cast<int>(ay + (hy - ay) * f) - d / 2, d, d};
                ui::fillRound(art, dot, rim);
                ui::fillRound(art, inset(dot, 1), fill);
            }
            ui::fillRoundedBox(art, b, r, rim);
            ui::fillRoundedBox(art, inset(b, 2), r - 2, fill);
        } else if (e.style == "disc") {
            ui::fillRound(art, whole, RGBA{24, 30, 40, 235});
            const int r = std::min(v.w, v.h) / 2;
            ui::ring(art, v.w / 2, v.h / 2, r, std::max(3, r / 14), RGBA{150, 116, 60, 255});
        } else if (e.style == "marks") {
            // Frame k shows k - 1 of the frames - 1 marks, side by side.
            const int slots = std::max(1, frames - 1), lit = pos - 1;
            const Box track = trackBox(s, v);
            const Box local{track.x - v.x, track.y - v.y, track.w, track.h};
            const int d = std::min(local.h, local.w / slots);
            for (int k = 0; k < lit; ++k) {
                const int cx = local.x + local.w * (2 * k + 1) / (2 * slots), cy = local.y + local.h / 2;
                ui::fillRound(art, Box{cx - d / 2, cy - d / 2, d, d}, RGBA{60, 40, 10, 255});
                ui::fillRound(art, Box{cx - d / 2 + 2, cy - d / 2 + 2, d - 4, d - 4}, c);
                ui::fillRound(art, Box{cx - d / 5, cy - d / 3, d / 3, d / 4}, RGBA{255, 250, 220, 200});
            }
        } else if (e.style == "count") {
            // Frame k lights k - 1 of the icon's places; the others stay dim.
            const int slots = std::max(1, frames - 1), lit = pos - 1;
            if (auto ic = icon(e, 1)) {
                const int side = std::min(v.h, v.w / slots);
                for (int k = 0; k < slots; ++k) {
                    Image one = scaled(*ic, side, side);
                    if (k >= lit) ui::applyLook(one, Look::Disabled), fade(one, 0.6);
                    draw(art, one, v.w * (2 * k + 1) / (2 * slots) - side / 2, (v.h - side) / 2);
                }
            }
        } else if (e.style == "smoke") {
            // Soft grey puffs filling the burst's part of the cell, thinning
            // as it spreads.
            const double a = 0.85 * (1.0 - 0.75 * t);
            for (int k = 0; k < 7; ++k) {
                const double fx = 0.5 + 0.36 * std::cos(k * 2.4), fy = 0.5 + 0.3 * std::sin(k * 1.7);
                const int cx = static_cast<int>(v.w * fx), cy = static_cast<int>(v.h * fy);
                // Inside the frame's part of the cell, which cuts off anything beyond it.
                const int room = std::min({cx, cy, v.w - cx, v.h - cy});
                const int r = std::min(room, std::max(2, static_cast<int>(std::min(v.w, v.h) * (0.32 + 0.06 * (k % 3)))));
                if (r < 2) continue;
                for (int i = r; i > 0; i -= std::max(1, r / 6))
                    ui::fillRound(art, Box{cx - i, cy - i, 2 * i, 2 * i},
                                  RGBA{c.r, c.g, c.b, static_cast<uint8_t>(std::clamp(40.0 * a, 0.0, 255.0))});
            }
        } else if (e.style == "dots") {
            // A dotted route along the longer side of the frame's part.
            const bool tall = v.h >= v.w;
            const int d = std::max(2, (tall ? v.w : v.h) * 2 / 3), step = d * 2;
            const int len = tall ? v.h : v.w;
            for (int at = d / 2; at + d / 2 <= len; at += step) {
                const int cx = tall ? v.w / 2 : at, cy = tall ? v.h - at : v.h / 2;
                ui::fillRound(art, Box{cx - d / 2, cy - d / 2, d, d}, RGBA{60, 40, 10, 230});
                ui::fillRound(art, Box{cx - d / 2 + 1, cy - d / 2 + 1, d - 2, d - 2}, c);
            }
        } else if (e.style == "crystal") {
            // A crystal's place above a flag: the first frame is the empty
            // socket, the frames between grow the crystal into it, and the
            // last one shows it lit in a gold ring, so a still on either end
            // tells at a glance whether the crystal was won.
            const int side = std::max(4, std::min(v.w, v.h));
            const int cx = v.w / 2, cy = v.h / 2, rim = std::max(2, side / 10);
            ui::fillRound(art, Box{cx - side / 2, cy - side / 2, side, side}, RGBA{18, 14, 10, 210});
            const bool lit = pos == frames && frames > 1;
            ui::ring(art, cx, cy, side / 2, rim, lit ? RGBA{255, 214, 90, 255} : RGBA{110, 84, 46, 255});
            if (pos > 1)
                if (auto ic = icon(e, pos)) {
                    const double k = frames > 2 ? 0.3 + 0.7 * (pos - 2.0) / (frames - 2.0) : 1.0;
                    const int inner = std::max(2, static_cast<int>((side - 2 * rim) * k));
                    fit(art, *ic, Box{cx - inner / 2, cy - inner / 2, inner, inner}, false, e.maxScale);
                }
        } else if (e.style == "glint") {
            // A light that swells and fades over the frames.
            const double k = std::sin(kPi * t);
            const int r = std::max(1, static_cast<int>(std::min(v.w, v.h) / 2 * (0.3 + 0.7 * k)));
            for (int i = r; i > 0; i -= std::max(1, r / 8))
                ui::fillRound(art, Box{v.w / 2 - i, v.h / 2 - i, 2 * i, 2 * i},
                              RGBA{c.r, c.g, c.b, static_cast<uint8_t>(std::clamp(60.0 * k, 0.0, 255.0))});
        }
        return art;
    }
};

// One job per sheet: every frame painted, then the atlas replaced.
void composeSheet(Context& ctx, const ui::Table& table, const cat::Catalogue& catalogue, const std::string& name,
                  const ui::Entry& e) {
    Painter p{ctx, table};
    if (!p.sourcesPresent(e)) {
        ctx.kept(name, "a package picture it needs is not installed");
        return;
    }
    std::string err;
    auto sheet = Sheet::open(ctx, effectSheet(name), err);
    if (!sheet) {
        ctx.fail(name + ": " + err);
        return;
    }
    const cat::Sheet* cs = catalogue.find(name);
    const int n = sheet->frameCount();
    for (int pos = 1; pos <= n; ++pos) {
        if (cs && pos <= static_cast<int>(cs->blank.size()) && cs->blank[pos - 1]) continue;
        Box v = sheet->visible(pos);
        // The picture is painted into what is left of the box below the clear rows.
        if (const int cut = std::min(v.h - 1, e.clearAbove - v.y); cut > 0) {
            v.y += cut;
            v.h -= cut;
        }
        Image cell(sheet->cellW(pos), sheet->cellH(pos));
        draw(cell, p.frame(e, cs, pos, n, v), v.x, v.y);
        sheet->paintFrame(pos, cell);
    }
    if (!sheet->save(err)) {
        ctx.fail(name + ": " + err);
        return;
    }
    ctx.composed();
}

// A plain picture the code names by path, at the placeholder's size.
void composeImage(Context& ctx, const ui::Table& table, const std::string& path, const ui::ImageEntry& e) {
    const auto dst = ctx.asset(path);
    if (!dst) {
        ctx.fail(path + ": not a plain relative path");
        return;
    }
    int w = 0, h = 0;
    std::error_code ec;
    Image old;
    std::string err;
    if (!fs::is_regular_file(*dst, ec) || !loadPicture(*dst, old, err)) {
        ctx.fail(path + ": no placeholder to replace");
        return;
    }
    w = old.w;
    h = old.h;
    Image out(w, h);
    if (!e.picture.empty()) {
        auto pic = ctx.sourcePicture(e.picture);
        if (!pic) {
            ctx.kept(path, "its picture is not installed");
            return;
        }
        // Cover the whole image, cut evenly at the sides that overflow.
        const double k = std::max(static_cast<double>(w) / pic->w, static_cast<double>(h) / pic->h);
        const Image big = scaled(*pic, std::max(w, static_cast<int>(std::ceil(pic->w * k))),
                                 std::max(h, static_cast<int>(std::ceil(pic->h * k))));
        draw(out, big, (w - big.w) / 2, (h - big.h) / 2);
        if (e.dim > 0) ui::fillBox(out, Box{0, 0, w, h}, RGBA{0, 0, 0, static_cast<uint8_t>(255 * e.dim)});
    }
    if (!e.dialog.empty()) {
        const Box b = e.box[2] > 0 && e.box[3] > 0 ? Box{e.box[0], e.box[1], std::min(e.box[2], w - e.box[0]), std::min(e.box[3], h - e.box[1])}
                                                   : Box{e.margin, e.margin, w - 2 * e.margin, h - 2 * e.margin};
        Image frame = ui::dialogFrame(ctx, e.dialog, b.w, b.h);
        if (frame.empty()) {
            ctx.kept(path, "its dialog frame is not installed");
            return;
        }
        if (e.alpha < 1) fade(frame, e.alpha);
        draw(out, frame, b.x, b.y);
    }
    if (!e.icon.empty()) {
        auto ic = ctx.sourcePicture(e.icon);
        if (!ic) {
            ctx.kept(path, "its icon is not installed");
            return;
        }
        const Box whole{0, 0, w, h};
        if (e.disc) {
            ui::fillRound(out, whole, RGBA{24, 30, 40, 235});
            ui::ring(out, w / 2, h / 2, std::min(w, h) / 2, std::max(2, std::min(w, h) / 14), RGBA{196, 160, 88, 255});
        }
        const Image shown = crop(*ic, opaqueBounds(*ic, 8));
        fit(out, shown.empty() ? *ic : shown, inset(whole, e.disc ? std::min(w, h) / 5 : std::max(e.margin, std::min(w, h) / 12)),
            e.iconBottom);
    }
    if (e.disc && e.icon.empty()) {
        ui::fillRound(out, Box{0, 0, w, h}, RGBA{24, 30, 40, 235});
        ui::ring(out, w / 2, h / 2, std::min(w, h) / 2, std::max(2, std::min(w, h) / 14), RGBA{196, 160, 88, 255});
    }
    if (!e.title.empty()) {
        if (e.disc) {
            ui::label(out, e.title, w / 2, h / 2, std::max(8, h / 2), kGold, "Baldur", w * 3 / 4);
        } else {
            // A strip has its title in the middle, a panel at its top.
            const bool strip = h <= 120;
            const int size = std::clamp(e.titleSize > 0 ? e.titleSize : (strip ? h * 2 / 5 : h / 9), 10, 160);
            const int x = e.titleAt[0] >= 0 ? e.titleAt[0] : w / 2;
            const int y = e.titleAt[1] >= 0 ? e.titleAt[1] : strip ? h / 2 : e.margin + std::max(size, h / 12);
            const int room = e.titleAt[0] >= 0 ? 2 * std::min(x, w - x) - 20 : w - 2 * e.margin - 40;
            ui::label(out, e.title, x, y, size, kGold, "Baldur", room);
        }
    }
    int y = e.linesTop > 0 ? e.linesTop : h / 3;
    for (const auto& line : e.lines) {
        const bool head = !line.empty() && line.front() == '#';
        const std::string t = head ? line.substr(1) : line;
        const int size = head ? e.lineSize + 8 : e.lineSize;
        ui::label(out, t, w / 2, y, size, head ? kGold : RGBA{235, 230, 215, 255}, head ? "Baldur" : "Comic Sans MS",
                  w - 2 * e.margin - 80);
        y += size + size / 2;
    }
    if (e.grid)
        for (int row = 0; row < e.grid->count[1]; ++row)
            for (int col = 0; col < e.grid->count[0]; ++col) {
                const auto& g = *e.grid;
                const Box b{g.box[0] + col * g.step[0], g.box[1] + row * g.step[1], g.box[2], g.box[3]};
                ui::fillBox(out, b, RGBA{90, 66, 30, g.colour.a});
                ui::gradientBox(out, inset(b, 1), g.colour, RGBA{static_cast<uint8_t>(g.colour.r * 0.88),
                                                                    static_cast<uint8_t>(g.colour.g * 0.88),
                                                                    static_cast<uint8_t>(g.colour.b * 0.88), g.colour.a});
            }
    for (const auto& k : e.sockets) {
        const Box b{k[0] - k[2], k[1] - k[2], 2 * k[2], 2 * k[2]};
        ui::fillRound(out, b, RGBA{16, 20, 28, 235});
        ui::ring(out, k[0], k[1], k[2], std::max(2, k[2] / 7), RGBA{196, 160, 88, 255});
    }
    for (const auto& c : e.captions)
        ui::label(out, c.text, c.at[0], c.at[1], c.size, kGold, "Baldur", std::max(20, 2 * std::min(c.at[0], w - c.at[0])));
    for (const auto& m : e.marks) {
        auto ic = ctx.sourcePicture(m.icon);
        if (!ic) {
            ctx.kept(path, "a mark's picture is not installed");
            return;
        }
        const Image shown = crop(*ic, opaqueBounds(*ic, 8));
        fit(out, shown.empty() ? *ic : shown, Box{m.box[0], m.box[1], m.box[2], m.box[3]}, false, 4.0);
    }
    if (!savePicture(out, *dst, err)) {
        ctx.fail(path + ": " + err);
        return;
    }
    ctx.composed();
}

}  // namespace

int composeInterface(Context& ctx) {
    auto reader = ctx.table("interface.json");
    if (!reader) return 0;
    cat::Catalogue catalogue;
    std::string err;
    if (!cat::loadDir((ctx.options().data / "sheets").string(), catalogue, err)) {
        ctx.fail(err);
        return 1;
    }
    ui::Table table;
    if (!ui::readTable(*reader, catalogue, table)) {
        ctx.fail(reader->error());
        return 1;
    }
    std::vector<std::function<void()>> jobs;
    for (const auto& [name, entry] : table.sheets)
        jobs.push_back([&ctx, &table, &catalogue, name = name, &entry] { composeSheet(ctx, table, catalogue, name, entry); });
    for (const auto& [path, entry] : table.images)
        jobs.push_back([&ctx, &table, path = path, &entry] { composeImage(ctx, table, path, entry); });
    ui::helpJobs(ctx, table, catalogue, jobs);
    ctx.run(jobs);
    return 0;
}

}  // namespace art
