// The sounds domain's pieces: which package file goes to which file of the
// game's sound tables, and the writing of it in the form the name promises.
//
// The game reads every file named by data/sounds.json under sounds/. An
// effect, voice or loop is loaded whole, so it is written as the plain PCM
// WAV its name says (a package Ogg is decoded); a music track is streamed,
// so it is copied as it stands, since a decoded track would be tens of
// megabytes in memory while it plays. The loader tells the formats apart by
// their content, not by the name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DataReader.h"

namespace art {

struct SoundJob {
    std::string what;                  // "soundArray.sndBow", "unitSounts.12[1]": for the summary
    std::string target;                // the game's file, relative to sounds/
    std::vector<std::string> sources;  // package files, best first
    bool stream = false;               // music: copied, never decoded
};

struct SoundPlan {
    std::vector<SoundJob> jobs;
    // Game files the table says nothing about: their generated sounds stay.
    std::vector<std::string> unmapped;
};

// Pairs the mapping table (data/art/sounds.json) with the game's tables
// (data/sounds.json). A table entry for an id or voice the game doesn't
// have, an unsafe path or a value of the wrong kind is an error recorded in
// `table`; an error of the game's tables is recorded in `game`.
SoundPlan planSounds(DataReader& table, DataReader& game);

// The loudest sample an effect, voice or loop may hold: 1 dB under full
// scale (10^(-1/20)), as a fraction and as the largest 16-bit sample within it.
inline constexpr double kPeakCeiling = 0.8912509381337456;
inline constexpr int16_t kPeakCeiling16 = 29203;

// Decode to interleaved samples in -1..1 (beyond it where the source overshoots).
bool decodeOgg(const std::filesystem::path& path, std::vector<float>& pcm, int& channels, int& rate,
               std::string& err);
// A WAV file's bytes: 8-, 16-, 24- or 32-bit PCM or 32-bit float.
bool decodeWav(const std::string& bytes, std::vector<float>& pcm, int& channels, int& rate, std::string& err);
float peakOf(const std::vector<float>& pcm);
// 16-bit samples with the peak at most kPeakCeiling: a louder sound is
// scaled down as a whole, a quieter one is left as it is.
std::vector<int16_t> levelled(const std::vector<float>& pcm);
// A canonical 16-bit PCM WAV file of the samples.
std::string wavBytes(const std::vector<int16_t>& pcm, int channels, int rate);

}  // namespace art
