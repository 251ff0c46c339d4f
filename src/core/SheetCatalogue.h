// The art catalogue: every sheet the game asks for by SheetName, with the
// facts its callers rely on (frame count, cell, button skin table, frames
// addressed as stills, which positions repeat an earlier picture) and the
// placement facts the placeholder art follows. The same data drives the
// build-time art generator and the run-time checks of the generated (or
// replaced) descriptors, so the two can't drift apart.
//
// Catalogue files live in data/sheets/; plain images named by path (menu
// backgrounds, level backs and touch masks, help pages) are listed there too.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DataReader.h"

namespace SheetCatalogue {

// Frames start .. start + length - 1 of a sheet, 1-based.
struct Range {
    int start = 1;
    int length = 1;
    int last() const { return start + length - 1; }
    bool operator==(const Range&) const = default;
};
// A button's six looks, in order: normal, pressed, released, disabled,
// active, locked (the sequences "move1" to "move6").
using SkinTable = std::array<Range, 6>;

enum class Descriptor {
    Given,     // a frame table the art set holds: generated here as a stand-in
    Made,      // no descriptor in the art set: ours to make
    List,      // the older frame-list form, which nothing can load: not generated
    Absent,    // named in tables only, needed by no code: not generated
    Unlisted,  // in the art set, content not catalogued and loaded by nothing
};

struct Sheet {
    std::string name;
    std::string file;  // catalogue file it came from
    Descriptor descriptor = Descriptor::Given;
    bool reached = true;  // some code path asks for it
    int frames = 0;       // 0 when not known (only for sheets that aren't generated)
    int cellW = 0, cellH = 0;
    bool untrimmed = false;  // frames fill their cell
    std::string family;
    std::string skinName;          // empty for sheets that aren't button skins
    std::optional<SkinTable> skin;
    std::vector<Range> ranges;     // sequences of an object sprite
    std::vector<Range> uses;       // frames that code shows as stills or sets
    int minFrames = 0;             // least count the users reach
    // Per position (index 0 is position 1): the position whose picture it
    // shows, and the position whose placement in the cell it takes. A
    // repeated position shares both; a picture shown again elsewhere in the
    // cell shares only the first.
    std::vector<int> picture;
    std::vector<int> place;
    std::vector<bool> blank;       // a 1 x 1 transparent rectangle at the cell's corner
    std::vector<std::string> frameNames;
    std::vector<std::string> flags;
    nlohmann::json art;            // placement boxes and drawing style for the generator
    std::string note;

    bool generated() const { return descriptor == Descriptor::Given || descriptor == Descriptor::Made; }
    bool hasFlag(const std::string& f) const;
    // The highest frame any user reaches: skin table, object ranges, stills.
    int highestFrameNamed() const;
    std::string descriptorPath() const { return "images/Effects/" + name + ".json"; }
    std::string atlasPath() const { return "images/Effects/" + name + ".png"; }
};

// A picture that code names by its path, drawn as a labelled placeholder.
struct Image {
    std::string path;  // relative to the asset root
    int width = 0, height = 0;
    std::string kind;  // background, level, touchMask, logo, panel, picture, page, icon, ...
    std::string label;
    int level = 0;     // level backs and touch masks
};

struct Catalogue {
    std::vector<Sheet> sheets;
    std::vector<Image> images;
    std::map<std::string, SkinTable> skinTables;
    std::map<std::string, size_t> index;  // name -> position in sheets
    const Sheet* find(const std::string& name) const;
};

// The catalogue files, in load order, relative to data/sheets/.
const std::vector<std::string>& catalogueFiles();

// Parses one catalogue document (the text of a catalogue file) into cat.
// Sheets are expanded (picture and placement per position, frame names)
// and checked; a problem names the file, the field and what was wrong.
bool parseFile(const std::string& fileName, const std::string& text, Catalogue& cat, std::string& err);
// Reads every catalogue file from a folder on disk (the art generator).
bool loadDir(const std::string& dir, Catalogue& cat, std::string& err);

// The game's catalogue, read once from data/sheets under the asset root.
// get() and the lookups below load it on first use when load() wasn't
// called (a failure is logged once; the catalogue then stays empty).
bool load(std::string& err);
bool loaded();
const Catalogue& get();
// Frame count of a catalogued sheet, 0 when the name isn't catalogued.
int frameCount(const std::string& name);
// The skin table stored for a button sheet, if the catalogue has one.
std::optional<SkinTable> skinTable(const std::string& name);
// Drops the loaded catalogue (tests).
void reset();

// A SheetName or asset path that may be joined to the asset root: relative,
// no "..", "." or empty parts, no backslash.
bool safeName(const std::string& name);

// ---- descriptors -----------------------------------------------------------
struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    bool trimmed = false;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int cellW() const { return trimmed ? sourceWidth : width; }
    int cellH() const { return trimmed ? sourceHeight : height; }
    bool sameRect(const Frame& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
struct Layout {
    std::vector<Frame> frames;
    int sheetContentWidth = 0, sheetContentHeight = 0;
    std::vector<std::pair<std::string, int>> frameIndex;  // name -> position, as written
    // The position of the named frame; nothing when the sheet has no such name.
    std::optional<int> getFrameIndex(const std::string& name) const;
};

// The one reader of descriptor documents (the sheet loader's too): reads the
// fields, reporting problems through the value's reader; false on any.
bool readLayout(const DataReader::Value& doc, Layout& out);
// The same from a descriptor's text. False with "<label>: <field>: problem".
bool parseDescriptor(const std::string& label, const std::string& text, Layout& out, std::string& err);
// Keeps the layout rules every sheet keeps: rectangles inside the atlas with
// a 2-pixel margin, distinct rectangles apart by 2, trimmed rectangles inside
// one cell size, atlas sides powers of two from 8 to 2048, one index entry
// per frame in byte order of the names. With tightAtlas the atlas must also
// be no larger than its frames need (neither side could be halved) and a
// trimmed frame must be smaller than its cell, as the generated art keeps.
bool checkLayout(const Layout& layout, bool tightAtlas, std::string& err);
// Byte order of frame names, as the descriptors keep them.
bool nameBefore(const std::string& a, const std::string& b);

// Width and height of a PNG file from its header; false when it isn't one.
bool pngSize(const std::string& fullPath, int& w, int& h);

// Checks every generated descriptor and atlas under the asset root against
// the layout rules and the catalogue (count, cell, the frames that code
// names, skin tables), and that every plain image is there. Loads the
// catalogue first when needed. One line per problem in err.
bool validateData(std::string& err);

}  // namespace SheetCatalogue
