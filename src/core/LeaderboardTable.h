// The desktop's survival leaderboard, drawn by the game: a modal table of
// rank, player, score, friend and online columns over everything. A touch
// on a row opens the store's profile overlay of that player and leaves the
// table open; a touch that ends anywhere else closes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "platform/Display.h"

namespace LeaderboardTable {

constexpr size_t kNameChars = 20;
constexpr double kPanelWidth = 460;
constexpr double kRowHeight = 32;
// What an answer without entries shows in place of the rows.
constexpr const char* kEmptyText = "No scores yet";

// One table on screen.
struct Table {
    plat::GroupPtr dim;    // the dimmed layer that closes the table
    plat::GroupPtr table;  // panel, header and rows
    std::vector<GameServices::LeaderboardEntry> entries;
    std::vector<std::shared_ptr<plat::Rect>> rowBoxes;
    std::vector<int> rowListeners;
    int dimListener = 0;
    std::shared_ptr<plat::Rect> dimRect;
};
using TablePtr = std::shared_ptr<Table>;

// The listener of a leaderboard request: on an error it logs and draws
// nothing; otherwise it draws a new table of the answer's entries, over any
// table already open.
void onReceivedLeaderboradEntries(const GameServices::LeaderboardAnswer& answer);

// Asks the leaderboard provider for the entries around the player on a
// board and shows them.
void showBoard(const std::string& board);

// A player name as a row shows it: control characters and broken UTF-8
// dropped, then cut to its first kNameChars characters (code points, so a
// letter is never split).
std::string rowName(const std::string& name);

// Tables open now, oldest first.
const std::vector<TablePtr>& openTables();
void close(const TablePtr& t);
// Closes every table (tests).
void reset();

}  // namespace LeaderboardTable
