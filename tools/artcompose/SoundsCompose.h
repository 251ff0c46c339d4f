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

// Decodes an Ogg Vorbis file to interleaved 16-bit samples.
bool decodeOgg(const std::filesystem::path& path, std::vector<int16_t>& pcm, int& channels, int& rate,
               std::string& err);
// A canonical 16-bit PCM WAV file of the samples.
std::string wavBytes(const std::vector<int16_t>& pcm, int channels, int rate);

}  // namespace art
