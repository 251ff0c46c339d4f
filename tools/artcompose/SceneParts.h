// The scene domain's tables (data/art/scene.json, read once with the
// source pictures they name) and the two big pictures it paints: a
// battlefield from a level's roads, plots and trees, and the world map.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Compose.h"
#include "SceneGround.h"

namespace art::scene {

using Pic = std::shared_ptr<const Image>;

// One kind of scenery a look scatters over free ground.
struct Item {
    std::string kind;     // "water" is drawn as a pond; any other kind from its pictures
    int count = 1;        // at most this many
    double radius = 30;   // the ground it needs, in screen units
    double scale = 1;
    bool feather = false; // a base tile (hill, keep) whose hex corners fade into the ground
    std::string near;     // "start" or "end": placed as near that end of a road as it fits
    std::vector<Pic> images;
};

// A region's look: the tiles of its ground and roads and its scenery.
struct Look {
    std::vector<Pic> ground, patches, road, roadEdge, plot, water, shore;
    std::vector<Item> scenery;
    bool tinted = false;
    RGBA tint{0, 0, 0, 255};
    double tintAmount = 0;
};

struct Tables {
    std::map<std::string, Look> looks;
    struct Span {
        int from = 0, to = 0;
        std::string look;
    };
    std::vector<Span> levels;
    double roadHalf = 34, roadEdge = 9, plotRx = 44, plotRy = 30;

    struct Region {
        std::string name, look, north;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // design grid
        double labelX = 0, labelY = 0;
    };
    struct Map {
        std::string image;
        std::vector<Pic> sea, shore;
        std::vector<Region> regions;
        std::map<std::string, std::vector<Item>> scenery;  // by look
    } map;

    struct Tower {
        std::string image;
        std::vector<Pic> pieces;
    };
    std::vector<Tower> towers;

    std::vector<std::string> statueSheets;  // drawn from the unit sheets
    std::vector<std::string> treeSheets;
    std::vector<Pic> trees;  // trimmed to what they show
    std::map<std::string, std::vector<Pic>> treesBySheet;  // sheets with trees of their own
    const std::vector<Pic>& treesOf(const std::string& sheet) const {
        auto it = treesBySheet.find(sheet);
        return it != treesBySheet.end() && !it->second.empty() ? it->second : trees;
    }

    const Look* lookOf(int level) const;
};

// What a level puts on its ground, in screen units.
struct Battlefield {
    std::vector<Line> roads;
    std::vector<Pt> plots;
    struct Tree {
        double x = 0, foot = 0, r = 0;
    };
    std::vector<Tree> trees;
};

// Reads the tables; false when the file is malformed (its errors are in
// the reader). Missing source pictures are left out of their lists.
bool readTables(Context& ctx, DataReader& r, Tables& out);

Image paintBattlefield(const Look& look, const Tables& t, const Battlefield& f, int w, int h, uint32_t seed);

void composeWorldMap(Context& ctx, const Tables& t);

// Unit type `type` standing, cut to what it shows, from the unit sheet in
// the asset folder (composed or not); empty when the type has no sheet.
Image unitStill(Context& ctx, int type);

}  // namespace art::scene
