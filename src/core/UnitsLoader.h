// Turns the name of an art sheet into animated sprites. The first request
// for a sheet loads its descriptor and atlas and keeps them under the
// sheet's key; every request then makes a new sprite from the cached sheet.
//
// Keys: an effect or object sheet is keyed by its SheetName exactly as
// given ("buttons/btnPause"); a unit sheet by its unit type as decimal text
// ("67"), so the number 67 and the text "67" are one key. The first load of
// a key fixes its sequences until the key is dropped again.
//
// A sheet whose descriptor can't be read is logged once, remembered as failed
// (not read again until reset) and served as a visible
// placeholder (one frame, drawn by the platform as a missing picture), so a
// bad or missing file never takes the game down. The find* calls answer null
// instead, for callers that would rather show nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace UnitsLoader {

// One sequence "move" + k of an object or unit sheet: frames start ..
// start + length - 1 of the sheet (1-based).
struct FrameRange {
    int start = 1;
    int length = 1;
    bool operator==(const FrameRange&) const = default;
};
using FrameRanges = std::vector<FrameRange>;

// A cached sheet. Never changes once built; sprites hold the image sheet by
// shared pointer, so a sprite outlives the entry that made it.
struct SheetEntry {
    std::vector<std::shared_ptr<plat::ImageSheet>> sheets;  // one per kind served
    std::vector<plat::Sequence> sequences;
    int frameCount() const { return sheets.empty() ? 0 : sheets.front()->frameCount(); }
};
using EntryPtr = std::shared_ptr<const SheetEntry>;

// ---- sprites -----------------------------------------------------------
// Each returns a new sprite in the platform's default parent (the stage),
// not playing, on the first frame of its first sequence. Never null.
plat::SpritePtr getEffectSprite(const std::string& name);
plat::SpritePtr getObjectSprite(const std::string& name, const FrameRanges& ranges);
plat::SpritePtr getUnitSprite(int unitType);
plat::SpritePtr getUnitSprite(const std::string& unitType);

// ---- entries (the cache itself) -----------------------------------------
// Load on a miss, then answer the cached entry; null when the descriptor
// can't be read (nothing is cached then).
EntryPtr findEffect(const std::string& name);
EntryPtr findObject(const std::string& name, const FrameRanges& ranges);
EntryPtr findUnit(const std::string& unitType);

// Makes a sprite from an entry: sheet 1 of the entry, its sequences, first
// sequence shown, not playing. The entry must not be null.
plat::SpritePtr makeSprite(const EntryPtr& entry);
// The same with a caller-made sprite object (a subclass of plat::Sprite),
// in no group yet: the caller inserts it where it belongs.
template <class S>
std::shared_ptr<S> makeSpriteAs(const EntryPtr& entry) {
    return std::make_shared<S>(entry->sheets.front(), entry->sequences);
}
// A one-frame sprite that draws as a missing picture.
plat::SpritePtr placeholderSprite();
EntryPtr placeholderEntry();

// ---- preloading and trimming -------------------------------------------
void loadEffect(const std::string& name);
void loadEffects(const std::vector<std::string>& names);
void loadObject(const std::string& name, const FrameRanges& ranges);
void loadUnit(const std::string& unitType);
void loadUnit(int unitType);
// Drops one cached sheet; an unknown key changes nothing.
void unloadEffect(const std::string& key);
// Drops every cached sheet whose key is not in the keep list.
void unloadTrash(const std::vector<std::string>& keep);

// "a/b/c" -> "a.b.c": the descriptor module path of a SheetName.
std::string changeString(const std::string& text);

// Descriptor module "images.Effects.a.b" -> "images/Effects/a/b.json".
// Null for a module path that would leave the asset root.
std::optional<std::string> modulePath(const std::string& module);

// Reads and checks one descriptor file (a path relative to the asset root).
// On failure answers null and says in err which file and field was wrong.
std::optional<plat::SheetLayout> readDescriptor(const std::string& relPath, std::string& err);
// The same from a descriptor's text, named `label` in err.
std::optional<plat::SheetLayout> parseDescriptor(const std::string& label, const std::string& text, std::string& err);

// The unit-type records give each unit sheet its sequences. Until they set
// this hook, a unit sheet gets one "move1" over all its frames.
using AnimArrayProvider =
    std::function<std::optional<std::vector<FrameRange>>(const std::string& type)>;
void setAnimArrayProvider(AnimArrayProvider provider);

// ---- inspection (tests and diagnostics) ---------------------------------
bool isCached(const std::string& key);
// Keys in the order they were loaded, oldest first.
const std::vector<std::string>& loadOrder();
// Descriptor loads done so far (cache misses that read a file).
int loadCount();
// Empties the cache and forgets the hook: a clean slate for tests.
void reset();

}  // namespace UnitsLoader
