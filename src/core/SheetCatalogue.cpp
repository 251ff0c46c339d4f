/*
 * Reads the JSON catalogue of sprite sheets and single images into one Catalogue, and checks the
 * descriptors and pictures among the assets against it. Each catalogue file goes through
 * parseCatalogue, which fills the skin tables first because the sheets look them up by name; a
 * sheet's frame order and frame names are then worked out in full. The readers stop at the first
 * error, and the error text stays in the reader until parseCatalogue hands it out. The loaded
 * catalogue is one shared state, filled by load or by the first get, while validateData collects
 * the problems of all the art before it answers.
 */
#include "core/SheetCatalogue.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/DataReader.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace SheetCatalogue {

namespace {

using nlohmann::json;

// The biggest sheet the art needs is well below this; a larger number in a
// catalogue is a typing error, not a plan.
constexpr int kMaxFrames = 1000;
constexpr int kMaxCell = 2048;
constexpr int kMaxImage = 4096;

// A flag or family outside these two sets stops the load, so a new one must be added here before a
// catalogue can use it.
const std::set<std::string>& knownFlags() {
    static const std::set<std::string> f = {"rotated", "rotatedX", "boltUp", "foot",   "flushLeft",
                                            "tip",     "fill",     "pointer"};
    return f;
}
const std::set<std::string>& knownFamilies() {
    static const std::set<std::string> f = {"button", "icon",        "bar",   "projectile", "cast",
                                            "blood",  "unit effect", "hero effect", "trap", "scenery",
                                            "menu",   "cursor",      "text",  "unit"};
    return f;
}

using Value = DataReader::Value;

// A whole number lo..hi; false (with the error recorded) otherwise.
bool intIn(const Value& x, int lo, int hi, int& out) {
    const nlohmann::json* j = x.raw();
    // The test is made on the raw number, so 3.0 counts as whole and 3.5 does not. A missing or
    // non-numeric value becomes NaN, which fails the first condition.
    const double d = j && j->is_number() ? j->get<double>() : std::nan("");
    const bool good = std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi;
    out = x.asInt(lo, hi);
    return good;
}

// A pair of whole numbers, each lo..hi.
bool readPair(const Value& v, int& a, int& b, int lo, int hi) {
    Value p = v.asList(2, 2);
    return p.present() && intIn(p.at(0), lo, hi, a) && intIn(p.at(1), lo, hi, b);
}

// Each entry is [start, length], both at least 1. The end of a range is not compared with the
// sheet here; parseSheet does that later through highestFrameNamed. An absent list gives false.
bool readRangeList(const Value& v, std::vector<Range>& out) {
    Value list = v.asList();
    for (size_t i = 0; i < list.size(); ++i) {
        Range x;
        if (!readPair(list.at(i), x.start, x.length, 1, kMaxFrames)) return false;
        out.push_back(x);
    }
    return list.present();
}

bool readSkin(const Value& v, SkinTable& out) {
    std::vector<Range> list;
    if (!readRangeList(v, list)) return false;
    if (list.size() != 6) {
        v.fail("a skin table has six ranges");
        return false;
    }
    std::copy(list.begin(), list.end(), out.begin());
    return true;
}

// Frame names: an optional list of names, then a pattern whose run of '#'
// is a zero-padded counter starting at 'from', until the sheet is full.
bool expandNames(const Value& v, int frames, std::vector<std::string>& out) {
    // The names from head count towards the total, and the pattern fills only what is left. For 3
    // frames, head ["idle"] and pattern "run##" give idle, run01, run02. Without a pattern, head
    // must hold exactly as many names as there are frames.
    if (!v.asObject().present()) return false;
    Value head = v.opt("head").asList();
    for (size_t i = 0; i < head.size(); ++i) {
        const std::string n = head.at(i).asText(true);
        if (n.empty()) return false;
        out.push_back(n);
    }
    if (Value p = v.opt("pattern"); p.present()) {
        const std::string pat = p.asText();
        size_t a = pat.find('#');
        if (a == std::string::npos) {
            p.fail("has no '#' counter");
            return false;
        }
        size_t b = pat.find_first_not_of('#', a);
        if (b == std::string::npos) b = pat.size();
        const int from = v.integerOr("from", 1, 0, 99999);
        const size_t digits = b - a;
        for (int k = from; static_cast<int>(out.size()) < frames; ++k) {
            std::string num = std::to_string(k);
            // Numbers wider than the run of '#' are kept whole, not cut. With "run##" the name
            // after run99 is run100, which sorts before run99 and so fails the order check below.
            if (num.size() < digits) num.insert(0, digits - num.size(), '0');
            out.push_back(pat.substr(0, a) + num + pat.substr(b));
        }
    }
    if (static_cast<int>(out.size()) != frames) {
        v.fail(std::to_string(out.size()) + " names for " + std::to_string(frames) + " frames");
        return false;
    }
    // The names must rise strictly, which also rules out duplicates. checkLayout asks the same of
    // a descriptor, where the sorted place of a name has to equal its frame position.
    for (size_t i = 1; i < out.size(); ++i)
        if (!nameBefore(out[i - 1], out[i])) {
            v.fail("\"" + plat::printable(out[i - 1]) + "\" does not sort before \"" + plat::printable(out[i]) + "\"");
            return false;
        }
    return true;
}

// Works out, position by position, which picture and which placement each
// frame takes from the repeats, shifted pictures and blanks the catalogue
// states. Every reference points back to an earlier position.
bool expandOrder(const Value& e, Sheet& s) {
    const int n = s.frames;
    // pic[p] is the position whose picture p shows, and plc[p] the position whose placement it
    // uses. Both start as p itself. Index 0 is unused, so positions count from 1 as in the
    // catalogue.
    std::vector<int> pic(n + 1), plc(n + 1);
    std::vector<int> defined(n + 1, 0);
    std::vector<bool> blank(n + 1, false);
    for (int i = 1; i <= n; ++i) pic[i] = plc[i] = i;
    // Blanks, repeats and moved pictures share this one record, so a position can be described by
    // just one of the three lists, and once only.
    auto claim = [&](int pos, const Value& field) {
        if (defined[pos]) {
            field.fail("position " + std::to_string(pos) + " is described twice");
            return false;
        }
        defined[pos] = 1;
        return true;
    };
    Value blanks = e.opt("blank").asList();
    int first = 0;
    for (size_t k = 0; k < blanks.size(); ++k) {
        const Value f = blanks.at(k);
        int a = 0, b = 0;
        if (!readPair(f, a, b, 1, n) || a > b) {
            f.fail("not a range of positions");
            return false;
        }
        for (int p = a; p <= b; ++p) {
            if (!claim(p, f)) return false;
            // Every blank position refers to the first one listed, so they all share a single
            // blank: [[3, 4], [7, 7]] makes 3, 4 and 7 all point at 3.
            if (!first) first = p;
            blank[p] = true;
            pic[p] = plc[p] = first;
        }
    }
    std::vector<int> sameSrc(n + 1, 0), movedSrc(n + 1, 0);
    Value same = e.opt("same").asList();
    for (size_t k = 0; k < same.size(); ++k) {
        const Value f = same.at(k).asList(4, 4);
        if (!f.present()) return false;
        int v[4];
        // Read with loose bounds on purpose; the real limits depend on the number of frames and
        // are tested next. The first position must be at least 2, since position 1 has nothing
        // before it to repeat.
        for (size_t i = 0; i < 4; ++i) v[i] = f.at(i).asInt(-kMaxFrames, 100000);
        const int a = v[0], b = v[1], src = v[2], step = v[3];
        if (!e.raw() || a < 2 || b > n || a > b || step < -1 || step > 1) {
            f.fail("not [first, last, source, step]");
            return false;
        }
        for (int p = a; p <= b; ++p) {
            // A step of 1 repeats a run forwards, -1 backwards, and 0 holds one frame. [5, 7, 4,
            // -1] makes 5, 6 and 7 repeat 4, 3 and 2. The source may lie inside the run itself, as
            // in [3, 6, 1, 1], where 5 repeats 3, which repeats 1.
            const int t = src + step * (p - a);
            if (t < 1 || t >= p) {
                f.fail("position " + std::to_string(p) + " must repeat an earlier one");
                return false;
            }
            if (!claim(p, f)) return false;
            sameSrc[p] = t;
        }
    }
    Value moved = e.opt("moved").asList();
    for (size_t k = 0; k < moved.size(); ++k) {
        const Value f = moved.at(k);
        int p = 0, src = 0;
        if (!readPair(f, p, src, 1, n) || src >= p) {
            f.fail("not [position, earlier position]");
            return false;
        }
        if (!claim(p, f)) return false;
        movedSrc[p] = src;
    }
    // Must run upwards: every source lies before its position, so it is already resolved when it
    // is copied. That is how a chain of repeats ends at the position that first holds the picture,
    // without a search.
    for (int p = 1; p <= n; ++p) {
        if (sameSrc[p]) {
            const int t = sameSrc[p];
            pic[p] = pic[t];
            plc[p] = plc[t];
            blank[p] = blank[t];
        } else if (movedSrc[p]) {
            const int t = movedSrc[p];
            if (blank[t]) {
                e.failAt(".moved", "a blank can't be shown elsewhere");
                return false;
            }
            // Only the picture is taken over; plc[p] stays p, because a moved picture has a
            // placement of its own. With [4, 1] in the list, position 4 shows picture 1 at place
            // 4.
            pic[p] = pic[t];
        }
    }
    // Drops the unused element 0. The vectors now count from 0 while the values in them still
    // count from 1, so picture[0] is the picture position of frame 1.
    s.picture.assign(pic.begin() + 1, pic.end());
    s.place.assign(plc.begin() + 1, plc.end());
    s.blank.assign(blank.begin() + 1, blank.end());
    return true;
}

bool parseDescriptorKind(const Value& v, Descriptor& d) {
    static const std::map<std::string, Descriptor> kinds = {{"given", Descriptor::Given},
                                                             {"made", Descriptor::Made},
                                                             {"list", Descriptor::List},
                                                             {"absent", Descriptor::Absent},
                                                             {"unlisted", Descriptor::Unlisted}};
    const std::string text = v.asText();
    auto it = kinds.find(text);
    if (it == kinds.end()) {
        if (v.isText()) v.fail("unknown kind \"" + plat::printable(text) + "\"");
        return false;
    }
    d = it->second;
    return true;
}

// Fills one sheet entry and answers false at the first fault. The name is settled first, since the
// duplicate test needs it, and the frame count before the order and names, which are expanded to
// that length.
bool parseSheet(DataReader& r, const Value& e, Catalogue& cat, Sheet& s) {
    if (!e.asObject().present()) return false;
    s.file = r.label();
    s.name = e.text("name");
    if (!r.ok()) return false;
    const Value name = e.get("name");
    if (!safeName(s.name)) {
        name.fail("must be a relative path without \"..\"");
        return false;
    }
    // The catalogue is shared by all the files being read, so a name is refused even when its
    // first entry stands in an earlier file.
    if (cat.index.count(s.name)) {
        name.fail("catalogued twice");
        return false;
    }
    if (!parseDescriptorKind(e.get("descriptor"), s.descriptor)) return false;
    s.family = e.text("family");
    if (r.ok() && !knownFamilies().count(s.family)) {
        e.get("family").fail("unknown family \"" + plat::printable(s.family) + "\"");
        return false;
    }
    s.reached = e.flagOr("reached", true);
    s.untrimmed = e.flagOr("untrimmed", false);
    // A generated sheet has to state its frame count. For the others it is optional, and 0 then
    // means not stated, which skips the order, names and highest-frame checks at the end.
    s.frames = s.generated() ? e.integer("frames", 1, kMaxFrames) : e.integerOr("frames", 0, 1, kMaxFrames);
    if (Value cell = e.opt("cell"); cell.present()) {
        if (!readPair(cell, s.cellW, s.cellH, 1, kMaxCell)) return false;
    } else if (s.generated()) {
        e.get("cell");
        return false;
    }
    s.minFrames = e.integerOr("minFrames", 0, 1, kMaxFrames);
    if (Value skin = e.opt("skin"); skin.present()) {
        s.skinName = skin.asText();
        // Finds tables of this file or of files read before it, as the tables are read ahead of
        // the sheets. The sheet keeps its own copy of the table.
        auto t = cat.skinTables.find(s.skinName);
        if (!r.ok()) return false;
        if (t == cat.skinTables.end()) {
            skin.fail("no skin table \"" + plat::printable(s.skinName) + "\"");
            return false;
        }
        s.skin = t->second;
    }
    if (Value ranges = e.opt("ranges"); ranges.present() && !readRangeList(ranges, s.ranges)) return false;
    Value uses = e.opt("uses").asList();
    for (size_t k = 0; k < uses.size(); ++k) {
        int a = 0, b = 0;
        if (!readPair(uses.at(k), a, b, 1, kMaxFrames) || a > b) {
            uses.at(k).fail("not a range of frames");
            return false;
        }
        // The catalogue writes a use as [first, last], while Range holds start and length: [5, 8]
        // is stored as start 5, length 4.
        s.uses.push_back({a, b - a + 1});
    }
    Value flags = e.opt("flags").asList();
    for (size_t k = 0; k < flags.size(); ++k) {
        const std::string f = flags.at(k).asText();
        if (!knownFlags().count(f)) {
            flags.at(k).fail("unknown flag");
            return false;
        }
        s.flags.push_back(f);
    }
    if (Value art = e.opt("art").asObject(); art.present()) s.art = *art.raw();
    s.note = e.textOr("note", "");
    if (!r.ok()) return false;
    if (s.frames > 0) {
        if (!expandOrder(e, s)) return false;
        if (Value names = e.opt("names"); names.present()) {
            if (!expandNames(names, s.frames, s.frameNames)) return false;
        } else if (s.generated()) {
            e.get("names");
            return false;
        }
        // Catches a sheet that is too short for its users, for example 12 frames with a use of
        // [10, 14], where the highest frame reached is 14.
        const int top = s.highestFrameNamed();
        if (top > s.frames) {
            e.get("frames").fail(std::to_string(s.frames) + " frames, but its users reach frame " + std::to_string(top));
            return false;
        }
    }
    return r.ok();
}

bool parseImage(DataReader& r, const Value& e, Image& img) {
    if (!e.asObject().present()) return false;
    img.path = e.text("path");
    if (!r.ok()) return false;
    const Value path = e.get("path");
    if (!safeName(img.path)) {
        path.fail("must be a relative path without \"..\"");
        return false;
    }
    auto ends = [&](const char* ext) {
        const std::string x = ext;
        // The path must be longer than the ending, so a bare ".png" is refused. The comparison is
        // case-sensitive, so "a.PNG" is refused too.
        return img.path.size() > x.size() && img.path.compare(img.path.size() - x.size(), x.size(), x) == 0;
    };
    if (!ends(".png") && !ends(".jpg")) {
        path.fail("not a .png or .jpg file");
        return false;
    }
    if (!readPair(e.get("size"), img.width, img.height, 1, kMaxImage)) return false;
    img.kind = e.text("kind");
    img.label = e.textOr("label", "");
    img.level = e.integerOr("level", 0, 0, 1000);
    return r.ok();
}

// loaded is set only after a complete load. triedLazy records that get has made its one attempt,
// whether or not it worked.
struct State {
    Catalogue cat;
    bool loaded = false;
    bool triedLazy = false;
};
State& st() {
    static State s;
    return s;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

}  // namespace

bool Sheet::hasFlag(const std::string& f) const { return std::find(flags.begin(), flags.end(), f) != flags.end(); }

// Answers the largest frame number that minFrames, the skin table, the ranges or the uses call
// for, or 0 when none of them is stated.
int Sheet::highestFrameNamed() const {
    int top = minFrames;
    if (skin)
        for (const auto& r : *skin) top = std::max(top, r.last());
    for (const auto& r : ranges) top = std::max(top, r.last());
    for (const auto& r : uses) top = std::max(top, r.last());
    return top;
}

// The pointer leads into the sheets vector, so it must not be kept across reset() or while sheets
// are still being added.
const Sheet* Catalogue::find(const std::string& name) const {
    auto it = index.find(name);
    return it == index.end() ? nullptr : &sheets[it->second];
}

const std::vector<std::string>& catalogueFiles() {
    static const std::vector<std::string> files = {"buttons.json", "interface.json", "battle.json", "heroes.json",
                                                   "images.json"};
    return files;
}

bool safeName(const std::string& name) { return plat::isSafeRelativePath(name); }

// Digits compare as characters, so "a10" sorts before "a2". Counters in frame names therefore need
// zero padding to keep their numeric order.
bool nameBefore(const std::string& a, const std::string& b) {
    // std::string compares as unsigned bytes, and a prefix sorts first.
    return a < b;
}

namespace {
// Adds the content of one file to cat. After a failure cat still holds what was read before the
// fault, so the caller has to throw it away.
bool parseCatalogue(DataReader& r, Catalogue& cat, std::string& err) {
    Value doc = r.root().asObject();
    // A file without its lists would pass while the art it should name goes
    // unchecked.
    if (doc.present() && !doc.has("sheets") && !doc.has("images"))
        r.fail("", "holds neither a \"sheets\" nor an \"images\" list");
    Value tables = doc.opt("skinTables").asObject();
    for (const std::string& key : tables.keys()) {
        SkinTable table;
        if (!readSkin(tables.get(key), table)) break;
        cat.skinTables[key] = table;
    }
    Value sheets = doc.opt("sheets").asList();
    for (size_t i = 0; i < sheets.size() && r.ok(); ++i) {
        Sheet s;
        if (!parseSheet(r, sheets.at(i), cat, s)) break;
        // The size before push_back is the position the new sheet will take. The name is used here
        // first because the sheet is moved away on the next line.
        cat.index[s.name] = cat.sheets.size();
        cat.sheets.push_back(std::move(s));
    }
    Value images = doc.opt("images").asList();
    // Starts with the paths of the files already read, so an image listed in two different files
    // is caught as well.
    std::set<std::string> seen;
    for (const auto& im : cat.images) seen.insert(im.path);
    for (size_t i = 0; i < images.size() && r.ok(); ++i) {
        Image img;
        if (!parseImage(r, images.at(i), img)) break;
        if (!seen.insert(img.path).second) {
            images.at(i).get("path").fail("listed twice");
            break;
        }
        cat.images.push_back(std::move(img));
    }
    err = r.error();
    return r.ok();
}
}  // namespace

bool parseFile(const std::string& fileName, const std::string& text, Catalogue& cat, std::string& err) {
    DataReader r = DataReader::fromText(fileName, text, DataReader::Mode::FailFast);
    return parseCatalogue(r, cat, err);
}

// Reads the files in the order of catalogueFiles, which matters because a sheet can use a skin
// table only from its own file or an earlier one. The first file that fails ends the load.
bool loadDir(const std::string& dir, Catalogue& cat, std::string& err) {
    for (const auto& f : catalogueFiles()) {
        DataReader r = DataReader::fromFile("data/sheets/" + f, dir + "/" + f, DataReader::Mode::FailFast);
        if (!parseCatalogue(r, cat, err)) return false;
    }
    return true;
}

bool load(std::string& err) {
    State& s = st();
    if (s.loaded) return true;
    auto dir = plat::assetPath("data/sheets");
    if (!dir) {
        err = "data/sheets: not under the asset folder";
        return false;
    }
    // Built aside and moved into the shared state only when every file was read. After a failure
    // the state is unchanged and load can be called again.
    Catalogue cat;
    if (!loadDir(*dir, cat, err)) return false;
    s.cat = std::move(cat);
    s.loaded = true;
    return true;
}

bool loaded() { return st().loaded; }

// When the load fails, the answer is an empty catalogue, and later calls do not read the files
// again, so the log is not filled with the same error. A direct call of load can still fill it.
const Catalogue& get() {
    State& s = st();
    if (!s.loaded && !s.triedLazy) {
        // Asked before start-up loaded it: try once, and say why it failed.
        s.triedLazy = true;
        std::string err;
        if (!load(err)) plat::log("SheetCatalogue: " + err);
    }
    return s.cat;
}

// Answers 0 for an unknown sheet and also for one whose catalogue entry states no frame count.
int frameCount(const std::string& name) {
    const Sheet* s = get().find(name);
    return s ? s->frames : 0;
}

std::optional<SkinTable> skinTable(const std::string& name) {
    const Sheet* s = get().find(name);
    if (!s) return std::nullopt;
    return s->skin;
}

// Clears triedLazy too, so the next get reads the files afresh. Pointers and tables reached
// through the old catalogue must no longer be used.
void reset() { st() = State{}; }

// ---- descriptors -------------------------------------------------------------

std::optional<int> Layout::getFrameIndex(const std::string& name) const {
    // Searches in file order and answers a position that counts from 1, so subtract 1 before using
    // it on frames.
    for (const auto& [n, pos] : frameIndex)
        if (n == name) return pos;
    return std::nullopt;
}

// Empties out before reading, so nothing of an earlier layout remains. Only the form and number
// limits are checked here; how the rectangles fit together is left to checkLayout.
bool readLayout(const DataReader::Value& doc, Layout& out) {
    out = Layout{};
    // Wide enough for any atlas, narrow enough that sums of two stay ints.
    constexpr int kLimit = 1 << 20;
    const Value sheet = doc.object("sheet");
    out.sheetContentWidth = sheet.integer("sheetContentWidth", 0, kLimit);
    out.sheetContentHeight = sheet.integer("sheetContentHeight", 0, kLimit);
    const Value frames = sheet.list("frames", 1);
    for (size_t i = 0; i < frames.size(); ++i) {
        const Value f = frames.at(i).asObject();
        Frame fr;
        fr.x = f.integer("x", 0, kLimit);
        fr.y = f.integer("y", 0, kLimit);
        fr.width = f.integer("width", 0, kLimit);
        fr.height = f.integer("height", 0, kLimit);
        // Counts how many of the four source fields are present: 0 means an untrimmed frame, 4 a
        // trimmed one, and 1 to 3 is an error.
        const int src = static_cast<int>(f.has("sourceX")) + f.has("sourceY") + f.has("sourceWidth") + f.has("sourceHeight");
        if (src != 0 && src != 4) f.fail("a trimmed frame needs all four source fields");
        if (src == 4) {
            fr.trimmed = true;
            fr.sourceX = f.integer("sourceX", 0, kLimit);
            fr.sourceY = f.integer("sourceY", 0, kLimit);
            fr.sourceWidth = f.integer("sourceWidth", 0, kLimit);
            fr.sourceHeight = f.integer("sourceHeight", 0, kLimit);
        }
        out.frames.push_back(fr);
    }
    // Only the layout rules need the index; the sheet loader reads frames by position.
    const Value idx = doc.opt("frameIndex").asObject();
    for (const std::string& key : idx.keys()) out.frameIndex.emplace_back(key, idx.integer(key, 1, kLimit));
    return doc.raw() && !out.frames.empty() && out.frames.size() == frames.size();
}

bool parseDescriptor(const std::string& label, const std::string& text, Layout& out, std::string& err) {
    DataReader r = DataReader::fromText(label, text, DataReader::Mode::FailFast);
    readLayout(r.root(), out);
    err = r.error();
    return r.ok();
}

// Tests the size of the atlas, then each frame, then the name index, and answers with the first
// fault found. tightAtlas adds the rules against wasted space, which validateData leaves out.
bool checkLayout(const Layout& l, bool tightAtlas, std::string& err) {
    auto fail = [&](const std::string& where, const std::string& what) {
        err = where + ": " + what;
        return false;
    };
    // v & (v - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0, but 96
    // & 95 is 64.
    auto pow2 = [](int v) { return v >= 8 && v <= 2048 && (v & (v - 1)) == 0; };
    const int W = l.sheetContentWidth, H = l.sheetContentHeight;
    if (!pow2(W)) return fail("sheet.sheetContentWidth", "not a power of two from 8 to 2048");
    if (!pow2(H)) return fail("sheet.sheetContentHeight", "not a power of two from 8 to 2048");
    if (l.frames.empty()) return fail("sheet.frames", "empty");
    // The first frame sets the cell size, and every later frame has to match it.
    const int cw = l.frames[0].cellW(), ch = l.frames[0].cellH();
    int right = 0, bottom = 0;
    std::vector<const Frame*> distinct;
    for (size_t i = 0; i < l.frames.size(); ++i) {
        const Frame& f = l.frames[i];
        const std::string where = "sheet.frames[" + std::to_string(i + 1) + "]";
        if (f.width < 1 || f.height < 1) return fail(where, "width and height must be at least 1");
        // In an atlas 64 wide, a frame at x 2 may be 60 wide, since 2 + 60 reaches the limit of
        // 62; at 61 it is refused.
        if (f.x < 2 || f.y < 2 || f.x + f.width > W - 2 || f.y + f.height > H - 2)
            return fail(where, "rectangle leaves the 2-pixel margin of the atlas");
        if (f.trimmed) {
            if (f.sourceWidth < 1 || f.sourceHeight < 1) return fail(where, "cell smaller than 1 x 1");
            if (f.sourceX < 0 || f.sourceY < 0 || f.sourceX + f.width > f.sourceWidth ||
                f.sourceY + f.height > f.sourceHeight)
                return fail(where, "trimmed rectangle lies outside its cell");
            if (tightAtlas && f.width >= f.sourceWidth && f.height >= f.sourceHeight)
                return fail(where, "fills its cell, so it should be written untrimmed");
        }
        if (f.cellW() != cw || f.cellH() != ch)
            return fail(where, "cell " + std::to_string(f.cellW()) + " x " + std::to_string(f.cellH()) +
                                   " differs from the sheet's " + std::to_string(cw) + " x " + std::to_string(ch));
        right = std::max(right, f.x + f.width);
        bottom = std::max(bottom, f.y + f.height);
        bool seen = false;
        for (const Frame* d : distinct) {
            // Frames that repeat a picture may share one rectangle exactly. Such a frame skips the
            // distance test, which would otherwise reject it as an overlap.
            if (d->sameRect(f)) {
                seen = true;
                break;
            }
            // A gap along one axis is enough. A rectangle at x 2 with width 10 ends at 12, so a
            // neighbour to its right may start at 14 or later.
            const bool apart = d->x + d->width + 2 <= f.x || f.x + f.width + 2 <= d->x ||
                               d->y + d->height + 2 <= f.y || f.y + f.height + 2 <= d->y;
            if (!apart) return fail(where, "rectangle overlaps or touches another one (2 pixels apart needed)");
        }
        if (!seen) distinct.push_back(&f);
    }
    if (tightAtlas) {
        // The 2 is the margin that the halved atlas would still need. With a width of 128 and the
        // last frame ending at 60, 62 fits into 64, so half would do; 8 is the smallest size
        // allowed.
        if (W > 8 && right + 2 <= W / 2) return fail("sheet.sheetContentWidth", "could be halved");
        if (H > 8 && bottom + 2 <= H / 2) return fail("sheet.sheetContentHeight", "could be halved");
    }
    const int n = static_cast<int>(l.frames.size());
    if (static_cast<int>(l.frameIndex.size()) != n)
        return fail("frameIndex", std::to_string(l.frameIndex.size()) + " entries for " + std::to_string(n) + " frames");
    auto names = l.frameIndex;
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return nameBefore(a.first, b.first); });
    // After sorting a copy by name, entry i must point at frame i + 1. As the counts are equal,
    // this also proves that every frame has exactly one name.
    for (int i = 0; i < n; ++i) {
        if (i > 0 && names[i].first == names[i - 1].first) return fail("frameIndex." + names[i].first, "name twice");
        if (names[i].second != i + 1)
            return fail("frameIndex." + names[i].first, "position " + std::to_string(names[i].second) +
                                                            " but the name sorts at " + std::to_string(i + 1));
    }
    return true;
}

bool pngSize(const std::string& fullPath, int& w, int& h) {
    // 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then width at 16
    // and height at 20. The picture data is not looked at.
    auto head = plat::storage::readFileHead(fullPath, 24);
    if (head.status != plat::storage::ReadStatus::Ok || head.data.size() < 24) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(head.data.data());
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || head.data.compare(12, 4, "IHDR") != 0) return false;
    // Puts four bytes together with the highest first, so 0, 0, 1, 0 gives 256.
    auto be = [&](int at) {
        return static_cast<int>((static_cast<unsigned>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

// A catalogue that can't be loaded ends the check at once. After that each problem is collected
// and the check goes on, so err lists them all, one to a line.
bool validateData(std::string& err) {
    std::vector<std::string> problems;
    std::string why;
    if (!load(why)) {
        err = why;
        return false;
    }
    const Catalogue& cat = get();
    for (const Sheet& s : cat.sheets) {
        if (!s.generated()) continue;
        const std::string rel = s.descriptorPath();
        DataReader r = DataReader::fromAsset(rel, DataReader::Mode::FailFast);
        Layout layout;
        readLayout(r.root(), layout);
        if (!r.ok()) {
            problems.push_back(r.error());
            continue;
        }
        // The continue matters: the code below reads frames[0], and a layout that passed
        // checkLayout is sure to have one.
        if (!checkLayout(layout, false, why)) {
            problems.push_back(rel + ": " + why);
            continue;
        }
        const int n = static_cast<int>(layout.frames.size());
        if (n != s.frames)
            problems.push_back(rel + ": sheet.frames: " + std::to_string(n) + " frames, the catalogue has " +
                               std::to_string(s.frames));
        // parseSheet has already made sure that the catalogue's own count covers its users, so
        // this message comes only together with the count mismatch above and shows that frames in
        // use are lacking.
        if (s.highestFrameNamed() > n)
            problems.push_back(rel + ": sheet.frames: " + std::to_string(n) + " frames, but its users reach frame " +
                               std::to_string(s.highestFrameNamed()));
        const Frame& f0 = layout.frames[0];
        if (f0.cellW() != s.cellW || f0.cellH() != s.cellH)
            problems.push_back(rel + ": sheet.frames[1]: cell " + std::to_string(f0.cellW()) + " x " +
                               std::to_string(f0.cellH()) + ", the catalogue has " + std::to_string(s.cellW) + " x " +
                               std::to_string(s.cellH));
        auto atlas = plat::assetPath(s.atlasPath());
        int w = 0, h = 0;
        if (!atlas || !pngSize(*atlas, w, h))
            problems.push_back(s.atlasPath() + ": missing or not a PNG picture");
        else if (w != layout.sheetContentWidth || h != layout.sheetContentHeight)
            problems.push_back(s.atlasPath() + ": " + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels, the descriptor says " + std::to_string(layout.sheetContentWidth) + " x " +
                               std::to_string(layout.sheetContentHeight));
    }
    for (const Image& img : cat.images) {
        auto full = plat::assetPath(img.path);
        // One byte is asked for, just to learn whether the file is there and can be read; its size
        // and format are not compared with the catalogue.
        auto head = full ? plat::storage::readFileHead(*full, 1) : plat::storage::ReadResult{};
        if (head.status == plat::storage::ReadStatus::Missing) problems.push_back(img.path + ": missing");
        else if (head.status == plat::storage::ReadStatus::Error) problems.push_back(img.path + ": " + head.error);
    }
    if (problems.empty()) return true;
    err = joinLines(problems);
    return false;
}

}  // namespace SheetCatalogue
