// tv_sheetgen: writes the placeholder art of the game into the asset folder.
//
//   tv_sheetgen --catalogue DIR --out ASSETS [--jobs N] [--only NAME] [--quiet]
//       every sheet of the catalogue in DIR (data/sheets): an atlas
//       images/Effects/<SheetName>.png and its descriptor <SheetName>.json,
//       and every plain image the catalogue lists, under ASSETS.
//       With --levels DIR (data/levels), a level that has a level file gets
//       its background and touch image drawn from it.
//   tv_sheetgen --out ASSETS --unit TYPE --frames N [--cell WxH] [--anims S:L,S:L,...]
//       a unit sheet images/units/unit<TYPE>.png and unit<TYPE>.json of N
//       frames, labelled by animation when the ranges are given.
//   tv_sheetgen --out ASSETS --units DIR [--jobs N]
//       a unit sheet for every unit-type record DIR/Man<TYPE>.json, cut by
//       its animations, each frame showing the type, animation, frame and
//       hit frame; big types drawn big, bosses unmistakable.
//
// The output depends on the catalogue alone, so two runs write the same bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HelpArt.h"
#include "LevelArt.h"
#include "Pack.h"
#include "Paint.h"
#include "ValueArt.h"
#include "core/SheetCatalogue.h"
#include "platform/Canvas.h"

namespace fs = std::filesystem;
using SheetCatalogue::Sheet;

namespace {

// Creates the parent folders and replaces the file. A folder that can't be made isn't reported by
// itself; the stream then fails to open and the test at the end catches it.
bool writeText(const fs::path& path, const std::string& text, std::string& err) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails this late, as on a full disk, still shows
    // in the test below.
    out.close();
    if (!out) {
        err = "can't write " + path.string();
        return false;
    }
    return true;
}

bool writePng(const plat::Canvas& c, const fs::path& path, std::string& err) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return c.savePNG(path.string(), err);
}

std::string frameJson(const SheetCatalogue::Frame& f) {
    std::string s = "{\"x\": " + std::to_string(f.x) + ", \"y\": " + std::to_string(f.y) +
                    ", \"width\": " + std::to_string(f.width) + ", \"height\": " + std::to_string(f.height);
    // The source fields are written just for trimmed frames. A frame that fills its cell has four
    // fields, and its missing source fields mean offset 0 and its own size.
    if (f.trimmed)
        s += ", \"sourceX\": " + std::to_string(f.sourceX) + ", \"sourceY\": " + std::to_string(f.sourceY) +
             ", \"sourceWidth\": " + std::to_string(f.sourceWidth) +
             ", \"sourceHeight\": " + std::to_string(f.sourceHeight);
    return s + "}";
}

// The descriptor in the field order the format gives, one frame a line.
std::string descriptorText(const SheetCatalogue::Layout& l) {
    // The text is put together by hand, so commas need care: JSON allows none after the last
    // entry, hence the i + 1 tests in both loops.
    std::string s = "{\n \"sheet\": {\n  \"frames\": [\n";
    for (size_t i = 0; i < l.frames.size(); ++i)
        s += "   " + frameJson(l.frames[i]) + (i + 1 < l.frames.size() ? ",\n" : "\n");
    s += "  ],\n  \"sheetContentWidth\": " + std::to_string(l.sheetContentWidth) +
         ",\n  \"sheetContentHeight\": " + std::to_string(l.sheetContentHeight) + "\n },\n \"frameIndex\": {\n";
    // Frame names go through the JSON library, which quotes and escapes them. The number after
    // each name is the frame's 1-based position in the list above.
    for (size_t i = 0; i < l.frameIndex.size(); ++i)
        s += "  " + nlohmann::json(l.frameIndex[i].first).dump() + ": " + std::to_string(l.frameIndex[i].second) +
             (i + 1 < l.frameIndex.size() ? ",\n" : "\n");
    return s + " }\n}\n";
}

// Lays out, draws and writes one sheet: identical positions share one
// rectangle, blanks share one transparent pixel, and the result keeps every
// layout rule before it is written.
bool makeSheet(const Sheet& s, const fs::path& pngPath, const fs::path& jsonPath, std::string& err) {
    const int n = s.frames;
    const double scale = sheetgen::defaultScale(s);
    // Positions count from 1, so slot 0 stays unused here and in itemOf.
    std::vector<sheetgen::Box> own(n + 1);
    for (int p = 1; p <= n; ++p) own[p] = sheetgen::artBox(s, p, scale);

    std::vector<sheetgen::PackItem> items;
    // Maps a picture to its index in items. Items are added in order of first use, so the packer
    // gets the same input on every run.
    std::map<int, size_t> itemOfPicture;
    int blankItem = -1;
    std::vector<int> itemOf(n + 1);
    for (int p = 1; p <= n; ++p) {
        // The first blank adds a 1 x 1 item and later blanks reuse it. It never enters
        // itemOfPicture, so the drawing loop leaves that pixel alone.
        if (s.blank[p - 1]) {
            if (blankItem < 0) {
                blankItem = static_cast<int>(items.size());
                items.push_back({1, 1});
            }
            itemOf[p] = blankItem;
            continue;
        }
        // A picture is named by the position whose art it shows. With picture = {1, 2, 1},
        // positions 1 and 3 share item 0 and position 2 gets item 1.
        const int pic = s.picture[p - 1];
        auto it = itemOfPicture.find(pic);
        if (it == itemOfPicture.end()) {
            it = itemOfPicture.emplace(pic, items.size()).first;
            items.push_back({own[pic].w, own[pic].h});
        }
        itemOf[p] = static_cast<int>(it->second);
    }
    int W = 0, H = 0;
    // Packing comes before drawing because it yields both the atlas size for the canvas and the x
    // and y of each item.
    if (!sheetgen::pack(items, W, H)) {
        err = s.name + ": its pictures don't fit a 2048 x 2048 atlas";
        return false;
    }

    plat::Canvas atlas(W, H);
    for (const auto& [pic, idx] : itemOfPicture) {
        const sheetgen::Box& b = own[pic];
        // Each picture is painted on a canvas of its own size and then copied, so paintFrame works
        // from (0, 0) and can't spill into a neighbour in the atlas.
        plat::Canvas pc(b.w, b.h);
        sheetgen::paintFrame(pc, s, pic, b);
        atlas.blit(pc, 0, 0, b.w, b.h, items[idx].x, items[idx].y);
    }

    SheetCatalogue::Layout layout;
    layout.sheetContentWidth = W;
    layout.sheetContentHeight = H;
    for (int p = 1; p <= n; ++p) {
        const auto& it = items[itemOf[p]];
        SheetCatalogue::Frame f;
        f.x = it.x;
        f.y = it.y;
        f.width = it.w;
        f.height = it.h;
        int ox = 0, oy = 0;
        if (!s.blank[p - 1]) {
            // The size comes from the shared picture but the offset from the position's own place,
            // so one picture can sit at different spots in different frames.
            const sheetgen::Box& at = own[s.place[p - 1]];
            // The clamp keeps the picture inside the cell when the place belongs to a smaller box:
            // in a cell 100 wide, a 40 wide picture placed at 70 moves to 60. The upper bound
            // can't be negative, since artBox keeps boxes within the cell.
            ox = std::clamp(at.x, 0, s.cellW - it.w);
            oy = std::clamp(at.y, 0, s.cellH - it.h);
        }
        // A frame counts as untrimmed only when it covers the whole cell. Blanks are always
        // trimmed, so their single pixel still stands for a full-size cell.
        const bool fills = !s.blank[p - 1] && ox == 0 && oy == 0 && it.w == s.cellW && it.h == s.cellH;
        if (!fills) {
            f.trimmed = true;
            f.sourceX = ox;
            f.sourceY = oy;
            f.sourceWidth = s.cellW;
            f.sourceHeight = s.cellH;
        }
        layout.frames.push_back(f);
        layout.frameIndex.emplace_back(s.frameNames[p - 1], p);
    }
    std::string why;
    // The check runs before either file is written, so a layout that breaks a rule leaves earlier
    // output on disk as it was.
    if (!SheetCatalogue::checkLayout(layout, true, why)) {
        err = s.name + ": generated layout breaks a rule: " + why;
        return false;
    }
    // The atlas goes first; if it can't be saved, no new descriptor is written to point at it.
    if (!writePng(atlas, pngPath, err)) return false;
    return writeText(jsonPath, descriptorText(layout), err);
}

bool makeImage(const SheetCatalogue::Image& img, const fs::path& out, const std::map<int, LevelFile>& levels,
               const std::map<int, sheetgen::HelpPage>& helps, std::string& err) {
    plat::Canvas c(img.width, img.height);
    // Worker threads share both maps. Looking up with find on const maps never inserts, so no lock
    // is needed.
    const auto level = levels.find(img.level);
    const auto help = helps.find(sheetgen::helpPageId(img.path));
    // The first match wins: a help page beats a level picture, and a level's background or touch
    // mask is drawn from its level file only if that level was loaded. Whatever is left gets the
    // plain painter.
    if (help != helps.end()) sheetgen::paintHelpPage(c, help->second);
    else if (level != levels.end() && img.kind == "level") sheetgen::paintLevelBack(c, img, level->second);
    else if (level != levels.end() && img.kind == "touchMask") sheetgen::paintLevelTouch(c, level->second);
    else if (img.kind == "worldMap") sheetgen::paintWorldMap(c, img);
    else sheetgen::paintImage(c, img);
    // A .jpg name gets PNG content: the image loader reads pictures by content.
    return writePng(c, out / img.path, err);
}

// A unit sheet for a unit-type record that has no art yet.
Sheet unitSheet(const std::string& type, int frames, int cw, int ch, const std::vector<SheetCatalogue::Range>& anims) {
    // Builds the same Sheet structure that the catalogue supplies, so makeSheet can handle unit
    // sheets without a special case.
    Sheet s;
    s.name = "units/unit" + type;
    s.descriptor = SheetCatalogue::Descriptor::Made;
    s.family = "unit";
    s.frames = frames;
    s.cellW = cw;
    s.cellH = ch;
    s.flags = {"foot"};
    for (int p = 1; p <= frames; ++p) {
        // Each position is its own picture in its own place and none is blank, so no two frames
        // share a rectangle by way of the picture list.
        s.picture.push_back(p);
        s.place.push_back(p);
        s.blank.push_back(false);
        char buf[32];
        // Type 7, position 12 becomes "unit7_0012".
        std::snprintf(buf, sizeof buf, "unit%s_%04d", type.c_str(), p);
        s.frameNames.push_back(buf);
    }
    s.art = nlohmann::json::object();
    // Ranges are stored as [start, length] pairs. Without ranges the key is left out altogether
    // rather than set to an empty list.
    if (!anims.empty()) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& r : anims) a.push_back({r.start, r.length});
        s.art["anims"] = a;
    }
    return s;
}

// The unit sheets of every record in a folder of unit-type records.
bool unitSheetsFromRecords(const fs::path& dir, std::vector<Sheet>& sheets, std::string& err) {
    // Unit types that get the largest cell and the boss mark in their art data.
    static const std::vector<int> bosses = {65, 66, 75, 79, 80, 100, 114, 133, 134, 135, 136};
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json" && e.path().filename().string().rfind("Man", 0) == 0) files.push_back(e.path());
    if (ec) {
        err = dir.string() + ": " + ec.message();
        return false;
    }
    // A directory lists its files in no fixed order, so sorting is what makes the order of sheets
    // and messages repeatable. The order is by text: Man10 comes before Man2.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // Drops the "Man" that the filter above has already checked: Man12.json gives "12".
        const std::string type = f.stem().string().substr(3);
        std::ifstream in(f);
        // With exceptions turned off, broken JSON comes back as a discarded value, which the next
        // test reports along with the file's name.
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.contains("animArray") || !doc["animArray"].is_array()) {
            err = f.string() + ": animArray: unreadable";
            return false;
        }
        std::vector<SheetCatalogue::Range> anims;
        // Starts at 1 so that a record with an empty animArray still yields a sheet of one frame.
        int frames = 1;
        for (const auto& a : doc["animArray"]) {
            SheetCatalogue::Range r;
            r.start = a.value("start", 1);
            r.length = a.value("length", 1);
            // Checked before the range can raise the frame count, so a bad record can't ask for a
            // huge sheet.
            if (r.start < 1 || r.length < 1 || r.last() > 1000) {
                err = f.string() + ": animArray: a range lies outside 1..1000";
                return false;
            }
            frames = std::max(frames, r.last());
            anims.push_back(r);
        }
        const double width = doc.value("unitWidth", 20.0);
        // A type that isn't a number gives 0, which is not in the boss list, so it is treated as
        // an ordinary unit.
        const int tn = std::atoi(type.c_str());
        const bool boss = std::find(bosses.begin(), bosses.end(), tn) != bosses.end();
        // Being a boss outweighs the width: a boss gets 180 at any width, others get 140 from
        // width 26 up and 100 below that.
        const int cell = boss ? 180 : width >= 26 ? 140 : 100;
        Sheet s = unitSheet(type, frames, cell, cell, anims);
        nlohmann::json hits = nlohmann::json::array();
        const int tta = doc.value("timeToAttack", 0);
        for (size_t k = 0; k < anims.size(); ++k) {
            int h = 0;
            // The first three animations get hit frame 0. From the fourth on, timeToAttackArray is
            // read from its start, with timeToAttack as the fallback: with timeToAttack 12, an
            // array of [8] and five animations, the hits are 0, 0, 0, 8, 12.
            if (k >= 3) {
                h = tta;
                if (doc.contains("timeToAttackArray") && doc["timeToAttackArray"].is_array() &&
                    doc["timeToAttackArray"].size() > k - 3)
                    h = doc["timeToAttackArray"][k - 3].get<int>();
            }
            // One entry per animation, zeros included, so hits and anims share the same index.
            hits.push_back(h);
        }
        s.art["hits"] = hits;
        s.art["unit"] = type;
        s.art["boss"] = boss;
        sheets.push_back(std::move(s));
    }
    return true;
}

// Returns 2, so main can report and leave in one statement. Exit code 1 is kept for failures while
// loading or writing.
int usage(const std::string& why) {
    std::cerr << "tv_sheetgen: " << why << "\n"
              << "usage: tv_sheetgen --catalogue DIR --out ASSETS [--levels DIR] [--jobs N] [--only NAME] [--quiet]\n"
              << "       tv_sheetgen --out ASSETS --unit TYPE --frames N [--cell WxH] [--anims S:L,...]\n"
              << "       tv_sheetgen --out ASSETS --units DIR [--jobs N]\n";
    return 2;
}

// Accepts a whole number from lo to hi and leaves v unchanged on failure.
bool parseInt(const std::string& s, int& v, int lo, int hi) {
    try {
        size_t used = 0;
        long long x = std::stoll(s, &used);
        // stoll stops at the first character it can't use, so comparing the used length rejects
        // "12x". Text without a number, or one too large for long long, throws and ends in the
        // catch.
        if (used != s.size() || x < lo || x > hi) return false;
        v = static_cast<int>(x);
        return true;
    } catch (...) {
        return false;
    }
}

// Runs the jobs on a few threads; the first one alone, so one-time library
// set-up happens before any other thread draws or writes.
std::vector<std::string> runJobs(const std::vector<std::function<bool(std::string&)>>& jobs, int threads) {
    // One slot per job, sized before any thread starts. Threads write to different slots and need
    // no lock, and messages come out in job order however the work was shared.
    std::vector<std::string> errors(jobs.size());
    auto run = [&](size_t i) {
        // An exception that left a thread's function would end the whole program, so it is turned
        // into that job's error text.
        try {
            std::string err;
            if (!jobs[i](err)) errors[i] = err.empty() ? "failed" : err;
        } catch (const std::exception& e) {
            errors[i] = e.what();
        }
    };
    if (jobs.empty()) return errors;
    run(0);
    std::atomic<size_t> next{1};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread. A thread stops at its
            // first index past the end, so spare threads simply finish.
            for (size_t i = next++; i < jobs.size(); i = next++) run(i);
        });
    // Joining must come before the return, because the threads use errors, next and jobs by
    // reference.
    for (auto& th : pool) th.join();
    return errors;
}

}  // namespace

// Reads every argument first, then runs one mode: --unit if given, else --units, else the
// catalogue. Checks that involve two options wait until after the loop, so options may come in any
// order.
int main(int argc, char** argv) {
    std::string catalogueDir, outDir, only, unitType, unitsDir, levelsDir;
    // hardware_concurrency may answer 0 when the count is unknown, hence the minimum of 1.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int unitFrames = 0, cellW = 100, cellH = 100;
    bool quiet = false;
    std::vector<SheetCatalogue::Range> anims;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop doesn't read the value as an
        // option.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--catalogue") {
            if (!value(catalogueDir)) return usage("--catalogue needs a folder");
        } else if (a == "--levels") {
            if (!value(levelsDir)) return usage("--levels needs a folder");
        } else if (a == "--out") {
            if (!value(outDir)) return usage("--out needs a folder");
        } else if (a == "--only") {
            if (!value(only)) return usage("--only needs a sheet name");
        } else if (a == "--jobs") {
            if (!value(v) || !parseInt(v, jobs, 1, 256)) return usage("--jobs needs a number from 1 to 256");
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--unit") {
            int type = 0;
            if (!value(unitType) || !parseInt(unitType, type, 1, 100000)) return usage("--unit needs a unit type number");
        } else if (a == "--units") {
            if (!value(unitsDir)) return usage("--units needs a folder of unit records");
        } else if (a == "--frames") {
            if (!value(v) || !parseInt(v, unitFrames, 1, 1000)) return usage("--frames needs a number from 1 to 1000");
        } else if (a == "--cell") {
            // A missing value gives npos, just like text without an "x", so one test covers both.
            const size_t x = (value(v) ? v.find('x') : std::string::npos);
            if (x == std::string::npos || !parseInt(v.substr(0, x), cellW, 2, 800) ||
                !parseInt(v.substr(x + 1), cellH, 2, 800))
                return usage("--cell needs WxH, each from 2 to 800");
        } else if (a == "--anims") {
            if (!value(v)) return usage("--anims needs ranges S:L,S:L,...");
            size_t pos = 0;
            // The <= lets an empty last part through to the check, so a trailing comma is
            // rejected. In "1:10,11:5", pos goes 0, 5, 10 and the loop ends past the length of 9.
            while (pos <= v.size()) {
                size_t comma = v.find(',', pos);
                if (comma == std::string::npos) comma = v.size();
                const std::string part = v.substr(pos, comma - pos);
                const size_t colon = part.find(':');
                SheetCatalogue::Range r;
                if (colon == std::string::npos || !parseInt(part.substr(0, colon), r.start, 1, 1000) ||
                    !parseInt(part.substr(colon + 1), r.length, 1, 1000))
                    return usage("bad range \"" + part + "\" in --anims");
                anims.push_back(r);
                pos = comma + 1;
            }
        } else {
            return usage("unknown argument " + a);
        }
    }
    if (outDir.empty()) return usage("--out is required");
    const fs::path out(outDir);
    const auto started = std::chrono::steady_clock::now();

    if (!unitType.empty()) {
        if (unitFrames <= 0) return usage("--unit needs --frames");
        for (const auto& r : anims)
            if (r.last() > unitFrames) return usage("--anims reaches past --frames");
        const Sheet s = unitSheet(unitType, unitFrames, cellW, cellH, anims);
        const fs::path base = out / "images" / "units" / ("unit" + unitType);
        std::string err;
        if (!makeSheet(s, base.string() + ".png", base.string() + ".json", err)) {
            std::cerr << "tv_sheetgen: " << err << "\n";
            return 1;
        }
        return 0;
    }

    if (!unitsDir.empty()) {
        std::vector<Sheet> sheets;
        std::string err;
        if (!unitSheetsFromRecords(unitsDir, sheets, err)) {
            std::cerr << "tv_sheetgen: " << err << "\n";
            return 1;
        }
        std::vector<std::function<bool(std::string&)>> work;
        for (const Sheet& s : sheets) {
            const fs::path base = out / "images" / "units" / ("unit" + s.name.substr(std::string("units/unit").size()));
            // The job refers to its sheet, so sheets must not change until runJobs returns; base
            // is local to the loop and is copied.
            work.push_back([&s, base](std::string& e) { return makeSheet(s, base.string() + ".png", base.string() + ".json", e); });
        }
        int failed = 0;
        for (const auto& e : runJobs(work, jobs))
            if (!e.empty()) {
                std::cerr << "tv_sheetgen: " << e << "\n";
                ++failed;
            }
        if (!quiet) std::printf("tv_sheetgen: %zu unit sheets\n", sheets.size());
        return failed ? 1 : 0;
    }

    if (catalogueDir.empty()) return usage("--catalogue is required");
    SheetCatalogue::Catalogue cat;
    std::string err;
    if (!SheetCatalogue::loadDir(catalogueDir, cat, err)) {
        std::cerr << "tv_sheetgen: " << err << "\n";
        return 1;
    }
    std::map<int, LevelFile> levels;
    if (!levelsDir.empty() && !sheetgen::loadLevels(levelsDir, levels, err)) {
        std::cerr << "tv_sheetgen: " << err << "\n";
        return 1;
    }
    // The help pages' texts sit beside the catalogue folder.
    std::map<int, sheetgen::HelpPage> helps;
    // The file is optional. For data/sheets it is data/helps.json; if absent, helps stays empty
    // and makeImage falls through to its other painters.
    if (const fs::path hf = fs::path(catalogueDir).parent_path() / "helps.json"; fs::exists(hf) &&
                                                                               !sheetgen::loadHelpPages(hf.string(), helps, err)) {
        std::cerr << "tv_sheetgen: " << err << "\n";
        return 1;
    }
    std::vector<std::function<bool(std::string&)>> work;
    int sheetCount = 0, imageCount = 0;
    for (const Sheet& s : cat.sheets) {
        // --only must equal a sheet's full name here, or an image's full path in the loop below.
        // Sheets that aren't generated are passed over even when named.
        if (!s.generated() || (!only.empty() && s.name != only)) continue;
        ++sheetCount;
        const fs::path base = out / "images" / "Effects" / s.name;
        // The extensions are added as text, so a dot in a sheet name doesn't get taken for an
        // extension and cut off.
        work.push_back([&s, base](std::string& e) {
            return makeSheet(s, base.string() + ".png", base.string() + ".json", e);
        });
    }
    for (const auto& img : cat.images) {
        if (!only.empty() && img.path != only) continue;
        ++imageCount;
        work.push_back([&img, out, &levels, &helps](std::string& e) { return makeImage(img, out, levels, helps, e); });
    }
    // An empty work list is an error only when a name was asked for.
    if (!only.empty() && work.empty()) return usage("nothing called " + only + " in the catalogue");
    const auto errors = runJobs(work, jobs);
    int failed = 0;
    // One failed job doesn't stop the rest: every error is printed, and the exit code then tells
    // that something failed.
    for (const auto& e : errors)
        if (!e.empty()) {
            std::cerr << "tv_sheetgen: " << e << "\n";
            ++failed;
        }
    if (!quiet) {
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("tv_sheetgen: %d sheets and %d images in %.1f s on %d threads\n", sheetCount, imageCount, secs,
                    jobs);
    }
    return failed ? 1 : 0;
}
