/*
 * Keeps achievements and score boards in memory, with one JSON file behind each, and lets callers
 * swap either provider. Methods that use the stored data load the file on first use; a change then
 * rewrites the whole document. readDocument() and writeDocument() carry the shared rules for
 * damaged files: load() remembers the original text when it drops something, and the next write
 * stores that text separately first. The sign-in goes through a replaceable handler, and its
 * result is only logged.
 */
#include "core/GameServices.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/DataReader.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace GameServices {

namespace {
// Both pointers stay null until the first achievements() or leaderboards() call, so a provider set
// before then means no local one is created.
AchievementsPtr g_achievements;
LeaderboardsPtr g_leaderboards;

// Reads a JSON object from the documents folder. A missing file answers an
// empty object; one that can't be read or parsed is moved aside, so the
// next save does not silently replace what the player had.
nlohmann::json readDocument(const std::string& fileName, bool& failed, std::string& text) {
    // failed ends up true only when later saves must be refused: the path was rejected, or a bad
    // file is still in place.
    failed = false;
    auto path = plat::storage::documentPath(fileName);
    if (!path) {
        plat::log("GameServices: bad file name " + fileName);
        failed = true;
        return nlohmann::json::object();
    }
    plat::storage::removeStaleTemporaries(*path);
    auto r = plat::storage::readFile(*path);
    // Here text stays empty and failed false, so the first save simply creates the file.
    if (r.status == plat::storage::ReadStatus::Missing) return nlohmann::json::object();
    // The raw text goes back to the caller, which may need it for the copy made before entries are
    // dropped.
    text = r.data;
    std::string why;
    nlohmann::json doc;
    if (r.status == plat::storage::ReadStatus::Error) {
        why = r.error;
    } else {
        if (auto parsed = DataReader::parse(r.data, why)) {
            doc = std::move(*parsed);
            if (!doc.is_object()) why = "not a JSON object";
        }
    }
    // why doubles as the error flag: it stays empty when the file was read, parsed and found to be
    // an object.
    if (why.empty()) return doc;
    // Cleared because the file itself is being moved aside; callers that test for an empty text
    // then make no second copy.
    text.clear();
    auto aside = plat::storage::moveAside(*path, "unreadable");
    plat::log("GameServices: " + fileName + ": " + why + (aside ? ", moved to " + *aside : ", could not be moved aside"));
    failed = !aside;
    return nlohmann::json::object();
}

// Keys a document may hold; any other is dropped by the next write.
bool onlyKeys(const nlohmann::json& obj, std::initializer_list<const char*> keys) {
    if (!obj.is_object()) return false;
    for (const auto& [k, v] : obj.items()) {
        bool known = false;
        for (const char* key : keys) known = known || k == key;
        if (!known) return false;
    }
    return true;
}

// keep holds the original text while a copy is still owed. The copy has to succeed before the file
// is replaced; otherwise nothing is written, keep stays set and the next save tries again.
void writeDocument(const std::string& fileName, const nlohmann::json& doc, std::optional<std::string>& keep) {
    auto path = plat::storage::documentPath(fileName);
    if (!path) return;
    if (keep) {
        auto kept = plat::storage::writeAside(*path, "repaired", *keep);
        if (!kept) {
            plat::log("GameServices: not writing " + fileName + ": could not keep a copy of what it held");
            return;
        }
        plat::log("GameServices: kept " + fileName + " as it was as " + *kept);
        // One copy is enough, so later writes skip this block.
        keep.reset();
    }
    std::string err;
    // A failed write is only logged. The data stays in memory, and the next save writes all of it
    // again.
    if (!plat::storage::writeFileAtomic(*path, doc.dump(2) + "\n", err))
        plat::log("GameServices: cannot write " + fileName + ": " + err);
}
}  // namespace

// ---- achievements --------------------------------------------------------

LocalAchievements::LocalAchievements(std::string fileName) : fileName_(std::move(fileName)) {}

void LocalAchievements::load() {
    if (loaded_) return;
    // Set before reading, so a failed load is not repeated on each call.
    loaded_ = true;
    if (fileName_.empty()) return;
    std::string text;
    const nlohmann::json doc = readDocument(fileName_, failed_, text);
    bool dropped = !onlyKeys(doc, {"unlocked", "progress"});
    auto ignore = [&](const std::string& what) {
        plat::log("GameServices: " + fileName_ + ": " + what + ", ignored");
        dropped = true;
    };
    if (auto it = doc.find("unlocked"); it != doc.end()) {
        if (!it->is_array()) {
            ignore("unlocked: not a list");
        } else {
            for (const auto& v : *it) {
                if (v.is_string() && !v.get<std::string>().empty()) unlocked_.insert(v.get<std::string>());
                else ignore("unlocked: an entry is not a name");
            }
        }
    }
    if (auto it = doc.find("progress"); it != doc.end()) {
        if (!it->is_object()) {
            ignore("progress: not an object");
        } else {
            for (const auto& [id, v] : it->items()) {
                // Whole numbers from 0 to 100 pass; 101, -1 and 50.0 are ignored, the last because
                // it parses as a floating-point value.
                if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 100) progress_[id] = v.get<int>();
                else ignore("progress." + plat::printable(id) + ": not a percentage");
            }
        }
    }
    // An empty text means there was no file or it was already moved aside, so no copy is owed.
    if (dropped && !text.empty()) keepBeforeWrite_ = text;
}

void LocalAchievements::save() {
    if (failed_ || fileName_.empty()) return;  // an unreadable file we could not move aside stays as it is
    nlohmann::json doc;
    // Assigned explicitly so that an empty set is written as []; an untouched json value would be
    // null, which load() rejects as not a list.
    doc["unlocked"] = nlohmann::json::array();
    for (const auto& id : unlocked_) doc["unlocked"].push_back(id);
    doc["progress"] = nlohmann::json::object();
    for (const auto& [id, p] : progress_) doc["progress"][id] = p;
    writeDocument(fileName_, doc, keepBeforeWrite_);
}

// load() has to come first: a save made before it would replace the file without the entries it
// holds. An id already in the set returns early, with no log line and no write.
void LocalAchievements::unlock(const std::string& identifier) {
    load();
    if (identifier.empty() || !unlocked_.insert(identifier).second) return;
    plat::log("GameServices: achievement " + identifier + " unlocked");
    save();
}

void LocalAchievements::report(const std::string& identifier, int percent, bool) {
    load();
    if (identifier.empty()) return;
    percent = std::clamp(percent, 0, 100);
    // A full report moves to the unlocked set. The older value in progress_ remains, which is why
    // progress() checks unlocked_ first.
    if (percent >= 100) {
        unlock(identifier);
        return;
    }
    // Progress only rises: after 40, a report of 30 changes nothing. A first report of 0 creates
    // the entry in memory but does not trigger a save.
    int& p = progress_[identifier];
    if (percent <= p) return;
    p = percent;
    save();
}

bool LocalAchievements::isUnlocked(const std::string& identifier) {
    load();
    return unlocked_.count(identifier) > 0;
}

const std::set<std::string>& LocalAchievements::unlocked() {
    load();
    return unlocked_;
}

int LocalAchievements::progress(const std::string& identifier) {
    load();
    if (unlocked_.count(identifier)) return 100;
    auto it = progress_.find(identifier);
    return it == progress_.end() ? 0 : it->second;
}

Achievements& achievements() {
    if (!g_achievements) g_achievements = std::make_shared<LocalAchievements>();
    return *g_achievements;
}
// A null provider brings back a fresh local one on the next achievements() call.
void setAchievements(AchievementsPtr provider) { g_achievements = std::move(provider); }

// ---- leaderboards --------------------------------------------------------

LocalLeaderboards::LocalLeaderboards(std::string fileName) : fileName_(std::move(fileName)) {}

void LocalLeaderboards::load() {
    if (loaded_) return;
    loaded_ = true;
    if (fileName_.empty()) return;
    std::string text;
    const nlohmann::json doc = readDocument(fileName_, failed_, text);
    bool dropped = !onlyKeys(doc, {"boards"});
    // Decided here and not at the end, because a missing or malformed boards entry returns early
    // below.
    if (dropped && !text.empty()) keepBeforeWrite_ = text;
    auto ignore = [&](const std::string& what) {
        plat::log("GameServices: " + fileName_ + ": " + what + ", ignored");
        if (!text.empty()) keepBeforeWrite_ = text;
    };
    auto it = doc.find("boards");
    if (it == doc.end()) return;
    if (!it->is_object()) {
        ignore("boards: not an object");
        return;
    }
    for (const auto& [board, list] : it->items()) {
        const std::string where = "boards." + plat::printable(board);
        if (!list.is_array() || board.empty()) {
            ignore(where + ": not a list");
            continue;
        }
        // Creates the board even if each of its entries is then rejected, so it is saved again as
        // an empty list.
        auto& rows = boards_[board];
        for (const auto& e : list) {
            // Each contains() test must precede its lookup, since [] on a const json object
            // requires the key to exist.
            const bool ok = e.is_object() && e.contains("id") && e["id"].is_string() && !e["id"].get<std::string>().empty() &&
                            e.contains("score") && e["score"].is_number() && std::isfinite(e["score"].get<double>()) &&
                            (!e.contains("name") || e["name"].is_string());
            if (!ok) {
                ignore(where + ": an entry without a valid id and score");
                continue;
            }
            if (!onlyKeys(e, {"id", "name", "score"}) && !text.empty()) {
                plat::log("GameServices: " + fileName_ + ": " + where + ": an entry holds keys the next write drops");
                keepBeforeWrite_ = text;
            }
            Row r;
            r.id = e["id"].get<std::string>();
            // An entry without a name shows its id instead.
            r.name = e.value("name", r.id);
            r.score = e["score"].get<double>();
            rows.push_back(std::move(r));
        }
    }
}

void LocalLeaderboards::save() {
    if (failed_ || fileName_.empty()) return;  // an unreadable file we could not move aside stays as it is
    nlohmann::json boards = nlohmann::json::object();
    for (const auto& [board, rows] : boards_) {
        auto& list = boards[board] = nlohmann::json::array();
        for (const auto& r : rows) list.push_back({{"id", r.id}, {"name", r.name}, {"score", r.score}});
    }
    writeDocument(fileName_, nlohmann::json{{"boards", boards}}, keepBeforeWrite_);
}

// Sorts a copy and leaves the stored order alone. The stable sort keeps equal scores in stored
// order, so their ranks do not change between calls.
std::vector<LocalLeaderboards::Row> LocalLeaderboards::rows(const std::string& board) {
    load();
    auto it = boards_.find(board);
    if (it == boards_.end()) return {};
    std::vector<Row> r = it->second;
    std::stable_sort(r.begin(), r.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
    return r;
}

void LocalLeaderboards::submitScore(const std::string& board, double score) {
    load();
    // JSON has no infinity or NaN; such a score would be written as null and rejected by the next
    // load.
    if (board.empty() || !std::isfinite(score)) return;
    auto& list = boards_[board];
    auto it = std::find_if(list.begin(), list.end(), [](const Row& r) { return r.id == kLocalId; });
    if (it == list.end()) {
        list.push_back({kLocalId, kLocalName, score});
    } else if (score > it->score) {
        it->score = score;
    } else {
        return;
    }
    save();
}

void LocalLeaderboards::requestEntries(const std::string& board, LeaderboardListener listener) {
    LeaderboardAnswer a;
    const auto list = rows(board);
    a.isError = failed_;
    const auto me = std::find_if(list.begin(), list.end(), [](const Row& r) { return r.id == kLocalId; });
    const long n = static_cast<long>(list.size());
    long first = 0, last = std::min<long>(n, kAbove + kBelow + 1);
    // With 20 rows and the player at rank 10, mine is 9 and the range 5 to 15 gives ranks 6 to 15.
    // At rank 2 the start is held at 0, giving ranks 1 to 7. Without the player the first ten rows
    // are used.
    if (me != list.end()) {
        const long mine = me - list.begin();
        first = std::max<long>(0, mine - kAbove);
        last = std::min<long>(n, mine + kBelow + 1);
    }
    for (long i = first; i < last; ++i)
        a.entries.push_back({static_cast<int>(i + 1), list[static_cast<size_t>(i)].id, list[static_cast<size_t>(i)].score});
    // Runs before requestEntries() returns, so the listener must not count on a later call.
    if (listener) listener(a);
}

std::optional<PlayerInfo> LocalLeaderboards::playerInfo(const std::string& storeId) {
    load();
    // Boards are walked in name order, and the first row with this id supplies the name.
    for (const auto& [board, rows] : boards_) {
        for (const auto& r : rows) {
            if (r.id != storeId) continue;
            PlayerInfo p;
            p.name = r.name;
            if (storeId == kLocalId) p.status = "online";
            return p;
        }
    }
    // The local player is known even before the first score is submitted.
    if (storeId == kLocalId) return PlayerInfo{kLocalName, "", "online"};
    return std::nullopt;
}

void LocalLeaderboards::showUserOverlay(const std::string& storeId) {
    plat::log("GameServices: no store overlay on this machine (player " + storeId + ")");
}

Leaderboards& leaderboards() {
    if (!g_leaderboards) g_leaderboards = std::make_shared<LocalLeaderboards>();
    return *g_leaderboards;
}
void setLeaderboards(LeaderboardsPtr provider) { g_leaderboards = std::move(provider); }

namespace {
// Returned by reference, so setLoginHandler() and reset() assign to the stored handler through it.
LoginHandler& loginHandler() {
    static LoginHandler h;
    return h;
}
}  // namespace

void login(const std::string& service) {
    // This text is logged when no handler is set; a handler receives it by reference and can
    // replace it.
    std::string detail = "no game service on this device";
    const bool ok = loginHandler() ? loginHandler()(service, detail) : false;
    plat::log("GameServices: login to " + service + (ok ? " succeeded" : " failed") +
              (detail.empty() ? "" : ": " + detail));
}

void setLoginHandler(LoginHandler handler) { loginHandler() = std::move(handler); }

// Dropping the providers also drops their loaded data, so the next use reads the files again.
void reset() {
    g_achievements.reset();
    g_leaderboards.reset();
    loginHandler() = nullptr;
}

}  // namespace GameServices
