// The platform's game services as the game uses them: achievements, and the
// survival leaderboards with their player look-up and overlay. The desktop
// build keeps both in local files beside the save file, so the screens that
// read them have real data; tests put in their own providers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace GameServices {

// ---- achievements --------------------------------------------------------
class Achievements {
public:
    virtual ~Achievements() = default;
    // Desktop store and Android: the achievement is done.
    virtual void unlock(const std::string& identifier) = 0;
    // The phone game centre: progress as a whole percentage, with the
    // completion banner when asked.
    virtual void report(const std::string& identifier, int percent, bool showBanner) = 0;
};
using AchievementsPtr = std::shared_ptr<Achievements>;

// "achievements.json" in the documents folder: {"unlocked": [id, ...],
// "progress": {id: percent}}. Loaded on first use; a file that can't be read
// is moved aside and logged, never overwritten. When loading ignored an
// entry or a key, the file as it was is kept (".repaired-<time>") before the
// first write that would drop it. An empty file name keeps everything in
// memory, reading and writing no file: a run that must leave the player's
// data alone (a simulation) reports there.
class LocalAchievements : public Achievements {
public:
    explicit LocalAchievements(std::string fileName = "achievements.json");
    void unlock(const std::string& identifier) override;
    void report(const std::string& identifier, int percent, bool showBanner) override;

    bool isUnlocked(const std::string& identifier);
    const std::set<std::string>& unlocked();
    int progress(const std::string& identifier);  // 0 when never reported

private:
    void load();
    void save();
    std::string fileName_;
    bool loaded_ = false;
    bool failed_ = false;  // the file was unreadable and could not be moved aside
    std::optional<std::string> keepBeforeWrite_;  // the file's text, while load dropped part of it
    std::set<std::string> unlocked_;
    std::map<std::string, int> progress_;
};

// The provider in use; a LocalAchievements until one is set.
Achievements& achievements();
void setAchievements(AchievementsPtr provider);

// ---- leaderboards --------------------------------------------------------
struct LeaderboardEntry {
    int globalRank = 0;
    std::string storeId;
    double score = 0;
};
struct LeaderboardAnswer {
    bool isError = false;
    std::vector<LeaderboardEntry> entries;
};
using LeaderboardListener = std::function<void(const LeaderboardAnswer&)>;

struct PlayerInfo {
    std::string name;
    std::string relationship;  // "friend" marks a friend
    std::string status;        // "online" marks a player who is online
};

class Leaderboards {
public:
    virtual ~Leaderboards() = default;
    virtual void submitScore(const std::string& board, double score) = 0;
    // Up to ten entries around the player: ranks 4 above to 5 below.
    virtual void requestEntries(const std::string& board, LeaderboardListener listener) = 0;
    virtual std::optional<PlayerInfo> playerInfo(const std::string& storeId) = 0;
    virtual std::string loggedInId() = 0;
    virtual void showUserOverlay(const std::string& storeId) = 0;
};
using LeaderboardsPtr = std::shared_ptr<Leaderboards>;

// "leaderboards.json" in the documents folder: {"boards": {name: [{"id",
// "name", "score"}, ...]}}, the best score of each player per board. The
// local player is the only one who plays here; it is always online. The file
// is kept as achievements.json is; an empty file name keeps it in memory.
class LocalLeaderboards : public Leaderboards {
public:
    static constexpr const char* kLocalId = "local";
    static constexpr const char* kLocalName = "Player";
    static constexpr int kAbove = 4, kBelow = 5;

    explicit LocalLeaderboards(std::string fileName = "leaderboards.json");
    void submitScore(const std::string& board, double score) override;
    // Answers at once.
    void requestEntries(const std::string& board, LeaderboardListener listener) override;
    std::optional<PlayerInfo> playerInfo(const std::string& storeId) override;
    std::string loggedInId() override { return kLocalId; }
    // There is no store overlay on this machine; the request is logged.
    void showUserOverlay(const std::string& storeId) override;

    struct Row {
        std::string id, name;
        double score = 0;
    };
    // The board, best first.
    std::vector<Row> rows(const std::string& board);

private:
    void load();
    void save();
    std::string fileName_;
    bool loaded_ = false;
    bool failed_ = false;  // the file was unreadable and could not be moved aside
    std::optional<std::string> keepBeforeWrite_;
    std::map<std::string, std::vector<Row>> boards_;
};

Leaderboards& leaderboards();
void setLeaderboards(LeaderboardsPtr provider);

// ---- sign-in -------------------------------------------------------------
// The phone game services sign in at start ("android", "gamecenter").
// Nothing waits for the answer, which is only logged. A build without such
// a service answers false at once; tests put in their own handler.
using LoginHandler = std::function<bool(const std::string& service, std::string& detail)>;
void login(const std::string& service);
void setLoginHandler(LoginHandler handler);

// Both providers back to fresh local ones, and the default sign-in (tests).
void reset();

}  // namespace GameServices
