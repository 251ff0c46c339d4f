// Every sound of the game, by sound id: one-shot effects, unit voices,
// looped sounds on their own channels and one streamed music track. Keeps
// the player's music and sound switches (in memory only), refuses to start
// one file twice within a few tens of ms, lets one unit voice speak at a
// time and rotates each unit type's voices.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/GameTimersManager.h"

namespace SoundManager {

// Music ids; the sound tables give each a file.
inline const std::string MENU_MUSIC = "menu";
inline const std::string GAME_MUSIC = "game";
inline const std::string BOSS_MUSIC = "boss";

// Guard entries live while their age is at most LIFE_TIME ageing ticks.
constexpr int LIFE_TIME = 2;
constexpr double kAgeingMs = 20;

// data/sounds.json. File names are relative to "sounds/".
struct SoundTables {
    std::map<std::string, std::string> soundArray;
    std::map<std::string, std::string> loopSoundsArray;
    std::map<std::string, std::string> musicNames;
    std::map<int, std::vector<std::string>> unitSounts;
};

// Parses and checks a sound table text; on error answers false with one
// line naming the file, the field and what was wrong.
bool parseTables(const std::string& text, const std::string& fileLabel, SoundTables& out, std::string& err);
// Loads data/sounds.json from the asset root and checks it.
bool validateData(std::string& err);
// The tables in use (loaded on first use; empty when they failed to load).
const SoundTables& tables();
// Replaces the tables in use (tests).
void setTables(SoundTables t);

// The effect, loop and music ids and voiced unit types the game plays; the
// tables must name a file for each.
const std::vector<std::string>& requiredSoundIds();
const std::vector<std::string>& requiredLoopIds();
const std::vector<int>& voicedUnitTypes();

void init();
void playSound(const std::string& soundId);
GameTimerPtr tPlaySound(const std::string& soundId, double steps);
// Answers the channel, or nothing when the file did not start.
std::optional<int> playSoundOld(const std::string& fileName, bool isVoice = false);
void playVoice(int unitType);
void playMusic(const std::string& musicId);
void stopMusic();
void playLoopSound(const std::string& loopId);
void stopLoopSound(const std::string& loopId);
void stopLoopSounds();
void pauseLoopSounds();
void resumeLoopSounds();
void musicOn();
void musicOff();
void soundOn();
void soundOff();
bool isMusicOn();
bool isSoundOn();

// State for tests and diagnostics.
bool voiceBusy();
std::optional<std::string> currentMusic();
int musicChannel();  // -1 when no music is held
bool guardHolds(const std::string& fileName);
std::vector<std::pair<int, std::string>> loopChannels();

// Back to launch state: switches on, nothing playing, tables reloaded on
// next use, ageing timer stopped.
void reset();

}  // namespace SoundManager
