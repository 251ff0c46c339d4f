/*
 * Plays the game's sound effects, unit voices, music and loops by looking an id up in tables read
 * from a JSON file and handing the file found to the platform's audio layer. The tables are loaded
 * on first use and are taken whole or not at all. Effects and voices both go through playSoundOld,
 * where a guard list refuses a file that was started too recently; voices also share a single
 * slot, so one plays at a time. Music and loops skip the guard and keep their channel numbers, so
 * that they can be paused, resumed and stopped later. All state is global to the module, and init
 * must run for guard entries to expire.
 */
#include "core/SoundManager.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "core/DataReader.h"
#include "core/UnitTypeIds.h"
#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace SoundManager {

namespace {


const char* const kTablesPath = "data/sounds.json";
const char* const kSoundDir = "sounds/";
// Highest key parseUnitType accepts in "unitSounts"; a larger one makes the whole table file fail.
constexpr int kMaxUnitType = 137;

// One recently started file. The age counts ticks of the ageing timer, not milliseconds.
struct GuardEntry {
    std::string file;
    int age = 0;
};

// One running loop. playLoopSound refuses an id already listed, so g_loops holds at most one entry
// per id.
struct LoopEntry {
    int channel = -1;
    std::string id;
};

bool g_musicOn = true;
bool g_soundOn = true;
std::vector<GuardEntry> g_guard;
plat::TimerHandle g_ageingTimer;

// True while a voice holds the single slot; playVoice does nothing until it clears.
bool g_voiceBusy = false;
// Each voice start takes a new token; only the completion of the voice
// holding the slot frees it, so a voice that was still sounding when the
// slot was freed by soundOn can't free the slot of the voice after it.
unsigned g_voiceToken = 0;
// Survives between calls so that each unit type works through its own list in turn.
std::map<int, int> g_voiceIndex;  // unit type -> index played last

// Three separate ids: the track last asked for, kept even while music is off or stopped; the track
// that owns g_musicChannel; and the track musicOff paused. musicOn compares the first and the last
// to choose between resuming and starting afresh.
std::optional<std::string> g_currentMusic;
std::optional<std::string> g_playingMusic;
std::optional<std::string> g_pausedMusic;
// -1 when no track holds a channel. It is set and cleared together with g_musicSound and
// g_playingMusic.
int g_musicChannel = -1;
plat::audio::SoundPtr g_musicSound;

std::vector<LoopEntry> g_loops;

// Means that loading was tried or the tables were set by hand, not that g_tables has content.
bool g_tablesLoaded = false;
SoundTables g_tables;

void log(const std::string& line) { plat::log("sound: " + line); }

// Ages are raised before the check, so an entry added at age 0 stays for LIFE_TIME ticks and goes
// on the one after.
void ageGuard() {
    for (auto& e : g_guard) ++e.age;
    g_guard.erase(std::remove_if(g_guard.begin(), g_guard.end(), [](const GuardEntry& e) { return e.age > LIFE_TIME; }),
                  g_guard.end());
}

// ---- table checks -----------------------------------------------------

using Value = DataReader::Value;

// Relative names under sounds/ only: nothing that could leave the folder.
bool isSafeFileName(const std::string& f, std::string& why) {
    if (f.empty()) {
        why = "empty file name";
        return false;
    }
    if (f.size() > 200) {
        why = "file name longer than 200 characters";
        return false;
    }
    // The character test comes first, so the later messages can quote the name as it is; only this
    // one needs plat::printable.
    for (char c : f) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == '/';
        if (!ok) {
            why = "file name '" + plat::printable(f) + "' has a character other than letters, digits, '_', '-', '.' and '/'";
            return false;
        }
    }
    std::stringstream parts(f);
    std::string part;
    bool first = true;
    // "/a.wav" gives an empty first part and is reported as absolute, while "a//b.wav" fails on
    // its empty middle part.
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") {
            why = first && part.empty() ? "file name '" + f + "' is absolute"
                                        : "file name '" + f + "' has an empty, '.' or '..' part";
            return false;
        }
        first = false;
    }
    // getline yields no empty part after a final '/', so "a/" passes the loop above and has to be
    // caught here.
    if (f.back() == '/') {
        why = "file name '" + f + "' names a folder";
        return false;
    }
    static const char* const kExts[] = {".wav", ".ogg", ".mp3", ".flac"};
    for (const char* ext : kExts) {
        const std::string e(ext);
        // The strict size test refuses a bare ".wav". The comparison is case-sensitive, so
        // "hit.WAV" is refused too.
        if (f.size() > e.size() && f.compare(f.size() - e.size(), e.size(), e) == 0) return true;
    }
    why = "file name '" + f + "' does not end in .wav, .ogg, .mp3 or .flac";
    return false;
}

// Returns whether the map is there, not whether its entries are good: a bad entry is reported and
// left out, and the loop goes on. The caller learns of such entries from the reader's ok().
bool readFileMap(const Value& root, const char* key, std::map<std::string, std::string>& out) {
    const Value map = root.object(key);
    if (!map.present()) return false;
    for (const std::string& id : map.keys()) {
        const Value v = map.get(id);
        if (id.empty()) {
            map.fail("empty id");
            continue;
        }
        if (!v.isText()) {
            v.fail("expected a file name, got " + DataReader::describe(*v.raw()));
            continue;
        }
        std::string why;
        if (!isSafeFileName(v.asText(), why)) {
            v.fail(why);
            continue;
        }
        out[id] = v.asText();
    }
    return true;
}

// Takes plain decimal text only, so "7" is good but "07", "+7" and "138" are not, and no two keys
// can mean the same type. The three-character limit keeps n at 999 or less. out is written only on
// success.
bool parseUnitType(const std::string& s, int& out) {
    if (s.empty() || s.size() > 3 || s[0] == '0') return false;
    int n = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
        // For "42", n goes from 0 to 4, then to 4 * 10 + 2 = 42.
        n = n * 10 + (ch - '0');
    }
    if (n < 1 || n > kMaxUnitType) return false;
    out = n;
    return true;
}

}  // namespace

// Ids that "soundArray" must contain for parseTables to succeed. The list is built once, on the
// first call, and later calls return the same vector.
const std::vector<std::string>& requiredSoundIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> v = {
            "click", "EmotyShot", "MinigunEnding", "MinigunStarting", "sndArcherHeroShot", "sndBarrel",
            "sndBarrelExplosion", "sndBeast", "sndBeast2", "sndBones", "sndBow", "sndBrutalDeath", "sndButtonClick",
            "sndButtonOwer", "sndBuyMagic", "sndCloudOfArrows", "sndDeathFly", "sndDeathGate", "sndDeathOgr",
            "sndDragon", "sndEat", "sndFire", "sndFireAll", "sndFireBall", "sndFireBow", "sndFirework", "sndFlag",
            "sndGinnyGun", "sndHeelAll", "sndHero1HellWard", "sndHero1MineActivate", "sndHero1MineSet",
            "sndHero1Storm", "sndHero2Parasite", "sndHero2Ward", "sndHero3Cast4", "sndHero3Dark", "sndHero3Summon",
            "sndHero3Support", "sndHero4Cast1", "sndHero4Cast2", "sndHero4Cast3", "sndHero5Cast1", "sndHero5Cast2",
            "sndHero5Cast3", "sndHero5Cast4", "sndHero6Cast1End", "sndHero6Cast1Start", "sndHero7Cast1",
            "sndHero7Cast2", "sndHero7Cast3", "sndHero7Cast4", "sndHero8EndCast", "sndHero8SkeletonKill",
            "sndHero8StartCast", "sndIceStun", "sndIconShow", "sndLakeMonster", "sndLastWave", "sndLight", "sndLose",
            "sndMagFire", "sndMagicUse", "sndMirewightCast", "sndMonet", "sndMuscleCast", "sndNewAward", "sndNoMagic",
            "sndPoison", "sndPortal", "sndRaineFall", "sndSaw", "sndShipShot", "sndShowHint", "sndSlowAll",
            "sndSpinybackCast", "sndStatueFall", "sndStoneBossAttack", "sndStunAll", "sndTeleport", "sndTotemFall",
            "sndTowerBuild", "sndTp", "sndWhipCast", "sndWin",
        };
        // The numbered families count from 1, and these four loops add 6 + 4 + 4 + 3 = 17 ids.
        for (int i = 1; i <= 6; ++i) v.push_back("sndDeath" + std::to_string(i));
        for (int i = 1; i <= 4; ++i) v.push_back("sndHero6Cast2_" + std::to_string(i));
        for (int i = 1; i <= 4; ++i) v.push_back("sndHero8Blade" + std::to_string(i));
        for (int i = 1; i <= 3; ++i) v.push_back("sndKrystal" + std::to_string(i));
        return v;
    }();
    return ids;
}

const std::vector<std::string>& requiredLoopIds() {
    static const std::vector<std::string> ids = {"sndFight", "MinigunLoop"};
    return ids;
}

const std::vector<int>& voicedUnitTypes() {
    // The defenders towers hire, the hero bodies and the level 1 hero.
    static const std::vector<int> types = [] {
        std::vector<int> v;
        // The loops include both ends and take in every number between them, so a unit type id
        // added inside one of these ranges needs voices in the table as well.
        for (int t = UnitType::FOOTMAN; t <= UnitType::GROVE_DRUID; ++t) v.push_back(t);
        for (int t : {UnitType::EMBER_DRAKE, UnitType::SYLVA_THE_RANGER, UnitType::RANGER_CAPTAIN, UnitType::BOMBARD,
                      UnitType::LORD_COMMANDER})
            v.push_back(t);
        for (int t = UnitType::CROSSBOWMAN; t <= UnitType::PALADIN_RIDER; ++t) v.push_back(t);
        for (int t = UnitType::MORWEN_THE_WITCH; t <= UnitType::LUNE_SHADOWSTEP; ++t) v.push_back(t);
        return v;
    }();
    return types;
}

// Problems are gathered in the reader and judged once at the end. out is replaced only when there
// are none, so a failed parse leaves the caller's tables as they were.
bool parseTables(const std::string& text, const std::string& fileLabel, SoundTables& out, std::string& err) {
    DataReader r = DataReader::fromText(fileLabel, text);
    const Value root = r.root().asObject();
    static const std::set<std::string> known = {"soundArray", "loopSoundsArray", "musicNames", "unitSounts"};
    for (const std::string& key : root.keys())
        if (!known.count(key)) root.get(key).fail("unknown key");

    SoundTables t;
    if (readFileMap(root, "soundArray", t.soundArray)) {
        // Looks in the document rather than in t, so an id whose file name was refused isn't also
        // reported as missing.
        for (const auto& id : requiredSoundIds())
            if (!root.get("soundArray").has(id)) root.get("soundArray").fail("no entry for sound id '" + id + "'");
    }
    if (readFileMap(root, "loopSoundsArray", t.loopSoundsArray)) {
        for (const auto& id : requiredLoopIds())
            if (!root.get("loopSoundsArray").has(id)) root.get("loopSoundsArray").fail("no entry for loop id '" + id + "'");
    }
    if (readFileMap(root, "musicNames", t.musicNames)) {
        for (const auto& id : {MENU_MUSIC, GAME_MUSIC, BOSS_MUSIC})
            if (!root.get("musicNames").has(id)) root.get("musicNames").fail("no entry for music id '" + id + "'");
    }

    const Value us = root.object("unitSounts");
    for (const std::string& key : us.keys()) {
        const Value v = us.get(key);
        int type = 0;
        if (!parseUnitType(key, type)) {
            v.fail("not a unit type (a whole number from 1 to " + std::to_string(kMaxUnitType) + ")");
            continue;
        }
        if (!v.isList() || v.size() == 0) {
            v.fail("expected a non-empty list of voice files, got " + DataReader::describe(*v.raw()));
            continue;
        }
        std::vector<std::string> files;
        for (size_t i = 0; i < v.size(); ++i) {
            const Value f = v.at(i);
            std::string why;
            if (!f.isText()) f.fail("expected a file name, got " + DataReader::describe(*f.raw()));
            else if (!isSafeFileName(f.asText(), why)) f.fail(why);
            else files.push_back(f.asText());
        }
        // A list is stored only if every name in it passed; otherwise the sizes differ.
        if (files.size() == v.size()) t.unitSounts[type] = std::move(files);
    }
    // Skipped when the section is absent, which would otherwise add a line for each voiced type.
    if (us.present())
        for (int type : voicedUnitTypes())
            if (!us.has(std::to_string(type))) us.fail("no voices for unit type " + std::to_string(type));

    if (!r.ok()) {
        err = r.error();
        return false;
    }
    out = std::move(t);
    return true;
}

// Parses into a local table, so a check leaves the tables in use alone.
bool validateData(std::string& err) {
    std::string text;
    SoundTables t;
    return plat::readAssetText(kTablesPath, text, err) && parseTables(text, kTablesPath, t, err);
}

const SoundTables& tables() {
    if (!g_tablesLoaded) {
        // Set before the attempt, so a failed load is logged once and not tried again on every
        // sound; g_tables then stays empty.
        g_tablesLoaded = true;
        std::string err, text;
        if (!plat::readAssetText(kTablesPath, text, err) || !parseTables(text, kTablesPath, g_tables, err))
            log(err + "; the game plays silently");
    }
    return g_tables;
}

// Marks the tables as loaded so that the next lookup doesn't read the file over them. None of
// parseTables' checks are run on t.
void setTables(SoundTables t) {
    g_tables = std::move(t);
    g_tablesLoaded = true;
}

// ---- playing ----------------------------------------------------------

void init() {
    // Cancelling first makes a repeated init replace the timer; two running timers would age the
    // guard twice as fast.
    plat::cancelTimer(g_ageingTimer);
    g_ageingTimer = plat::performWithDelay(kAgeingMs, [](int) { ageGuard(); }, 0);
}

void playSound(const std::string& soundId) {
    const auto& t = tables().soundArray;
    auto it = t.find(soundId);
    if (it == t.end()) {
        log("no file for sound id '" + soundId + "'");
        return;
    }
    playSoundOld(it->second, false);
}

// Only the id is captured. The table lookup, the sound switch and the guard are all consulted when
// the timer fires, so a sound scheduled now stays silent if sound is off by then.
GameTimerPtr tPlaySound(const std::string& soundId, double steps) {
    return GameTimersManager::addTimer(steps, [soundId] { playSound(soundId); });
}

// Returns the channel, or nothing when sound is off, the guard holds the file, it can't be loaded
// or no channel is free. The guard goes by file name, so two ids that share a file also hold each
// other back.
std::optional<int> playSoundOld(const std::string& fileName, bool isVoice) {
    if (!g_soundOn) return std::nullopt;
    // A refused play is the guard at work, not a fault: many hits in one
    // step are meant to sound once.
    if (guardHolds(fileName)) return std::nullopt;
    auto s = plat::audio::loadSound(kSoundDir + fileName);
    if (!s) return std::nullopt;  // the platform logged the path
    g_guard.push_back({fileName, 0});
    plat::audio::PlayOptions o;
    // Only proposed here and stored once a channel is found, so a voice that fails to start
    // doesn't cancel the completion of the one before it.
    const unsigned token = g_voiceToken + 1;
    if (isVoice) {
        o.onComplete = [token](int) {
            if (g_voiceToken == token) g_voiceBusy = false;
        };
    }
    const int ch = plat::audio::play(s, std::move(o));
    if (ch < 0) {
        log(fileName + " found no free channel");
        return std::nullopt;
    }
    if (isVoice) {
        g_voiceToken = token;
        g_voiceBusy = true;
    }
    return ch;
}

// Drops the request while another voice sounds; nothing is queued.
void playVoice(int unitType) {
    if (g_voiceBusy) return;
    const auto& t = tables().unitSounts;
    auto it = t.find(unitType);
    if (it == t.end() || it->second.empty()) {
        log("no voices for unit type " + std::to_string(unitType));
        return;
    }
    const auto& list = it->second;
    auto idx = g_voiceIndex.find(unitType);
    // With three voices the index runs 0, 1, 2 and back to 0. It is stored before the play, so a
    // refused play uses up its turn too.
    int next = idx == g_voiceIndex.end() ? 0 : idx->second + 1;
    if (next >= static_cast<int>(list.size())) next = 0;
    g_voiceIndex[unitType] = next;
    playSoundOld(list[static_cast<size_t>(next)], true);
}

void playMusic(const std::string& musicId) {
    // Recorded even when music is off, so that musicOn starts the track asked for last.
    g_currentMusic = musicId;
    if (!g_musicOn) return;
    // Comes before the lookup, so an unknown id or a file that won't load leaves silence instead
    // of the old track. Asking for the track already playing starts it again.
    stopMusic();
    const auto& t = tables().musicNames;
    auto it = t.find(musicId);
    if (it == t.end()) {
        log("no file for music id '" + musicId + "'");
        return;
    }
    auto s = plat::audio::loadStream(kSoundDir + it->second);
    if (!s) return;
    plat::audio::PlayOptions o;
    o.loops = -1;
    const int ch = plat::audio::play(s, std::move(o));
    if (ch < 0) {
        log("music " + it->second + " did not start");
        return;
    }
    g_musicSound = std::move(s);
    g_musicChannel = ch;
    g_playingMusic = musicId;
}

// Leaves g_currentMusic alone, so a later musicOn starts that track from the beginning.
void stopMusic() {
    if (g_musicChannel >= 0) plat::audio::stop(g_musicChannel);
    g_musicChannel = -1;
    g_musicSound.reset();
    g_playingMusic.reset();
    // A stopped track can't be resumed; musicOn then starts the current one.
    g_pausedMusic.reset();
}

// Asking again for a loop that is already listed, even a paused one, changes nothing. Unlike
// playSoundOld this doesn't look at g_soundOn, so a loop can start while the master volume is 0.
void playLoopSound(const std::string& loopId) {
    for (const auto& l : g_loops)
        if (l.id == loopId) return;
    const auto& t = tables().loopSoundsArray;
    auto it = t.find(loopId);
    if (it == t.end()) {
        log("no file for loop id '" + loopId + "'");
        return;
    }
    auto s = plat::audio::loadSound(kSoundDir + it->second);
    if (!s) return;
    plat::audio::PlayOptions o;
    o.loops = -1;
    const int ch = plat::audio::play(s, std::move(o));
    if (ch < 0) {
        log("loop " + it->second + " found no free channel");
        return;
    }
    g_loops.push_back({ch, loopId});
}

void stopLoopSound(const std::string& loopId) {
    std::vector<LoopEntry> keep;
    for (const auto& l : g_loops) {
        if (l.id == loopId) {
            plat::audio::stop(l.channel);
        } else {
            keep.push_back(l);
        }
    }
    g_loops.swap(keep);
}

void stopLoopSounds() {
    for (const auto& l : g_loops) plat::audio::stop(l.channel);
    g_loops.clear();
}

// Entries stay listed while paused, so resumeLoopSounds and the stop functions can still reach
// their channels.
void pauseLoopSounds() {
    for (const auto& l : g_loops) plat::audio::pause(l.channel);
}

void resumeLoopSounds() {
    for (const auto& l : g_loops) plat::audio::resume(l.channel);
}

// Resumes only if the paused track is still the one wanted. If the menu track was paused and the
// game track requested while music was off, the ids differ, and playMusic stops the held channel
// before starting the game track.
void musicOn() {
    g_musicOn = true;
    const std::optional<std::string> paused = g_pausedMusic;
    g_pausedMusic.reset();
    if (paused && g_musicChannel >= 0 && paused == g_currentMusic) {
        plat::audio::resume(g_musicChannel);
        return;
    }
    if (g_currentMusic) playMusic(*g_currentMusic);
}

void musicOff() {
    g_musicOn = false;
    if (g_musicChannel >= 0) {
        // The channel is kept, not stopped, so that musicOn can carry on from the same place.
        g_pausedMusic = g_playingMusic;
        plat::audio::pause(g_musicChannel);
    }
}

void soundOn() {
    g_soundOn = true;
    plat::audio::setMasterVolume(1);
    // Frees the voice slot at once, even if an earlier voice hasn't reported its end.
    g_voiceBusy = false;
}

// Refuses new effects and voices and mutes through the master volume. Sounds already started
// aren't stopped, so they can still run to their end and report it.
void soundOff() {
    g_soundOn = false;
    plat::audio::setMasterVolume(0);
}

bool isMusicOn() { return g_musicOn; }
bool isSoundOn() { return g_soundOn; }

bool voiceBusy() { return g_voiceBusy; }
std::optional<std::string> currentMusic() { return g_currentMusic; }
int musicChannel() { return g_musicChannel; }

bool guardHolds(const std::string& fileName) {
    return std::any_of(g_guard.begin(), g_guard.end(), [&](const GuardEntry& e) { return e.file == fileName; });
}

// A copy in the order the loops were started, so the caller can start or stop loops while walking
// it.
std::vector<std::pair<int, std::string>> loopChannels() {
    std::vector<std::pair<int, std::string>> v;
    for (const auto& l : g_loops) v.emplace_back(l.channel, l.id);
    return v;
}

// Puts the module back to its starting state, with the tables to be read again on next use. The
// ageing timer is cancelled as well, so init has to be called again before guard entries can
// expire.
void reset() {
    plat::cancelTimer(g_ageingTimer);
    g_ageingTimer = {};
    stopLoopSounds();
    stopMusic();
    g_musicOn = true;
    g_soundOn = true;
    plat::audio::setMasterVolume(1);
    g_guard.clear();
    g_voiceBusy = false;
    ++g_voiceToken;  // completions still owed belong to no voice now
    g_voiceIndex.clear();
    g_currentMusic.reset();
    g_tablesLoaded = false;
    g_tables = {};
}

}  // namespace SoundManager
