#include "core/UnitsLoader.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace UnitsLoader {

namespace {

enum class Kind { Effect, Object, Unit };

struct State {
    std::map<std::string, EntryPtr> cache;
    std::vector<std::string> order;
    AnimArrayProvider animArray;
    int loads = 0;
    std::set<std::string> reportedMissing;
    std::shared_ptr<plat::ImageSheet> placeholderSheet;
};

State& st() {
    static State s;
    return s;
}

bool readInt(const nlohmann::json& obj, const char* field, int& out, std::string& why) {
    auto it = obj.find(field);
    if (it == obj.end()) {
        why = std::string("'") + field + "' is missing";
        return false;
    }
    if (!it->is_number_integer()) {
        why = std::string("'") + field + "' is not a whole number";
        return false;
    }
    const auto v = it->get<long long>();
    if (v < 0 || v > 1 << 20) {
        why = std::string("'") + field + "' is out of range";
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

std::vector<plat::Sequence> clampRanges(const std::string& key, const FrameRanges& ranges,
                                        int frames) {
    std::vector<plat::Sequence> seqs;
    seqs.reserve(ranges.size());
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

void reportMissing(const std::string& key, const std::string& why) {
    if (st().reportedMissing.insert(key).second) {
        plat::log("UnitsLoader: sheet " + key + " can't be loaded: " + why);
    }
}

EntryPtr find(Kind kind, const std::string& key, const FrameRanges& ranges) {
    State& s = st();
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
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
    const int frames = static_cast<int>(layout->frames.size());
    entry->sheets.push_back(plat::ImageSheet::create(paths->atlas, std::move(*layout)));
    entry->sequences = sequencesFor(kind, key, ranges, frames);
    s.cache[key] = entry;
    s.order.push_back(key);
    ++s.loads;
    return entry;
}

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

std::optional<std::string> modulePath(const std::string& module) {
    if (module.empty() || module.find('/') != std::string::npos) return std::nullopt;
    std::string path = module;
    std::replace(path.begin(), path.end(), '.', '/');
    if (!plat::isSafeRelativePath(path)) return std::nullopt;
    return path + ".json";
}

std::optional<plat::SheetLayout> readDescriptor(const std::string& relPath, std::string& err) {
    auto full = plat::assetPath(relPath);
    if (!full) {
        err = relPath + ": path leaves the asset folder";
        return std::nullopt;
    }
    auto file = plat::storage::readFile(*full);
    if (file.status != plat::storage::ReadStatus::Ok) {
        err = relPath + ": " + (file.status == plat::storage::ReadStatus::Missing ? "missing" : file.error);
        return std::nullopt;
    }
    nlohmann::json j = nlohmann::json::parse(file.data, nullptr, false);
    if (j.is_discarded()) {
        err = relPath + ": not valid JSON";
        return std::nullopt;
    }
    auto sheetIt = j.is_object() ? j.find("sheet") : j.end();
    if (!j.is_object() || sheetIt == j.end() || !sheetIt->is_object()) {
        err = relPath + ": 'sheet' is missing or not an object";
        return std::nullopt;
    }
    const nlohmann::json& sheet = *sheetIt;
    plat::SheetLayout layout;
    std::string why;
    if (!readInt(sheet, "sheetContentWidth", layout.sheetContentWidth, why) ||
        !readInt(sheet, "sheetContentHeight", layout.sheetContentHeight, why)) {
        err = relPath + ": sheet." + why;
        return std::nullopt;
    }
    auto framesIt = sheet.find("frames");
    if (framesIt == sheet.end() || !framesIt->is_array() || framesIt->empty()) {
        err = relPath + ": sheet.frames is missing, not a list or empty";
        return std::nullopt;
    }
    int index = 0;
    for (const auto& f : *framesIt) {
        ++index;
        const std::string where = relPath + ": sheet.frames[" + std::to_string(index) + "]";
        if (!f.is_object()) {
            err = where + " is not an object";
            return std::nullopt;
        }
        plat::SheetFrame fr;
        if (!readInt(f, "x", fr.x, why) || !readInt(f, "y", fr.y, why) ||
            !readInt(f, "width", fr.width, why) || !readInt(f, "height", fr.height, why)) {
            err = where + "." + why;
            return std::nullopt;
        }
        if (fr.width < 1 || fr.height < 1) {
            err = where + ": width and height must be at least 1";
            return std::nullopt;
        }
        if (fr.x + fr.width > layout.sheetContentWidth || fr.y + fr.height > layout.sheetContentHeight) {
            err = where + ": rectangle lies outside the atlas";
            return std::nullopt;
        }
        const int trimFields = static_cast<int>(f.contains("sourceX")) + f.contains("sourceY") +
                               f.contains("sourceWidth") + f.contains("sourceHeight");
        if (trimFields == 4) {
            if (!readInt(f, "sourceX", fr.sourceX, why) || !readInt(f, "sourceY", fr.sourceY, why) ||
                !readInt(f, "sourceWidth", fr.sourceWidth, why) ||
                !readInt(f, "sourceHeight", fr.sourceHeight, why)) {
                err = where + "." + why;
                return std::nullopt;
            }
            if (fr.sourceX + fr.width > fr.sourceWidth || fr.sourceY + fr.height > fr.sourceHeight) {
                err = where + ": trimmed rectangle lies outside its cell";
                return std::nullopt;
            }
            fr.trimmed = true;
        } else if (trimFields != 0) {
            err = where + ": sourceX, sourceY, sourceWidth and sourceHeight must come together";
            return std::nullopt;
        }
        layout.frames.push_back(fr);
    }
    return layout;
}

EntryPtr findEffect(const std::string& name) { return find(Kind::Effect, name, {}); }
EntryPtr findObject(const std::string& name, const FrameRanges& ranges) {
    return find(Kind::Object, name, ranges);
}
EntryPtr findUnit(const std::string& unitType) { return find(Kind::Unit, unitType, {}); }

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

void loadEffect(const std::string& name) { findEffect(name); }
void loadEffects(const std::vector<std::string>& names) {
    for (const auto& n : names) loadEffect(n);
}
void loadObject(const std::string& name, const FrameRanges& ranges) { findObject(name, ranges); }
void loadUnit(const std::string& unitType) { findUnit(unitType); }
void loadUnit(int unitType) { loadUnit(std::to_string(unitType)); }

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
        const std::string key = s.order[i];
        if (!kept.count(key)) unloadEffect(key);
    }
}

void setAnimArrayProvider(AnimArrayProvider provider) { st().animArray = std::move(provider); }

bool isCached(const std::string& key) { return st().cache.count(key) > 0; }
const std::vector<std::string>& loadOrder() { return st().order; }
int loadCount() { return st().loads; }

void reset() {
    State& s = st();
    s.cache.clear();
    s.order.clear();
    s.animArray = nullptr;
    s.loads = 0;
    s.reportedMissing.clear();
    s.placeholderSheet.reset();
}

}  // namespace UnitsLoader
