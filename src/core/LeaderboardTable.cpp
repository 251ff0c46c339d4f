/*
 * Builds the leaderboard's display objects from a provider's answer and takes them down again.
 * showBoard passes onReceivedLeaderboradEntries as the request's listener; an answer without an
 * error becomes a Table with a dimmed backdrop, a panel and touch listeners, which is then added
 * to g_tables. Closing goes through close, which unlists the table before it removes the listeners
 * and both groups. The touch listeners capture a weak pointer or a copied id, so they don't keep a
 * table alive themselves.
 */
#include "core/LeaderboardTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/pinchlib.h"
#include "platform/Runtime.h"

namespace LeaderboardTable {

namespace {
// Holds the open tables in the order drawn. A table missing from here counts as closed already.
std::vector<TablePtr> g_tables;

constexpr double kTextSize = 16;
constexpr const char* kHeaderFont = "Comic Sans MS";
const plat::Color kWhite{1, 1, 1, 1};
const plat::Color kYellow{1, 1, 0, 1};

// The panel fits the header and every row with the header's margin below;
// an empty board keeps one row's room for the line that says so.
double panelHeight(size_t rows) { return kRowHeight * static_cast<double>(std::max<size_t>(rows, 1)) + 58; }

// x and y are set again after both anchors move to 0, so they mean the rectangle's top left corner
// and not its centre.
std::shared_ptr<plat::Rect> topLeftRect(plat::Group* parent, double x, double y, double w, double h, double grey,
                                        double alpha) {
    auto r = plat::newRect(parent, x, y, w, h);
    r->anchorX = 0;
    r->anchorY = 0;
    r->x = x;
    r->y = y;
    r->fill = {grey, grey, grey, 1};
    r->alpha = alpha;
    return r;
}

// anchorX 0 puts the text's left edge on x, 0.5 its centre, 1 its right edge.
std::shared_ptr<plat::Text> cellText(plat::Group* parent, const std::string& s, double x, double y,
                                     const std::string& font, double anchorX, plat::TextAlign align,
                                     const plat::Color& c) {
    auto t = plat::newText(parent, s, x, y, font, kTextSize);
    t->anchorX = anchorX;
    t->anchorY = 0;
    t->x = x;
    t->y = y;
    t->align = align;
    t->color = c;
    return t;
}

// Halves round away from zero, so 12.5 shows as 13. NaN and infinity have no integer to round to
// and show as 0.
std::string scoreText(double score) {
    if (!std::isfinite(score)) return "0";
    return std::to_string(std::llround(score));
}

void openOverlay(const std::string& storeId) { GameServices::leaderboards().showUserOverlay(storeId); }
}  // namespace

// Decodes one UTF-8 sequence at a time and copies its original bytes when it passes. The limit
// counts kept code points, not bytes, so twenty three-byte letters give 60 bytes.
std::string rowName(const std::string& name) {
    std::string out;
    size_t chars = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    size_t i = 0;
    while (i < n && chars < kNameChars) {
        const unsigned char b = s[i];
        size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            len = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else {
            ++i;  // a stray continuation or an invalid lead byte
            continue;
        }
        // A sequence that would run past the end of the string fails here, before its missing
        // bytes are read.
        bool ok = i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // The smallest code point each length may encode. The bytes C0 80 decode to 0 with length
        // 2, which is below 0x80, so this overlong form is refused, as are surrogates and values
        // above 0x10FFFF.
        static constexpr uint32_t kMinOf[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMinOf[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // Skips only the lead byte, so a good character right behind a broken one survives: in
            // E2 41 the E2 is dropped and the A is kept.
            ++i;
            continue;
        }
        // Control characters are stepped over whole and don't use up any of the kNameChars.
        const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
        if (!control) {
            out.append(name, i, len);
            ++chars;
        }
        i += len;
    }
    return out;
}

void onReceivedLeaderboradEntries(const GameServices::LeaderboardAnswer& answer) {
    if (answer.isError) {
        plat::log("Failed to fetch leaderboard entries.");
        return;
    }
    auto t = std::make_shared<Table>();
    t->entries = answer.entries;
    auto stage = plat::stage();
    const double gw = GW(), gh = GH();

    t->dim = plat::newGroup(stage.get());
    t->dim->name = "leaderboardDim";
    // Centred, and wider than the game area by INDENT() on either side, so the side margins are
    // dimmed and take touches too.
    t->dimRect = plat::newRect(t->dim.get(), gw / 2, gh / 2, gw + 2 * INDENT(), gh);
    t->dimRect->fill = {0.1, 0.1, 0.1, 1};
    t->dimRect->alpha = 0.8;
    auto back = plat::newImage(t->dim.get(), "images/menu/saveSystem/GameModeBack.png", gw / 2, gh / 2);
    back->xScale = 2;
    // The table holds dimRect, so a listener holding the table by shared pointer would close an
    // ownership cycle.
    std::weak_ptr<Table> weak = t;
    t->dimListener = t->dimRect->addTouchListener([weak](const plat::TouchEvent& e) {
        // self keeps the table alive through close, even after g_tables has let go of it.
        if (e.phase == plat::TouchPhase::Ended)
            if (auto self = weak.lock()) close(self);
        return true;
    });

    t->table = plat::newGroup(stage.get());
    t->table->name = "leaderboardTable";
    plat::Group* g = t->table.get();
    // Three entries give 32 * 3 + 58 = 154; one entry and none both give 90.
    const double h = panelHeight(t->entries.size());
    topLeftRect(g, 0, 0, kPanelWidth, h, 0.25, 0.5)->name = "panel";
    topLeftRect(g, 10, 10, 440, 32, 0.33, 0.5)->name = "header";
    const struct {
        const char* text;
        double x;
    } headers[] = {{"Rank", 20}, {"Player", 80}, {"Score", 270}, {"Friend?", 330}, {"Online?", 390}};
    for (const auto& hd : headers) cellText(g, hd.text, hd.x, 16, kHeaderFont, 0, plat::TextAlign::Left, kWhite);

    auto& services = GameServices::leaderboards();
    const std::string me = services.loggedInId();
    for (size_t k = 0; k < t->entries.size(); ++k) {
        const auto& e = t->entries[k];
        // The header takes the first row's height, so the first entry's text starts at 48 and the
        // second's at 80.
        const double top = kRowHeight * static_cast<double>(k + 1) + 16;
        const auto info = services.playerInfo(e.storeId);
        // Without a logged-in id no row is highlighted, not even one whose storeId is empty as
        // well.
        const bool mine = !me.empty() && e.storeId == me;
        const plat::Color& c = mine ? kYellow : kWhite;
        // A player the provider has no info for is shown by id, as not online and, unless it is
        // the player's own row, not a friend.
        const std::string name = info ? info->name : e.storeId;
        const std::string fr = mine ? "Me" : (info && info->relationship == "friend" ? "Yes" : "No");
        const std::string on = info && info->status == "online" ? "Yes" : "No";
        cellText(g, std::to_string(e.globalRank), 0 + 70 / 2.0, top, "", 0.5, plat::TextAlign::Center, c)->name = "rank";
        cellText(g, rowName(name), 80, top, "", 0, plat::TextAlign::Left, c)->name = "player";
        // Right-aligned on x 310, so the last digits of the scores line up.
        cellText(g, scoreText(e.score), 230 + 80, top, "", 1, plat::TextAlign::Right, c)->name = "score";
        cellText(g, fr, 330 + 40 / 2.0, top, "", 0.5, plat::TextAlign::Center, c)->name = "friend";
        cellText(g, on, 390 + 40 / 2.0, top, "", 0.5, plat::TextAlign::Center, c)->name = "online";
        // Boxes are 30 high at a pitch of 32: the first two span 44 to 74 and 76 to 106.
        auto box = topLeftRect(g, 10, kRowHeight * static_cast<double>(k + 1) + 12, 440, 30, 1, 0.25);
        box->name = "row";
        const std::string id = e.storeId;
        t->rowListeners.push_back(box->addTouchListener([id](const plat::TouchEvent& ev) {
            if (ev.phase == plat::TouchPhase::Began) openOverlay(id);
            return true;
        }));
        // Pushed together with its listener id, because close pairs the two lists by index.
        t->rowBoxes.push_back(box);
    }
    if (t->entries.empty()) {
        // A bare header reads as a board that failed to load.
        cellText(g, kEmptyText, kPanelWidth / 2, kRowHeight + 16, "", 0.5, plat::TextAlign::Center, kWhite)->name = "empty";
    }
    // Everything in the group was laid out from its own origin, so moving the group centres the
    // whole panel at once.
    t->table->x = gw / 2 - kPanelWidth / 2;
    t->table->y = gh / 2 - h / 2;
    g_tables.push_back(t);
}

void showBoard(const std::string& board) {
    GameServices::leaderboards().requestEntries(board, onReceivedLeaderboradEntries);
}

// Does nothing for a null or unlisted table, so closing the same one twice is harmless.
void close(const TablePtr& t) {
    if (!t) return;
    auto it = std::find(g_tables.begin(), g_tables.end(), t);
    if (it == g_tables.end()) return;
    g_tables.erase(it);
    for (size_t k = 0; k < t->rowBoxes.size() && k < t->rowListeners.size(); ++k)
        t->rowBoxes[k]->removeTouchListener(t->rowListeners[k]);
    if (t->dimRect && t->dimListener) t->dimRect->removeTouchListener(t->dimListener);
    if (t->dim) t->dim->removeSelf();
    if (t->table) t->table->removeSelf();
}

const std::vector<TablePtr>& openTables() { return g_tables; }

void reset() {
    // Works on a copy because close erases from g_tables, which would upset a loop over it. The
    // copy also keeps each table alive until its close returns.
    auto all = g_tables;
    for (const auto& t : all) close(t);
}

}  // namespace LeaderboardTable
