/*
 * Turns the parsed table into a Table of plain structs, checking each value as it is read.
 * readTable walks the root in a fixed order, plates first, because readEntry looks up an entry's
 * plate among those already stored. The small readers hand back a usable value even after a failed
 * check, so reading goes on and one run can report many mistakes. The errors gather in the reader,
 * and its final ok() alone decides the result.
 */
#include "InterfaceTable.h"

#include <set>

namespace art::ui {

namespace {

using Value = DataReader::Value;

// readEntry refuses a style that is not listed here, so a new one has to be added before a table
// can name it.
const std::set<std::string> kStyles = {"bar", "cover", "pie", "ring", "disc", "marks", "count", "glint", "smoke", "dots", "bubble", "crystal"};

// Keys other than these are typing mistakes that would silently do nothing.
void onlyKeys(const Value& obj, const std::set<std::string>& known) {
    // The failure is put on the unknown key's own value, so the report points at that field, and
    // the loop goes on to the remaining keys.
    for (const auto& k : obj.keys())
        if (!known.count(k)) obj.get(k).fail("unknown key");
}

// An unsafe path is still returned after the failure is recorded, so callers must not use the
// result before readTable has reported success. Empty text skips the relative-path check.
std::string path(const Value& v) {
    const std::string rel = v.asText(true);
    if (!rel.empty() && !Context::safeRelative(rel)) v.fail("\"" + rel + "\" is not a plain relative path");
    return rel;
}

// A missing key gives an empty string, which is how the structs say that a part is not wanted;
// backdrop, for one, then draws no dialog frame.
std::string optPath(const Value& obj, const char* key) { return obj.has(key) ? path(obj.get(key)) : std::string(); }

// Takes either a bare path or an object with a picture and an optional crop. A value that is
// neither leaves the path empty.
Icon readIcon(const Value& v) {
    Icon ic;
    if (v.isText()) {
        ic.path = path(v);
        return ic;
    }
    const Value o = v.asObject();
    if (!o.present()) return ic;
    onlyKeys(o, {"picture", "crop"});
    ic.path = path(o.get("picture"));
    if (o.has("crop")) {
        // Exactly three numbers, matching the size of Icon::crop. Zero is allowed because a side
        // of 0 asks for the face to be found from the picture.
        const Value c = o.list("crop", 3, 3);
        for (size_t i = 0; i < c.size(); ++i) ic.crop[i] = c.at(i).asInt(0, 4096);
    }
    return ic;
}

// Lets a table write a single value where a list of one would do: "a" and ["a"] both give one
// entry. An empty list is an error, since frames pick an entry modulo the count.
template <class T, class F>
std::vector<T> oneOrList(const Value& v, F read) {
    std::vector<T> out;
    if (v.isList()) {
        for (size_t i = 0; i < v.size(); ++i) out.push_back(read(v.at(i)));
        if (out.empty()) v.fail("expected at least one entry");
    } else {
        out.push_back(read(v));
    }
    return out;
}

// The table passed in must already hold its plates, or every plate name would be reported as
// unknown.
Entry readEntry(const Value& o, const Table& t) {
    Entry e;
    onlyKeys(o, {"plate", "icon", "every", "label", "caption", "iconScale", "maxScale", "face", "round", "team", "style",
                 "colour", "anchor", "scales", "fade", "overlay", "pulse", "units", "shine", "font", "clearAbove"});
    e.plate = o.textOr("plate", "");
    if (!e.plate.empty() && !t.plates.count(e.plate)) o.get("plate").fail("no plate \"" + e.plate + "\" in plates");
    if (o.has("icon")) e.icons = oneOrList<Icon>(o.get("icon"), readIcon);
    // At least 1, because the frame number is divided by it. With every 2 and three icons, frames
    // 1 and 2 take icon 0, frames 5 and 6 icon 2, and frame 7 gives 6 / 2 = 3, mod 3 = 0, the
    // first again.
    e.every = o.integerOr("every", 1, 1, 1000);
    if (o.has("label"))
        e.labels = oneOrList<std::string>(o.get("label"), [](const Value& v) { return v.asText(); });
    e.caption = o.flagOr("caption", false);
    e.iconScale = o.numOr("iconScale", 1.0, 0.05, 1.0);
    e.maxScale = o.numOr("maxScale", 3.0, 0.1, 16.0);
    e.face = o.flagOr("face", false);
    e.round = o.flagOr("round", false);
    e.team = o.textOr("team", "");
    e.style = o.textOr("style", "");
    if (!e.style.empty() && !kStyles.count(e.style)) o.get("style").fail("no such style");
    if (o.has("colour")) {
        const Value c = o.list("colour", 3, 3);
        e.colour = RGBA{static_cast<uint8_t>(c.at(0).asInt(0, 255)), static_cast<uint8_t>(c.at(1).asInt(0, 255)),
                        static_cast<uint8_t>(c.at(2).asInt(0, 255)), 255};
    }
    // The key is a choice with one legal value so far; leaving it out keeps the flag false.
    if (o.has("anchor")) {
        if (o.text("anchor") != "topLeft") o.get("anchor").fail("expected \"topLeft\"");
        e.anchorTopLeft = true;
    }
    if (o.has("scales")) {
        const Value s = o.list("scales", 1);
        for (size_t i = 0; i < s.size(); ++i) e.scales.push_back(s.at(i).asNum(0.05, 4.0));
    }
    e.fade = o.flagOr("fade", false);
    e.overlay = optPath(o, "overlay");
    e.pulse = o.flagOr("pulse", false);
    e.units = o.flagOr("units", false);
    e.shine = o.flagOr("shine", false);
    e.font = o.textOr("font", "");
    e.clearAbove = o.integerOr("clearAbove", 0, 0, 4096);
    // Settings such as overlay, pulse or shine only modify a drawing, so they do not count here.
    // The units flag does, as it supplies the icon itself.
    if (e.style.empty() && e.plate.empty() && e.icons.empty() && e.labels.empty() && !e.units)
        o.fail("draws nothing: give a plate, an icon, a label or a style");
    return e;
}

ImageEntry readImage(const Value& o) {
    ImageEntry e;
    onlyKeys(o, {"picture", "dim", "icon", "disc", "iconBottom", "dialog", "margin", "box", "alpha", "title", "titleSize", "lines", "lineSize", "linesTop", "marks", "titleAt", "grid", "captions", "sockets"});
    e.picture = optPath(o, "picture");
    e.dim = o.numOr("dim", 0, 0, 1);
    e.icon = optPath(o, "icon");
    e.disc = o.flagOr("disc", false);
    e.iconBottom = o.flagOr("iconBottom", false);
    e.dialog = optPath(o, "dialog");
    e.margin = o.integerOr("margin", 0, 0, 400);
    // Left out, the box stays all zero and the dialog is placed by its margin instead.
    if (o.has("box")) {
        const Value b = o.list("box", 4, 4);
        for (size_t i = 0; i < b.size(); ++i) e.box[i] = b.at(i).asInt(0, 4096);
    }
    e.alpha = o.numOr("alpha", 1, 0, 1);
    e.title = o.textOr("title", "");
    e.titleSize = o.integerOr("titleSize", 0, 0, 200);
    // The default of -1, -1 means not given, so 0, 0 remains a real position.
    if (o.has("titleAt")) {
        const Value a = o.list("titleAt", 2, 2);
        for (size_t i = 0; i < a.size(); ++i) e.titleAt[i] = a.at(i).asInt(0, 4096);
    }
    if (o.has("lines")) {
        const Value l = o.list("lines");
        for (size_t i = 0; i < l.size(); ++i) e.lines.push_back(l.at(i).asText());
    }
    e.lineSize = o.integerOr("lineSize", 22, 6, 120);
    e.linesTop = o.integerOr("linesTop", 0, 0, 4000);
    if (o.has("marks")) {
        const Value l = o.list("marks", 1);
        for (size_t i = 0; i < l.size(); ++i) {
            const Value m = l.at(i).asObject();
            // A mark that is not an object is passed over, and the rest are still read.
            if (!m.present()) continue;
            onlyKeys(m, {"icon", "box"});
            ImageEntry::Mark mk;
            mk.icon = path(m.get("icon"));
            const Value b = m.list("box", 4, 4);
            for (size_t k = 0; k < b.size(); ++k) mk.box[k] = b.at(k).asInt(0, 4096);
            e.marks.push_back(mk);
        }
    }
    if (o.has("grid")) {
        const Value g = o.get("grid").asObject();
        if (g.present()) {
            onlyKeys(g, {"box", "step", "count", "colour"});
            ImageEntry::Grid gr;
            const Value b = g.list("box", 4, 4), st = g.list("step", 2, 2), n = g.list("count", 2, 2);
            for (size_t k = 0; k < b.size(); ++k) gr.box[k] = b.at(k).asInt(0, 4096);
            for (size_t k = 0; k < st.size(); ++k) gr.step[k] = st.at(k).asInt(0, 4096);
            // At least one plate each way. A box at x 10 with step 60 and count 3 across puts
            // plates at 10, 70 and 130.
            for (size_t k = 0; k < n.size(); ++k) gr.count[k] = n.at(k).asInt(1, 64);
            // Four numbers here, the last being the opacity, where an entry's colour has three and
            // is always opaque. Without the key the struct's own colour stays.
            if (g.has("colour")) {
                const Value c = g.list("colour", 4, 4);
                gr.colour = RGBA{static_cast<uint8_t>(c.at(0).asInt(0, 255)), static_cast<uint8_t>(c.at(1).asInt(0, 255)),
                                 static_cast<uint8_t>(c.at(2).asInt(0, 255)), static_cast<uint8_t>(c.at(3).asInt(0, 255))};
            }
            e.grid = gr;
        }
    }
    if (o.has("captions")) {
        const Value l = o.list("captions", 1);
        for (size_t i = 0; i < l.size(); ++i) {
            const Value c = l.at(i).asObject();
            if (!c.present()) continue;
            onlyKeys(c, {"text", "at", "size"});
            ImageEntry::Caption cap;
            cap.text = c.text("text", true);
            const Value a = c.list("at", 2, 2);
            for (size_t k = 0; k < a.size(); ++k) cap.at[k] = a.at(k).asInt(0, 4096);
            cap.size = c.integerOr("size", 22, 6, 120);
            e.captions.push_back(cap);
        }
    }
    if (o.has("sockets")) {
        const Value l = o.list("sockets", 1);
        for (size_t i = 0; i < l.size(); ++i) {
            // Each socket is a bare triple rather than an object, with a radius of at least 2.
            const Value k = l.at(i).asList(3, 3);
            if (!k.present()) continue;
            e.sockets.push_back({k.at(0).asInt(0, 4096), k.at(1).asInt(0, 4096), k.at(2).asInt(2, 400)});
        }
    }
    // A grid, captions or sockets alone are not enough, as they only add to a picture.
    if (e.picture.empty() && e.icon.empty() && !e.disc && e.dialog.empty() && e.title.empty() && e.lines.empty() &&
        e.marks.empty())
        o.fail("draws nothing: give a picture, a disc, a dialog, a title or lines");
    return e;
}

// Serves both the pages and the book pictures. The picture is required because backdrop cannot
// start without one, and dim stays within 0 to 1 because backdrop multiplies it by 255 into a
// byte: 0.5 gives 127.
HelpLook readHelp(const Value& o) {
    HelpLook h;
    onlyKeys(o, {"picture", "dim", "dialog", "margin", "alpha", "emblem"});
    h.picture = path(o.get("picture"));
    h.dim = o.numOr("dim", 0, 0, 1);
    h.dialog = optPath(o, "dialog");
    h.margin = o.integerOr("margin", 0, 0, 400);
    h.alpha = o.numOr("alpha", 1, 0, 1);
    h.emblem = optPath(o, "emblem");
    return h;
}

}  // namespace

bool readTable(DataReader& reader, const SheetCatalogue::Catalogue& catalogue, Table& out) {
    Value root = reader.root();
    // The "about" key is accepted but never read, which leaves room for a note in the table.
    onlyKeys(root, {"about", "font", "plates", "sheets", "images", "help"});
    // The fallback is the value already in the table, so a missing font keeps the struct's
    // default.
    out.font = root.textOr("font", out.font, true);
    const Value plates = root.object("plates");
    for (const auto& name : plates.keys()) {
        const Value p = plates.get(name).asObject();
        if (!p.present()) continue;
        onlyKeys(p, {"normal", "pressed", "active", "disabled", "edge"});
        Plate pl;
        pl.normal = path(p.get("normal"));
        pl.pressed = optPath(p, "pressed");
        pl.active = optPath(p, "active");
        pl.disabled = optPath(p, "disabled");
        pl.edge = p.integerOr("edge", 6, 0, 200);
        out.plates[name] = pl;
    }
    const Value sheets = root.object("sheets");
    for (const auto& name : sheets.keys()) {
        const Value o = sheets.get(name).asObject();
        if (!o.present()) continue;
        const SheetCatalogue::Sheet* s = catalogue.find(name);
        // The sheet must be both listed and generated; otherwise its entry is skipped and never
        // reaches the table.
        if (!s || !s->generated()) {
            o.fail("the catalogue has no generated sheet of that name");
            continue;
        }
        out.sheets[name] = readEntry(o, out);
    }
    if (root.has("images")) {
        const Value images = root.object("images");
        // Gathered once so that each image key is a set lookup rather than a scan of the
        // catalogue.
        std::set<std::string> known;
        for (const auto& img : catalogue.images) known.insert(img.path);
        for (const auto& p : images.keys()) {
            const Value o = images.get(p).asObject();
            if (!o.present()) continue;
            if (!known.count(p)) {
                o.fail("the catalogue lists no image of that path");
                continue;
            }
            out.images[p] = readImage(o);
        }
    }
    // Each look is optional by itself, and helpJobs makes no jobs for one that is unset.
    if (root.has("help")) {
        const Value help = root.object("help");
        onlyKeys(help, {"pages", "pictures"});
        if (help.has("pages"))
            if (const Value o = help.get("pages").asObject(); o.present()) out.helpPages = readHelp(o);
        if (help.has("pictures"))
            if (const Value o = help.get("pictures").asObject(); o.present()) out.helpPictures = readHelp(o);
    }
    // On false the table may be partly filled and should be dropped.
    return reader.ok();
}

}  // namespace art::ui
