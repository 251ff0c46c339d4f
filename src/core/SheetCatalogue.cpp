#include "core/SheetCatalogue.h"

#include <algorithm>
#include <fstream>
#include <set>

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

class Reader {
public:
    explicit Reader(std::string file) : file_(std::move(file)) {}
    bool fail(const std::string& field, const std::string& what) {
        if (err_.empty()) err_ = file_ + ": " + field + ": " + what;
        return false;
    }
    const std::string& error() const { return err_; }
    const std::string& file() const { return file_; }

    bool intField(const json& obj, const std::string& where, const char* key, int& out, int lo, int hi,
                  bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) return required ? fail(where + "." + key, "missing") : true;
        if (!it->is_number_integer()) return fail(where + "." + key, "not a whole number");
        long long v = it->get<long long>();
        if (v < lo || v > hi)
            return fail(where + "." + key, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
        out = static_cast<int>(v);
        return true;
    }
    bool pair(const json& v, const std::string& where, int& a, int& b, int lo, int hi) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
            return fail(where, "not a pair of whole numbers");
        long long x = v[0].get<long long>(), y = v[1].get<long long>();
        if (x < lo || x > hi || y < lo || y > hi)
            return fail(where, "out of range " + std::to_string(lo) + ".." + std::to_string(hi));
        a = static_cast<int>(x);
        b = static_cast<int>(y);
        return true;
    }
    bool ints(const json& v, const std::string& where, size_t n, std::vector<int>& out) {
        if (!v.is_array() || v.size() != n) return fail(where, "not a list of " + std::to_string(n) + " numbers");
        out.clear();
        for (const auto& x : v) {
            if (!x.is_number_integer()) return fail(where, "not a whole number");
            long long y = x.get<long long>();
            if (y < -kMaxFrames || y > 100000) return fail(where, "number out of range");
            out.push_back(static_cast<int>(y));
        }
        return true;
    }

private:
    std::string file_;
    std::string err_;
};

bool readRangeList(Reader& r, const json& v, const std::string& where, std::vector<Range>& out) {
    if (!v.is_array()) return r.fail(where, "not a list");
    for (size_t i = 0; i < v.size(); ++i) {
        Range x;
        if (!r.pair(v[i], where + "[" + std::to_string(i) + "]", x.start, x.length, 1, kMaxFrames)) return false;
        out.push_back(x);
    }
    return true;
}

bool readSkin(Reader& r, const json& v, const std::string& where, SkinTable& out) {
    std::vector<Range> list;
    if (!readRangeList(r, v, where, list)) return false;
    if (list.size() != 6) return r.fail(where, "a skin table has six ranges");
    std::copy(list.begin(), list.end(), out.begin());
    return true;
}

// Frame names: an optional list of names, then a pattern whose run of '#'
// is a zero-padded counter starting at 'from', until the sheet is full.
bool expandNames(Reader& r, const json& v, const std::string& where, int frames, std::vector<std::string>& out) {
    if (!v.is_object()) return r.fail(where, "not an object");
    if (auto h = v.find("head"); h != v.end()) {
        if (!h->is_array()) return r.fail(where + ".head", "not a list");
        for (const auto& n : *h) {
            if (!n.is_string() || n.get<std::string>().empty()) return r.fail(where + ".head", "not a name");
            out.push_back(n.get<std::string>());
        }
    }
    if (auto p = v.find("pattern"); p != v.end()) {
        if (!p->is_string()) return r.fail(where + ".pattern", "not text");
        const std::string pat = p->get<std::string>();
        size_t a = pat.find('#');
        if (a == std::string::npos) return r.fail(where + ".pattern", "has no '#' counter");
        size_t b = pat.find_first_not_of('#', a);
        if (b == std::string::npos) b = pat.size();
        int from = 1;
        if (!r.intField(v, where, "from", from, 0, 99999, false)) return false;
        const size_t digits = b - a;
        for (int k = from; static_cast<int>(out.size()) < frames; ++k) {
            std::string num = std::to_string(k);
            if (num.size() < digits) num.insert(0, digits - num.size(), '0');
            out.push_back(pat.substr(0, a) + num + pat.substr(b));
        }
    }
    if (static_cast<int>(out.size()) != frames)
        return r.fail(where, std::to_string(out.size()) + " names for " + std::to_string(frames) + " frames");
    for (size_t i = 1; i < out.size(); ++i)
        if (!nameBefore(out[i - 1], out[i]))
            return r.fail(where, "\"" + out[i - 1] + "\" does not sort before \"" + out[i] + "\"");
    return true;
}

// Works out, position by position, which picture and which placement each
// frame takes from the repeats, shifted pictures and blanks the catalogue
// states. Every reference points back to an earlier position.
bool expandOrder(Reader& r, const json& e, const std::string& where, Sheet& s) {
    const int n = s.frames;
    std::vector<int> pic(n + 1), plc(n + 1);
    std::vector<int> defined(n + 1, 0);
    std::vector<bool> blank(n + 1, false);
    for (int i = 1; i <= n; ++i) pic[i] = plc[i] = i;
    auto claim = [&](int pos, const std::string& field) {
        if (defined[pos]) return r.fail(field, "position " + std::to_string(pos) + " is described twice");
        defined[pos] = 1;
        return true;
    };
    if (auto it = e.find("blank"); it != e.end()) {
        if (!it->is_array()) return r.fail(where + ".blank", "not a list");
        int first = 0;
        for (size_t k = 0; k < it->size(); ++k) {
            const std::string f = where + ".blank[" + std::to_string(k) + "]";
            int a = 0, b = 0;
            if (!r.pair((*it)[k], f, a, b, 1, n) || a > b) return r.fail(f, "not a range of positions");
            for (int p = a; p <= b; ++p) {
                if (!claim(p, f)) return false;
                if (!first) first = p;
                blank[p] = true;
                pic[p] = plc[p] = first;
            }
        }
    }
    std::vector<int> sameSrc(n + 1, 0), movedSrc(n + 1, 0);
    if (auto it = e.find("same"); it != e.end()) {
        if (!it->is_array()) return r.fail(where + ".same", "not a list");
        for (size_t k = 0; k < it->size(); ++k) {
            const std::string f = where + ".same[" + std::to_string(k) + "]";
            std::vector<int> v;
            if (!r.ints((*it)[k], f, 4, v)) return false;
            const int a = v[0], b = v[1], src = v[2], step = v[3];
            if (a < 2 || b > n || a > b || step < -1 || step > 1) return r.fail(f, "not [first, last, source, step]");
            for (int p = a; p <= b; ++p) {
                const int t = src + step * (p - a);
                if (t < 1 || t >= p) return r.fail(f, "position " + std::to_string(p) + " must repeat an earlier one");
                if (!claim(p, f)) return false;
                sameSrc[p] = t;
            }
        }
    }
    if (auto it = e.find("moved"); it != e.end()) {
        if (!it->is_array()) return r.fail(where + ".moved", "not a list");
        for (size_t k = 0; k < it->size(); ++k) {
            const std::string f = where + ".moved[" + std::to_string(k) + "]";
            int p = 0, src = 0;
            if (!r.pair((*it)[k], f, p, src, 1, n) || src >= p) return r.fail(f, "not [position, earlier position]");
            if (!claim(p, f)) return false;
            movedSrc[p] = src;
        }
    }
    for (int p = 1; p <= n; ++p) {
        if (sameSrc[p]) {
            const int t = sameSrc[p];
            pic[p] = pic[t];
            plc[p] = plc[t];
            blank[p] = blank[t];
        } else if (movedSrc[p]) {
            const int t = movedSrc[p];
            if (blank[t]) return r.fail(where + ".moved", "a blank can't be shown elsewhere");
            pic[p] = pic[t];
        }
    }
    s.picture.assign(pic.begin() + 1, pic.end());
    s.place.assign(plc.begin() + 1, plc.end());
    s.blank.assign(blank.begin() + 1, blank.end());
    return true;
}

bool parseDescriptorKind(Reader& r, const std::string& text, const std::string& where, Descriptor& d) {
    static const std::map<std::string, Descriptor> kinds = {{"given", Descriptor::Given},
                                                             {"made", Descriptor::Made},
                                                             {"list", Descriptor::List},
                                                             {"absent", Descriptor::Absent},
                                                             {"unlisted", Descriptor::Unlisted}};
    auto it = kinds.find(text);
    if (it == kinds.end()) return r.fail(where, "unknown kind \"" + text + "\"");
    d = it->second;
    return true;
}

bool parseSheet(Reader& r, const json& e, const std::string& where, Catalogue& cat, Sheet& s) {
    if (!e.is_object()) return r.fail(where, "not an object");
    auto str = [&](const char* key, std::string& out, bool required) {
        auto it = e.find(key);
        if (it == e.end()) return required ? r.fail(where + "." + key, "missing") : true;
        if (!it->is_string()) return r.fail(where + "." + key, "not text");
        out = it->get<std::string>();
        return true;
    };
    s.file = r.file();
    if (!str("name", s.name, true)) return false;
    const std::string at = where + " (" + s.name + ")";
    if (!safeName(s.name)) return r.fail(at + ".name", "must be a relative path without \"..\"");
    if (cat.index.count(s.name)) return r.fail(at + ".name", "catalogued twice");
    std::string kind;
    if (!str("descriptor", kind, true) || !parseDescriptorKind(r, kind, at + ".descriptor", s.descriptor))
        return false;
    if (!str("family", s.family, true)) return false;
    if (!knownFamilies().count(s.family)) return r.fail(at + ".family", "unknown family \"" + s.family + "\"");
    if (auto it = e.find("reached"); it != e.end()) {
        if (!it->is_boolean()) return r.fail(at + ".reached", "not true or false");
        s.reached = it->get<bool>();
    }
    if (auto it = e.find("untrimmed"); it != e.end()) {
        if (!it->is_boolean()) return r.fail(at + ".untrimmed", "not true or false");
        s.untrimmed = it->get<bool>();
    }
    if (!r.intField(e, at, "frames", s.frames, 1, kMaxFrames, s.generated())) return false;
    if (auto it = e.find("cell"); it != e.end()) {
        if (!r.pair(*it, at + ".cell", s.cellW, s.cellH, 1, kMaxCell)) return false;
    } else if (s.generated()) {
        return r.fail(at + ".cell", "missing");
    }
    if (!r.intField(e, at, "minFrames", s.minFrames, 1, kMaxFrames, false)) return false;
    if (auto it = e.find("skin"); it != e.end()) {
        if (!it->is_string()) return r.fail(at + ".skin", "not text");
        s.skinName = it->get<std::string>();
        auto t = cat.skinTables.find(s.skinName);
        if (t == cat.skinTables.end()) return r.fail(at + ".skin", "no skin table \"" + s.skinName + "\"");
        s.skin = t->second;
    }
    if (auto it = e.find("ranges"); it != e.end() && !readRangeList(r, *it, at + ".ranges", s.ranges)) return false;
    if (auto it = e.find("uses"); it != e.end()) {
        if (!it->is_array()) return r.fail(at + ".uses", "not a list");
        for (size_t k = 0; k < it->size(); ++k) {
            int a = 0, b = 0;
            const std::string f = at + ".uses[" + std::to_string(k) + "]";
            if (!r.pair((*it)[k], f, a, b, 1, kMaxFrames) || a > b) return r.fail(f, "not a range of frames");
            s.uses.push_back({a, b - a + 1});
        }
    }
    if (auto it = e.find("flags"); it != e.end()) {
        if (!it->is_array()) return r.fail(at + ".flags", "not a list");
        for (const auto& f : *it) {
            if (!f.is_string() || !knownFlags().count(f.get<std::string>()))
                return r.fail(at + ".flags", "unknown flag " + f.dump());
            s.flags.push_back(f.get<std::string>());
        }
    }
    if (auto it = e.find("art"); it != e.end()) {
        if (!it->is_object()) return r.fail(at + ".art", "not an object");
        s.art = *it;
    }
    if (!str("note", s.note, false)) return false;
    if (s.frames > 0) {
        if (!expandOrder(r, e, at, s)) return false;
        if (auto it = e.find("names"); it != e.end()) {
            if (!expandNames(r, *it, at + ".names", s.frames, s.frameNames)) return false;
        } else if (s.generated()) {
            return r.fail(at + ".names", "missing");
        }
        const int top = s.highestFrameNamed();
        if (top > s.frames)
            return r.fail(at + ".frames", std::to_string(s.frames) + " frames, but its users reach frame " +
                                              std::to_string(top));
    }
    return true;
}

bool parseImage(Reader& r, const json& e, const std::string& where, Image& img) {
    if (!e.is_object()) return r.fail(where, "not an object");
    auto p = e.find("path");
    if (p == e.end() || !p->is_string()) return r.fail(where + ".path", "missing or not text");
    img.path = p->get<std::string>();
    const std::string at = where + " (" + img.path + ")";
    if (!safeName(img.path)) return r.fail(at + ".path", "must be a relative path without \"..\"");
    auto ends = [&](const char* ext) {
        const std::string x = ext;
        return img.path.size() > x.size() && img.path.compare(img.path.size() - x.size(), x.size(), x) == 0;
    };
    if (!ends(".png") && !ends(".jpg")) return r.fail(at + ".path", "not a .png or .jpg file");
    auto sz = e.find("size");
    if (sz == e.end()) return r.fail(at + ".size", "missing");
    if (!r.pair(*sz, at + ".size", img.width, img.height, 1, kMaxImage)) return false;
    auto k = e.find("kind");
    if (k == e.end() || !k->is_string()) return r.fail(at + ".kind", "missing or not text");
    img.kind = k->get<std::string>();
    if (auto l = e.find("label"); l != e.end()) {
        if (!l->is_string()) return r.fail(at + ".label", "not text");
        img.label = l->get<std::string>();
    }
    return r.intField(e, at, "level", img.level, 0, 1000, false);
}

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

int Sheet::highestFrameNamed() const {
    int top = minFrames;
    if (skin)
        for (const auto& r : *skin) top = std::max(top, r.last());
    for (const auto& r : ranges) top = std::max(top, r.last());
    for (const auto& r : uses) top = std::max(top, r.last());
    return top;
}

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

bool nameBefore(const std::string& a, const std::string& b) {
    // std::string compares as unsigned bytes, and a prefix sorts first.
    return a < b;
}

bool parseFile(const std::string& fileName, const std::string& text, Catalogue& cat, std::string& err) {
    Reader r(fileName);
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        err = fileName + ": not a JSON object";
        return false;
    }
    if (auto it = doc.find("skinTables"); it != doc.end()) {
        if (!it->is_object()) {
            err = fileName + ": skinTables: not an object";
            return false;
        }
        for (auto t = it->begin(); t != it->end(); ++t) {
            SkinTable table;
            if (!readSkin(r, t.value(), "skinTables." + t.key(), table)) {
                err = r.error();
                return false;
            }
            cat.skinTables[t.key()] = table;
        }
    }
    if (auto it = doc.find("sheets"); it != doc.end()) {
        if (!it->is_array()) {
            err = fileName + ": sheets: not a list";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            Sheet s;
            if (!parseSheet(r, (*it)[i], "sheets[" + std::to_string(i) + "]", cat, s)) {
                err = r.error();
                return false;
            }
            cat.index[s.name] = cat.sheets.size();
            cat.sheets.push_back(std::move(s));
        }
    }
    if (auto it = doc.find("images"); it != doc.end()) {
        if (!it->is_array()) {
            err = fileName + ": images: not a list";
            return false;
        }
        std::set<std::string> seen;
        for (const auto& im : cat.images) seen.insert(im.path);
        for (size_t i = 0; i < it->size(); ++i) {
            Image img;
            if (!parseImage(r, (*it)[i], "images[" + std::to_string(i) + "]", img)) {
                err = r.error();
                return false;
            }
            if (!seen.insert(img.path).second) {
                err = fileName + ": images[" + std::to_string(i) + "].path: listed twice";
                return false;
            }
            cat.images.push_back(std::move(img));
        }
    }
    return true;
}

bool loadDir(const std::string& dir, Catalogue& cat, std::string& err) {
    for (const auto& f : catalogueFiles()) {
        const std::string path = dir + "/" + f;
        auto file = plat::storage::readFile(path);
        if (file.status != plat::storage::ReadStatus::Ok) {
            err = "data/sheets/" + f + ": " + (file.status == plat::storage::ReadStatus::Missing ? "missing" : file.error);
            return false;
        }
        if (!parseFile("data/sheets/" + f, file.data, cat, err)) return false;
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
    Catalogue cat;
    if (!loadDir(*dir, cat, err)) return false;
    s.cat = std::move(cat);
    s.loaded = true;
    return true;
}

bool loaded() { return st().loaded; }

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

int frameCount(const std::string& name) {
    const Sheet* s = get().find(name);
    return s ? s->frames : 0;
}

std::optional<SkinTable> skinTable(const std::string& name) {
    const Sheet* s = get().find(name);
    if (!s) return std::nullopt;
    return s->skin;
}

void reset() { st() = State{}; }

// ---- descriptors -------------------------------------------------------------

bool parseDescriptor(const nlohmann::json& doc, Layout& out, std::string& err) {
    out = Layout{};
    auto fail = [&](const std::string& where, const std::string& what) {
        err = where + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("document", "not a JSON object");
    auto sheet = doc.find("sheet");
    if (sheet == doc.end() || !sheet->is_object()) return fail("sheet", "missing or not an object");
    auto getInt = [&](const json& o, const std::string& where, const char* key, int& v) {
        auto it = o.find(key);
        if (it == o.end()) return fail(where + "." + key, "missing");
        if (!it->is_number_integer()) return fail(where + "." + key, "not a whole number");
        long long x = it->get<long long>();
        if (x < -1000000 || x > 1000000) return fail(where + "." + key, "out of range");
        v = static_cast<int>(x);
        return true;
    };
    if (!getInt(*sheet, "sheet", "sheetContentWidth", out.sheetContentWidth) ||
        !getInt(*sheet, "sheet", "sheetContentHeight", out.sheetContentHeight))
        return false;
    auto frames = sheet->find("frames");
    if (frames == sheet->end() || !frames->is_array() || frames->empty())
        return fail("sheet.frames", "missing, not a list or empty");
    for (size_t i = 0; i < frames->size(); ++i) {
        const json& f = (*frames)[i];
        const std::string where = "sheet.frames[" + std::to_string(i + 1) + "]";
        if (!f.is_object()) return fail(where, "not an object");
        Frame fr;
        if (!getInt(f, where, "x", fr.x) || !getInt(f, where, "y", fr.y) || !getInt(f, where, "width", fr.width) ||
            !getInt(f, where, "height", fr.height))
            return false;
        const int src = static_cast<int>(f.contains("sourceX")) + f.contains("sourceY") + f.contains("sourceWidth") +
                        f.contains("sourceHeight");
        if (src != 0 && src != 4) return fail(where, "a trimmed frame needs all four source fields");
        if (src == 4) {
            fr.trimmed = true;
            if (!getInt(f, where, "sourceX", fr.sourceX) || !getInt(f, where, "sourceY", fr.sourceY) ||
                !getInt(f, where, "sourceWidth", fr.sourceWidth) || !getInt(f, where, "sourceHeight", fr.sourceHeight))
                return false;
        }
        out.frames.push_back(fr);
    }
    auto idx = doc.find("frameIndex");
    if (idx == doc.end() || !idx->is_object()) return fail("frameIndex", "missing or not an object");
    for (auto it = idx->begin(); it != idx->end(); ++it) {
        if (!it.value().is_number_integer()) return fail("frameIndex." + it.key(), "not a whole number");
        long long v = it.value().get<long long>();
        if (v < 1 || v > 1000000) return fail("frameIndex." + it.key(), "not a frame position");
        out.frameIndex.emplace_back(it.key(), static_cast<int>(v));
    }
    return true;
}

bool checkLayout(const Layout& l, bool tightAtlas, std::string& err) {
    auto fail = [&](const std::string& where, const std::string& what) {
        err = where + ": " + what;
        return false;
    };
    auto pow2 = [](int v) { return v >= 8 && v <= 2048 && (v & (v - 1)) == 0; };
    const int W = l.sheetContentWidth, H = l.sheetContentHeight;
    if (!pow2(W)) return fail("sheet.sheetContentWidth", "not a power of two from 8 to 2048");
    if (!pow2(H)) return fail("sheet.sheetContentHeight", "not a power of two from 8 to 2048");
    if (l.frames.empty()) return fail("sheet.frames", "empty");
    const int cw = l.frames[0].cellW(), ch = l.frames[0].cellH();
    int right = 0, bottom = 0;
    std::vector<const Frame*> distinct;
    for (size_t i = 0; i < l.frames.size(); ++i) {
        const Frame& f = l.frames[i];
        const std::string where = "sheet.frames[" + std::to_string(i + 1) + "]";
        if (f.width < 1 || f.height < 1) return fail(where, "width and height must be at least 1");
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
            if (d->sameRect(f)) {
                seen = true;
                break;
            }
            const bool apart = d->x + d->width + 2 <= f.x || f.x + f.width + 2 <= d->x ||
                               d->y + d->height + 2 <= f.y || f.y + f.height + 2 <= d->y;
            if (!apart) return fail(where, "rectangle overlaps or touches another one (2 pixels apart needed)");
        }
        if (!seen) distinct.push_back(&f);
    }
    if (tightAtlas) {
        if (W > 8 && right + 2 <= W / 2) return fail("sheet.sheetContentWidth", "could be halved");
        if (H > 8 && bottom + 2 <= H / 2) return fail("sheet.sheetContentHeight", "could be halved");
    }
    const int n = static_cast<int>(l.frames.size());
    if (static_cast<int>(l.frameIndex.size()) != n)
        return fail("frameIndex", std::to_string(l.frameIndex.size()) + " entries for " + std::to_string(n) + " frames");
    auto names = l.frameIndex;
    std::sort(names.begin(), names.end(),
              [](const auto& a, const auto& b) { return nameBefore(a.first, b.first); });
    for (int i = 0; i < n; ++i) {
        if (i > 0 && names[i].first == names[i - 1].first) return fail("frameIndex." + names[i].first, "name twice");
        if (names[i].second != i + 1)
            return fail("frameIndex." + names[i].first, "position " + std::to_string(names[i].second) +
                                                            " but the name sorts at " + std::to_string(i + 1));
    }
    return true;
}

bool pngSize(const std::string& fullPath, int& w, int& h) {
    std::ifstream in(fullPath, std::ios::binary);
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    auto be = [&](int at) {
        return static_cast<int>((static_cast<unsigned>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
    };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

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
        auto full = plat::assetPath(rel);
        if (!full) {
            problems.push_back(rel + ": path leaves the asset folder");
            continue;
        }
        auto file = plat::storage::readFile(*full);
        if (file.status != plat::storage::ReadStatus::Ok) {
            problems.push_back(rel + ": " + (file.status == plat::storage::ReadStatus::Missing ? "missing" : file.error));
            continue;
        }
        json doc = json::parse(file.data, nullptr, false);
        Layout layout;
        if (doc.is_discarded()) {
            problems.push_back(rel + ": not valid JSON");
            continue;
        }
        if (!parseDescriptor(doc, layout, why) || !checkLayout(layout, false, why)) {
            problems.push_back(rel + ": " + why);
            continue;
        }
        const int n = static_cast<int>(layout.frames.size());
        if (n != s.frames)
            problems.push_back(rel + ": sheet.frames: " + std::to_string(n) + " frames, the catalogue has " +
                               std::to_string(s.frames));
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
        std::ifstream in(full ? *full : std::string(), std::ios::binary);
        if (!full || !in) problems.push_back(img.path + ": missing");
    }
    if (problems.empty()) return true;
    err = joinLines(problems);
    return false;
}

}  // namespace SheetCatalogue
