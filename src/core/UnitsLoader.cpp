/*
 * Loads sprite sheets by name, keeps them in one cache and makes sprites from them. A request goes
 * through find: a cached entry is returned at once, a known failure answers null, and otherwise
 * the key becomes a descriptor and an atlas path, the descriptor is read and checked, and the
 * sequences are built. The sprite getters replace a null with a one-frame placeholder. Sequences
 * are fixed when a sheet loads, so the provider of unit ranges must be set before units are
 * loaded.
 */
#include "core/UnitsLoader.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/DataReader.h"
#include "core/SheetCatalogue.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace UnitsLoader {

namespace {

// Selects the folder and the source of the sequences. It is not part of the cache key, so one key
// must not name sheets of two kinds.
enum class Kind { Effect, Object, Unit };

struct State {
    std::map<std::string, EntryPtr> cache;
    // Holds the cached keys in load order, each once; every change to the cache must be made here
    // too.
    std::vector<std::string> order;
    AnimArrayProvider animArray;
    // Counts successful loads since the last reset; unloading does not lower it.
    int loads = 0;
    // Sheets that could not be loaded, by key: logged once and not read again.
    std::set<std::string> failed;
    std::shared_ptr<plat::ImageSheet> placeholderSheet;
};

State& st() {
    static State s;
    return s;
}

// Turns ranges into sequences named move1, move2 and so on, in table order. On a sheet of 10
// frames, 8+5 becomes 8+3, and 12+4 becomes 10+1.
std::vector<plat::Sequence> clampRanges(const std::string& key, const FrameRanges& ranges,
                                        int frames) {
    std::vector<plat::Sequence> seqs;
    seqs.reserve(ranges.size());
    // At least 1, so that the clamps below have a valid range even for an empty sheet.
    const int n = std::max(frames, 1);
    for (size_t k = 0; k < ranges.size(); ++k) {
        const FrameRange& r = ranges[k];
        // A range that runs past the sheet is cut to it rather than read
        // beyond the last frame (some skin tables are longer than their art).
        const int start = std::clamp(r.start, 1, n);
        const int count = std::clamp(r.length, 1, n - start + 1);
        if (start != r.start || count != r.length) {
            plat::log("UnitsLoader: " + key + " move" + std::to_string(k + 1) + " frames " +
                      std::to_string(r.start) + "+" + std::to_string(r.length) +
                      " cut to the sheet's " + std::to_string(n) + " frames");
        }
        seqs.push_back({"move" + std::to_string(k + 1), start, count});
    }
    return seqs;
}

// Effects get one sequence over the whole sheet, objects use the caller's ranges, and units ask
// the provider by key. A missing or empty answer for a unit falls back to a single move1.
std::vector<plat::Sequence> sequencesFor(Kind kind, const std::string& key,
                                         const FrameRanges& ranges, int frames) {
    if (kind == Kind::Effect) return {{"anim", 1, std::max(frames, 1)}};
    if (kind == Kind::Object) return clampRanges(key, ranges, frames);
    std::optional<FrameRanges> anim;
    if (st().animArray) anim = st().animArray(key);
    if (!anim || anim->empty()) {
        plat::log("UnitsLoader: no animArray for unit " + key + "; one sequence over the sheet");
        return {{"move1", 1, std::max(frames, 1)}};
    }
    return clampRanges(key, *anim, frames);
}

struct Paths {
    std::string descriptor;  // relative .json
    std::string atlas;       // relative .png
};

// Unit key 12 gives images/units/unit12.json and the .png beside it. Effect or object key a/b
// gives images/Effects/a/b.json; its slash is turned into a dot first because modulePath refuses
// slashes.
std::optional<Paths> pathsFor(Kind kind, const std::string& key) {
    if (!plat::isSafeRelativePath(key)) return std::nullopt;
    std::string module = kind == Kind::Unit ? "images.units.unit" + key
                                            : "images.Effects." + changeString(key);
    auto json = modulePath(module);
    if (!json) return std::nullopt;
    std::string atlas = kind == Kind::Unit ? "images/units/unit" + key + ".png"
                                           : "images/Effects/" + key + ".png";
    return Paths{*json, atlas};
}

// The insert succeeds only the first time, which keeps the log to one line per key.
void reportMissing(const std::string& key, const std::string& why) {
    if (st().failed.insert(key).second) plat::log("UnitsLoader: sheet " + plat::printable(key) + " can't be loaded: " + why);
}

// A failed key stays failed until reset(). The ranges count only when the entry is built; a cached
// entry keeps the sequences of its first load.
EntryPtr find(Kind kind, const std::string& key, const FrameRanges& ranges) {
    State& s = st();
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (s.failed.count(key)) return nullptr;
    auto paths = pathsFor(kind, key);
    if (!paths) {
        reportMissing(key, "not a valid sheet name");
        return nullptr;
    }
    std::string err;
    auto layout = readDescriptor(paths->descriptor, err);
    if (!layout) {
        reportMissing(key, err);
        return nullptr;
    }
    auto entry = std::make_shared<SheetEntry>();
    // Counted before the layout is moved into the sheet below.
    const int frames = static_cast<int>(layout->frames.size());
    entry->sheets.push_back(plat::ImageSheet::create(paths->atlas, std::move(*layout)));
    entry->sequences = sequencesFor(kind, key, ranges, frames);
    s.cache[key] = entry;
    s.order.push_back(key);
    ++s.loads;
    return entry;
}

// Built once and shared by all placeholders. Its single 60 by 60 frame leaves a margin of 2 on
// each side of a 64 by 64 sheet.
std::shared_ptr<plat::ImageSheet> placeholderSheet() {
    State& s = st();
    if (!s.placeholderSheet) {
        plat::SheetLayout layout;
        layout.frames.push_back({2, 2, 60, 60});
        layout.sheetContentWidth = 64;
        layout.sheetContentHeight = 64;
        // No such file: the platform draws its missing-picture placeholder.
        s.placeholderSheet = plat::ImageSheet::create("images/Effects/missing-sheet.png", layout);
    }
    return s.placeholderSheet;
}

// Keeps the sequence names a real entry would have, so code that picks one by name still finds it:
// three ranges give move1 to move3, each showing the one frame. The entry is not cached.
EntryPtr placeholderFor(Kind kind, const std::string& key, const FrameRanges& ranges) {
    auto e = std::make_shared<SheetEntry>();
    e->sheets.push_back(placeholderSheet());
    if (kind == Kind::Effect) {
        e->sequences = {{"anim", 1, 1}};
    } else {
        FrameRanges r = ranges;
        if (kind == Kind::Unit && st().animArray) {
            if (auto a = st().animArray(key)) r = *a;
        }
        if (r.empty()) r.push_back({1, 1});
        std::vector<plat::Sequence> seqs;
        for (size_t k = 0; k < r.size(); ++k) seqs.push_back({"move" + std::to_string(k + 1), 1, 1});
        e->sequences = std::move(seqs);
    }
    return e;
}

}  // namespace

std::string changeString(const std::string& text) {
    std::string out = text;
    std::replace(out.begin(), out.end(), '/', '.');
    return out;
}

// Takes the dotted form only: images.units.unit3 becomes images/units/unit3.json. Empty names,
// names with a slash and unsafe paths answer nothing.
std::optional<std::string> modulePath(const std::string& module) {
    if (module.empty() || module.find('/') != std::string::npos) return std::nullopt;
    std::string path = module;
    std::replace(path.begin(), path.end(), '.', '/');
    if (!plat::isSafeRelativePath(path)) return std::nullopt;
    return path + ".json";
}

namespace {
// Errors collect in the reader, so its state is tested after reading and checking, before anything
// is copied to the platform's layout.
std::optional<plat::SheetLayout> layoutOf(DataReader& r, std::string& err) {
    SheetCatalogue::Layout read;
    SheetCatalogue::readLayout(r.root(), read);
    // What drawing needs; the stricter layout rules are --validate-data's.
    const DataReader::Value frames = r.root().opt("sheet").opt("frames");
    for (size_t i = 0; i < read.frames.size() && r.ok(); ++i) {
        const SheetCatalogue::Frame& f = read.frames[i];
        const DataReader::Value where = frames.at(i);
        // Edges may touch: in an atlas 64 wide, a frame at x 60 may be 4 wide, but 5 would reach
        // 65 and fail.
        if (f.width < 1 || f.height < 1) where.fail("width and height must be at least 1");
        else if (f.x + f.width > read.sheetContentWidth || f.y + f.height > read.sheetContentHeight)
            where.fail("rectangle lies outside the atlas");
        else if (f.trimmed && (f.sourceX + f.width > f.sourceWidth || f.sourceY + f.height > f.sourceHeight))
            where.fail("trimmed rectangle lies outside its cell");
    }
    if (!r.ok()) {
        err = r.error();
        return std::nullopt;
    }
    plat::SheetLayout layout;
    layout.sheetContentWidth = read.sheetContentWidth;
    layout.sheetContentHeight = read.sheetContentHeight;
    for (const auto& f : read.frames)
        layout.frames.push_back({f.x, f.y, f.width, f.height, f.trimmed, f.sourceX, f.sourceY, f.sourceWidth, f.sourceHeight});
    return layout;
}
}  // namespace

std::optional<plat::SheetLayout> readDescriptor(const std::string& relPath, std::string& err) {
    DataReader r = DataReader::fromAsset(relPath, DataReader::Mode::FailFast);
    return layoutOf(r, err);
}

std::optional<plat::SheetLayout> parseDescriptor(const std::string& label, const std::string& text, std::string& err) {
    DataReader r = DataReader::fromText(label, text, DataReader::Mode::FailFast);
    return layoutOf(r, err);
}

EntryPtr findEffect(const std::string& name) { return find(Kind::Effect, name, {}); }
EntryPtr findObject(const std::string& name, const FrameRanges& ranges) {
    return find(Kind::Object, name, ranges);
}
EntryPtr findUnit(const std::string& unitType) { return find(Kind::Unit, unitType, {}); }

// The entry must not be null; the getters below put in a placeholder first. The sprite starts
// without a parent group.
plat::SpritePtr makeSprite(const EntryPtr& entry) {
    return plat::newSprite(nullptr, entry->sheets.front(), entry->sequences);
}

EntryPtr placeholderEntry() { return placeholderFor(Kind::Effect, "", {}); }
plat::SpritePtr placeholderSprite() { return makeSprite(placeholderEntry()); }

plat::SpritePtr getEffectSprite(const std::string& name) {
    auto e = findEffect(name);
    return makeSprite(e ? e : placeholderFor(Kind::Effect, name, {}));
}

plat::SpritePtr getObjectSprite(const std::string& name, const FrameRanges& ranges) {
    auto e = findObject(name, ranges);
    return makeSprite(e ? e : placeholderFor(Kind::Object, name, ranges));
}

plat::SpritePtr getUnitSprite(const std::string& unitType) {
    auto e = findUnit(unitType);
    return makeSprite(e ? e : placeholderFor(Kind::Unit, unitType, {}));
}
plat::SpritePtr getUnitSprite(int unitType) { return getUnitSprite(std::to_string(unitType)); }

// The load functions only warm the cache. A failure is logged and remembered by find, not reported
// to the caller.
void loadEffect(const std::string& name) { findEffect(name); }
void loadEffects(const std::vector<std::string>& names) {
    for (const auto& n : names) loadEffect(n);
}
void loadObject(const std::string& name, const FrameRanges& ranges) { findObject(name, ranges); }
void loadUnit(const std::string& unitType) { findUnit(unitType); }
void loadUnit(int unitType) { loadUnit(std::to_string(unitType)); }

// Works for any kind of sheet, since they share the cache.
void unloadEffect(const std::string& key) {
    State& s = st();
    auto it = s.cache.find(key);
    if (it == s.cache.end()) {
        plat::log("UnitsLoader: unloadEffect of " + key + ", which is not loaded");
        return;
    }
    s.cache.erase(it);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), key), s.order.end());
}

void unloadTrash(const std::vector<std::string>& keep) {
    State& s = st();
    const std::set<std::string> kept(keep.begin(), keep.end());
    // Newest first, so the oldest sheets go last, as they were loaded.
    for (size_t i = s.order.size(); i-- > 0;) {
        if (i >= s.order.size()) continue;
        // A copy, because unloadEffect erases this very element from the order list while still
        // using the key.
        const std::string key = s.order[i];
        if (!kept.count(key)) unloadEffect(key);
    }
}

void setAnimArrayProvider(AnimArrayProvider provider) { st().animArray = std::move(provider); }

bool isCached(const std::string& key) { return st().cache.count(key) > 0; }
const std::vector<std::string>& loadOrder() { return st().order; }
int loadCount() { return st().loads; }

// Also forgets failed keys, so their sheets are tried again, and the provider, which must be set
// anew.
void reset() {
    State& s = st();
    s.cache.clear();
    s.order.clear();
    s.animArray = nullptr;
    s.loads = 0;
    s.failed.clear();
    s.placeholderSheet.reset();
}

}  // namespace UnitsLoader
