// Shared set-up of the sprite, button and widget tests: a headless runtime
// over a temporary asset root into which tests write small sheets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"
#include "core/UnitsLoader.h"
#include "headless_fixture.h"
#include "platform/Canvas.h"
#include "platform/Runtime.h"
#include "widgets/Button.h"

namespace sprites_test {

struct SheetSpec {
    int frames = 1;
    int distinct = 0;  // distinct rectangles (0: one per frame); the rest repeat
    int cell = 20;
    bool trimFirst = false;  // frame 1 stored trimmed inside its cell
};

inline int pow2AtLeast(int v) {
    int p = 8;
    while (p < v) p *= 2;
    return p;
}

// Writes <root>/<rel>.json and <rel>.png: frames in a row, each a coloured
// square, the later ones sharing the first `distinct` rectangles.
inline void writeSheet(const std::filesystem::path& root, const std::string& rel, const SheetSpec& spec,
                       bool withImage = true) {
    const int distinct = spec.distinct > 0 ? spec.distinct : spec.frames;
    const int w = pow2AtLeast(2 + distinct * (spec.cell + 2));
    const int h = pow2AtLeast(spec.cell + 4);
    nlohmann::json frames = nlohmann::json::array();
    nlohmann::json index = nlohmann::json::object();
    for (int i = 0; i < spec.frames; ++i) {
        const int r = i % distinct;
        nlohmann::json f = {{"x", 2 + r * (spec.cell + 2)}, {"y", 2}, {"width", spec.cell}, {"height", spec.cell}};
        if (spec.trimFirst && i == 0) {
            f["width"] = spec.cell - 4;
            f["height"] = spec.cell - 4;
            f["sourceX"] = 2;
            f["sourceY"] = 2;
            f["sourceWidth"] = spec.cell;
            f["sourceHeight"] = spec.cell;
        }
        frames.push_back(f);
        char name[32];
        std::snprintf(name, sizeof name, "F%04d", i + 1);
        index[name] = i + 1;
    }
    nlohmann::json d = {{"sheet", {{"frames", frames}, {"sheetContentWidth", w}, {"sheetContentHeight", h}}},
                        {"frameIndex", index}};
    const auto json = root / (rel + ".json");
    std::filesystem::create_directories(json.parent_path());
    std::ofstream(json) << d.dump();
    if (withImage) {
        plat::Canvas c(w, h);
        c.clear({0, 0, 0, 0});
        for (int r = 0; r < distinct; ++r) {
            c.fillRect(2 + r * (spec.cell + 2), 2, spec.cell, spec.cell,
                       {static_cast<uint8_t>(40 + (r * 53) % 200), static_cast<uint8_t>(200 - (r * 31) % 150), 90, 255});
        }
        std::string err;
        c.savePNG((root / (rel + ".png")).string(), err);
    }
}

inline void writeEffect(const std::filesystem::path& root, const std::string& name, const SheetSpec& spec) {
    writeSheet(root, "images/Effects/" + name, spec);
}

class SpritesFixture : public tv_test::HeadlessTest {
protected:
    SpritesFixture() : HeadlessTest(tv_test::AssetRoot::TempDir, "tv_sprites_") {}
    void effect(const std::string& name, int frames, int distinct = 0) {
        writeEffect(tempDir(), name, {frames, distinct});
    }
    // A game step as far as these modules see one: the timers, then a
    // display frame for the sprites.
    static void gameStep() {
        GameTimersManager::doStep();
        plat::runFrames(1);
    }
    // A tap-like touch at a content point.
    static void touch(plat::TouchPhase ph, double x, double y) {
        plat::injectTouch(ph, x, y);
        plat::runFrames(1);
    }
};

}  // namespace sprites_test
