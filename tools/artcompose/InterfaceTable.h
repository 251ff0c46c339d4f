// The interface domain's table (data/art/interface.json), read and checked:
// the button plates, one entry per sheet it composes, one per plain picture.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Compose.h"

namespace art::ui {

// A button plate of the package, one picture a look (normal is required),
// stretched with its `edge`-pixel rim kept sharp.
struct Plate {
    std::string normal, pressed, active, disabled;
    int edge = 6;
};

// A picture of the package; a portrait may give the square of its face
// (x, y, side in source pixels; side 0: found from the picture).
struct Icon {
    std::string path;
    std::array<int, 3> crop{0, 0, 0};
};

struct Entry {
    std::string plate;               // a name of Table::plates, or none
    std::vector<Icon> icons;         // frame k takes icon ((k - 1) / every) mod count
    int every = 1;
    std::vector<std::string> labels; // frame k takes label (k - 1) mod count
    bool caption = false;            // the label under the icon rather than over the middle
    double iconScale = 1.0;          // share of the room the icon may fill
    double maxScale = 3.0;           // never blown up more than this
    bool face = false;               // the icons are portraits: their faces are cut out
    bool round = false;              // a round face in a gold ring
    std::string team;                // a team-colour range the icon is recoloured into
    std::string style;               // a drawn style in place of plate, icon and label
    RGBA colour{200, 40, 30, 255};   // the style's colour
    bool anchorTopLeft = false;      // the icon stands at the visible part's corner, unscaled ...
    std::vector<double> scales;      // ... but for these factors, one a frame
    bool fade = false;               // later frames fainter
    std::string overlay;             // a small package picture at the icon's lower right
    bool pulse = false;              // fades in and out over the frames (the first one empty)
    bool units = false;              // frame k's icon is unit type k standing, from its composed sheet
    bool shine = false;              // brightens and dims again over the frames
    std::string font;                // the labels' font id, when not the table's
    int clearAbove = 0;              // cell rows above this one stay clear (another picture's edge lies there)
};

// A plain picture: a package picture over the whole (cut to cover it, `dim`
// darkening it), a dialog frame `margin` in from the edges, a title and lines.
struct ImageEntry {
    std::string picture;
    double dim = 0;
    std::string icon;   // a package picture fitted in the middle ...
    bool disc = false;  // ... on a dark disc with a gold ring
    bool iconBottom = false;  // the icon stands on the bottom edge (a portrait)
    std::string dialog;  // the prefix of a dialog's pieces, e.g. "images/dialogs/translucent65"
    int margin = 0;
    std::array<int, 4> box{0, 0, 0, 0};  // where the dialog lies, when not `margin` in from every edge
    double alpha = 1;
    std::string title;
    int titleSize = 0;
    std::array<int, 2> titleAt{-1, -1};  // the title's centre, when not where its kind puts it
    std::vector<std::string> lines;  // a line starting with '#' is a heading
    int lineSize = 22;
    int linesTop = 0;
    // Small package pictures, each fitted in its box (x, y, w, h), drawn last.
    struct Mark {
        std::string icon;
        std::array<int, 4> box{0, 0, 0, 0};
    };
    std::vector<Mark> marks;
    // Light plates in rows and columns (a box, the step to the next one
    // across and down, how many each way), for dark words the game writes
    // over the picture; drawn before the marks.
    struct Grid {
        std::array<int, 4> box{0, 0, 0, 0};
        std::array<int, 2> step{0, 0}, count{0, 0};
        RGBA colour{236, 222, 186, 220};
    };
    std::optional<Grid> grid;
    // Words that say what the number the game writes beside them is: each
    // centred on its point at its size, in the panel's gold.
    struct Caption {
        std::string text;
        std::array<int, 2> at{0, 0};
        int size = 22;
    };
    std::vector<Caption> captions;
    // Round hollows (centre x, y and radius) for what the game sets in them.
    std::vector<std::array<int, 3>> sockets;
};

// How the help pictures are made: the battle's help pages (a page of
// data/helps.json each: its title, its text and its unit) and the help
// book's pictures of the unit types, over a package picture.
struct HelpLook {
    std::string picture;  // cut to cover the whole
    double dim = 0;
    std::string dialog;   // a dialog frame `margin` in from the edges
    int margin = 0;
    double alpha = 1;
    std::string emblem;   // shown on a page that names no unit
};

struct Table {
    std::string font = "Baldur";
    std::map<std::string, Plate> plates;
    std::map<std::string, Entry> sheets;       // by SheetName
    std::map<std::string, ImageEntry> images;  // by asset path
    std::optional<HelpLook> helpPages, helpPictures;
};

// Reads the table; every problem is recorded in the reader (file and field
// named). A sheet the catalogue doesn't list, an unknown plate or style, an
// unsafe path or an unknown key is an error.
bool readTable(DataReader& reader, const SheetCatalogue::Catalogue& catalogue, Table& out);

// The jobs that compose the help pages and the help book's unit pictures
// the catalogue lists, as the table's help looks say (none without them).
void helpJobs(Context& ctx, const Table& table, const SheetCatalogue::Catalogue& catalogue,
              std::vector<std::function<void()>>& jobs);

}  // namespace art::ui
