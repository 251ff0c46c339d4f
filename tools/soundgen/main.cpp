// tv_soundgen: writes a placeholder WAV (16-bit mono, 22050 Hz) for every
// file named in the sound tables, so the game has something to play before
// real recordings exist. Each sound family has its own character (clicks,
// whooshes, hits, chimes, growls), and every id varies pitch and length by
// a hash of its name, so two sounds are never the same.
//
// usage: tv_soundgen <sounds.json> <output sounds folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Fnv1a.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A repeatable noise source: the same seed gives the same samples on every run. Each step relies
// on unsigned arithmetic wrapping at 32 bits.
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    double next() {  // -1..1
        s_ = s_ * 1664525u + 1013904223u;
        // Uses the upper 24 bits, since the low bits of such a generator repeat quickly. Dividing
        // by 2^23 gives 0 to just under 2, and subtracting 1 centres it.
        return static_cast<double>(s_ >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t s_;
};

// 0..1 from a hash, different per salt.
double vary(uint32_t h, int salt) { return static_cast<double>((h >> (salt * 5 % 27)) & 0xFF) / 255.0; }

// Fixes the length of a sound: 0.5 s gives 11025 samples. The add functions mix into this buffer
// and never make it longer.
Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0); }

// Rises in a straight line to 1 during the attack, then falls to about 0.37 after each further
// decay seconds. An attack of 0 skips the division, since t is never negative.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Mixes a tone that glides from f0 to f1 into s, adding to what is there so that layers can
// overlap. Whatever would pass the end of s is dropped.
void addTone(Samples& s, double start, double len, double f0, double f1, double amp, double attack, double decay,
             int harmonics = 1) {
    const size_t a = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(len * kRate);
    double phase = 0;
    for (size_t i = 0; i < n && a + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f0 + (f1 - f0) * (t / len);
        // The phase is summed step by step, so a changing frequency bends the pitch smoothly.
        // Working it out afresh from f and t would distort the glide.
        phase += 2 * kPi * f / kRate;
        double v = 0;
        // Overtone k has strength 1/k, so the sum can exceed amp; writeWav brings the level down
        // later.
        for (int k = 1; k <= harmonics; ++k) v += std::sin(phase * k) / k;
        // A short fade at the end keeps every tone free of clicks.
        const double tail = std::min(1.0, (len - t) * 200);
        s[a + i] += amp * v * env(t, attack, decay) * tail;
    }
}

// Noise through a one-pole low-pass whose cutoff glides from c0 to c1 (0..1).
void addNoise(Samples& s, double start, double len, double c0, double c1, double amp, double attack, double decay,
              uint32_t seed) {
    Noise rnd(seed);
    const size_t a = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>(len * kRate);
    double lp = 0;
    for (size_t i = 0; i < n && a + i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double c = c0 + (c1 - c0) * (t / len);
        // Moves lp the fraction c of the way to the new noise value: near 1 the noise stays
        // bright, near 0 only a dull rumble is left.
        lp += c * (rnd.next() - lp);
        // Fades out over the last 5 ms: with 2 ms left the factor is 0.4.
        const double tail = std::min(1.0, (len - t) * 200);
        s[a + i] += amp * lp * env(t, attack, decay) * tail;
    }
}

// Each family has its own recipe in effect(); Cast is the fallback for ids that match no keyword.
enum class Family { Click, Chime, Hit, Whoosh, Growl, Sad, Cast };

// Tests for keywords anywhere in the id, with case. The first match wins, so the order of the
// lines matters: "FireBow" is a Hit because "Fire" is tested before "Bow".
Family familyOf(const std::string& id) {
    auto has = [&](const char* k) { return id.find(k) != std::string::npos; };
    if (has("Lose") || has("NoMagic") || has("Empty") || has("Emoty")) return Family::Sad;
    // "lick" without its first letter matches both "Click" and "click".
    if (has("lick") || has("Button") || has("IconShow") || has("ShowHint") || has("Flag")) return Family::Click;
    if (has("Krystal") || has("Monet") || has("Award") || has("BuyMagic") || has("Win") || has("Heel") ||
        has("Light") || has("Support") || has("Ward") || has("LastWave"))
        return Family::Chime;
    if (has("Explosion") || has("Barrel") || has("Fire") || has("Fall") || has("Stone") || has("Mine") ||
        has("Storm") || has("Ship") || has("Gun") || has("Minigun") || has("TowerBuild"))
        return Family::Hit;
    if (has("Bow") || has("Shot") || has("Arrow") || has("Blade") || has("Whip") || has("Saw") || has("Tp") ||
        has("Teleport") || has("Portal") || has("Raine"))
        return Family::Whoosh;
    if (has("Death") || has("Bones") || has("Eat") || has("Beast") || has("Dragon") || has("Ogr") || has("Lake") ||
        has("Skeleton"))
        return Family::Growl;
    return Family::Cast;
}

// Turns an id into samples. The id's hash sets lengths, pitches and noise seed, so the same id
// gives the same sound on every run.
Samples effect(const std::string& id) {
    const uint32_t h = fnv1a(id);
    const Family fam = familyOf(id);
    switch (fam) {
        case Family::Click: {
            // vary(h, 1) reads bits 5 to 12 of the hash as 0..1, so a click lasts from 0.06 to
            // 0.11 s.
            Samples s = silence(0.06 + 0.05 * vary(h, 1));
            addTone(s, 0, 0.05, 1800 + 1400 * vary(h, 2), 900, 0.5, 0.001, 0.012);
            addNoise(s, 0, 0.02, 0.9, 0.5, 0.3, 0.0005, 0.004, h);
            return s;
        }
        case Family::Chime: {
            const double len = 0.45 + 0.35 * vary(h, 1);
            Samples s = silence(len);
            const double base = 520 + 420 * vary(h, 2);
            const double steps[] = {1.0, 1.25, 1.5, 2.0};
            // Gives 2 to 4 notes. The factor 2.99 rather than 3 keeps the highest hash value from
            // reaching a fifth note.
            const int notes = 2 + static_cast<int>(vary(h, 3) * 2.99);
            // Notes start 0.07 s apart and all last until the end of the buffer, so they ring
            // together as a chord.
            for (int i = 0; i < notes; ++i)
                addTone(s, i * 0.07, len - i * 0.07, base * steps[i % 4], base * steps[i % 4], 0.3, 0.003, 0.15, 3);
            return s;
        }
        case Family::Hit: {
            const double len = 0.25 + 0.35 * vary(h, 1);
            Samples s = silence(len);
            // The cutoff closes down to 0.05, so a bright crack turns into a thud over the falling
            // low tone.
            addNoise(s, 0, len, 0.6 + 0.3 * vary(h, 2), 0.05, 0.8, 0.002, len / 4, h);
            addTone(s, 0, len * 0.8, 110 + 80 * vary(h, 3), 45, 0.6, 0.002, len / 5);
            return s;
        }
        case Family::Whoosh: {
            const double len = 0.18 + 0.25 * vary(h, 1);
            Samples s = silence(len);
            // The reverse of a hit: the cutoff opens and the attack takes 40% of the length, so
            // the sound swells as it passes.
            addNoise(s, 0, len, 0.05, 0.4 + 0.5 * vary(h, 2), 0.9, len * 0.4, len / 3, h);
            addTone(s, 0, len, 300 + 500 * vary(h, 3), 150, 0.08, len * 0.3, len / 3);
            return s;
        }
        case Family::Growl: {
            const double len = 0.35 + 0.4 * vary(h, 1);
            Samples s = silence(len);
            const double f = 90 + 110 * vary(h, 2);
            addTone(s, 0, len, f * 1.4, f * 0.7, 0.45, 0.01, len / 2, 6);
            addNoise(s, 0, len, 0.2, 0.05, 0.3, 0.01, len / 3, h);
            return s;
        }
        case Family::Sad: {
            Samples s = silence(0.7);
            // Three notes, each 16% below the last: a base of 330 gives about 330, 277 and 233 Hz.
            // The last ends at 0.66 s, inside the 0.7 s buffer.
            const double base = 330 + 110 * vary(h, 2);
            for (int i = 0; i < 3; ++i)
                addTone(s, i * 0.18, 0.3, base * std::pow(0.84, i), base * std::pow(0.84, i) * 0.97, 0.35, 0.01, 0.12, 2);
            return s;
        }
        case Family::Cast:
            break;
    }
    // Magic casts: a rising or falling sweep over shimmering noise.
    const double len = 0.4 + 0.5 * vary(h, 1);
    Samples s = silence(len);
    const double f0 = 200 + 600 * vary(h, 2);
    // The hash decides the direction: the sweep either rises to 2.2 times its start or falls to
    // 0.45 of it.
    const double f1 = vary(h, 3) > 0.5 ? f0 * 2.2 : f0 * 0.45;
    addTone(s, 0, len, f0, f1, 0.35, 0.02, len / 2, 2);
    addNoise(s, 0, len, 0.3, 0.8, 0.2, len / 3, len / 3, h);
    return s;
}

// Short pitched "speech" blips: two or three syllables around a pitch that
// comes from the unit type, varied by the voice's index.
Samples voice(const std::string& name, int unitType, int index) {
    const uint32_t h = fnv1a(name);
    // Gives 2 syllables, or 3 when the hash value is above about 0.5; the factor 1.99 rules out a
    // fourth.
    const int syllables = 2 + static_cast<int>(vary(h, 1) * 1.99);
    const double syl = 0.09 + 0.04 * vary(h, 2);
    // Room for each syllable with its 30 ms gap, plus 50 ms of silence at the end.
    Samples s = silence(syllables * (syl + 0.03) + 0.05);
    // Type 10 with index 2 gives 140 + 370 % 260 + 36 = 286 Hz. Voices of one unit lie 18 Hz
    // apart.
    const double pitch = 140 + (unitType * 37 % 260) + index * 18;
    for (int i = 0; i < syllables; ++i) {
        const double f = pitch * (1.0 + 0.25 * (vary(h, 3 + i) - 0.5));
        // Even syllables glide up by 10% and odd ones glide down by 10%.
        addTone(s, i * (syl + 0.03), syl, f, f * (i % 2 ? 0.9 : 1.1), 0.4, 0.008, syl / 2, 5);
    }
    return s;
}

Samples loop(const std::string& id) {
    const uint32_t h = fnv1a(id);
    if (id.find("Minigun") != std::string::npos) {
        // Rapid fire, 12 shots a second, exactly one second long.
        Samples s = silence(1.0);
        for (int i = 0; i < 12; ++i) {
            // Shots start 1/12 s apart and last 0.07 s, so the last ends at about 0.987 s and the
            // loop point falls in silence. Adding i to the seed gives each shot different noise.
            addNoise(s, i / 12.0, 0.07, 0.7, 0.2, 0.6, 0.001, 0.015, h + static_cast<uint32_t>(i));
            addTone(s, i / 12.0, 0.06, 160, 90, 0.3, 0.001, 0.015);
        }
        return s;
    }
    // A fight: a low rumble with clashes at uneven times, two seconds.
    Samples s = silence(2.0);
    Noise rnd(h);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.08 * rnd.next();
    for (int i = 0; i < 7; ++i) {
        // The last clash starts at 1.72 s at the latest and lasts 0.15 s, so none is cut off at
        // the loop point.
        const double at = 0.05 + i * 0.27 + 0.05 * vary(h, i);
        addTone(s, at, 0.15, 1300 + 900 * vary(h, i + 2), 1100, 0.25, 0.001, 0.03, 4);
        addNoise(s, at, 0.1, 0.9, 0.4, 0.3, 0.001, 0.02, h + static_cast<uint32_t>(i));
    }
    return s;
}

// Chord arpeggios that loop without a seam: every note ends inside the
// track.
Samples music(const std::string& id) {
    struct Style {
        double root;
        std::vector<std::vector<int>> chords;  // semitones above the root
        double noteSec;
        int notesPerChord;
        // Seconds between the soft noise ticks under the chords. The held low note doesn't use it.
        double bass;
    };
    Style st;
    if (id == "menu") {
        // 8 notes of 0.25 s make a 2 s chord, so the four chords run for 8 s.
        st = {261.63, {{0, 4, 7, 12}, {-3, 0, 4, 9}, {-7, -3, 0, 5}, {-5, -1, 2, 7}}, 0.25, 8, 0.5};
    } else if (id == "game") {
        st = {220.0, {{0, 3, 7, 12}, {-4, 0, 3, 8}, {-2, 2, 5, 10}, {-5, -1, 2, 7}}, 0.125, 16, 0.5};
    } else if (id == "boss") {
        st = {146.83, {{0, 3, 7, 10}, {1, 5, 8, 13}, {0, 3, 6, 9}, {-1, 3, 6, 11}}, 0.1, 16, 0.25};
    } else {
        // An id without a style of its own gets a root between 180 and 300 Hz from its hash.
        const uint32_t h = fnv1a(id);
        st = {180 + 120 * vary(h, 1), {{0, 4, 7, 12}, {-5, -1, 2, 7}, {-3, 0, 4, 9}, {-7, -3, 0, 5}}, 0.2, 8, 0.5};
    }
    const double chordSec = st.noteSec * st.notesPerChord;
    Samples s = silence(chordSec * static_cast<double>(st.chords.size()));
    // Twelve semitones double the frequency: 7 above a root of 220 is about 329.6 Hz.
    auto freq = [&](int semis) { return st.root * std::pow(2.0, semis / 12.0); };
    for (size_t c = 0; c < st.chords.size(); ++c) {
        const auto& ch = st.chords[c];
        const double t0 = static_cast<double>(c) * chordSec;
        // The chord's first note, an octave lower, held for the whole chord.
        addTone(s, t0, chordSec, freq(ch[0] - 12), freq(ch[0] - 12), 0.22, 0.02, chordSec / 2, 3);
        for (int n = 0; n < st.notesPerChord; ++n) {
            // Runs up the chord and back down. It indexes up to 3, so every chord in the tables
            // must have at least four notes.
            const int pattern[] = {0, 1, 2, 3, 2, 1};
            const int semis = ch[static_cast<size_t>(pattern[n % 6])];
            addTone(s, t0 + n * st.noteSec, st.noteSec, freq(semis), freq(semis), 0.2, 0.005, st.noteSec / 2, 2);
        }
        // The small margin stops rounding from adding a tick at the chord's end: a 2 s chord with
        // a step of 0.5 gets exactly four.
        for (double b = 0; b < chordSec - 1e-9; b += st.bass)
            addNoise(s, t0 + b, 0.04, 0.9, 0.6, 0.05, 0.001, 0.01, static_cast<uint32_t>(c * 131 + 7));
    }
    return s;
}

// WAV numbers are stored low byte first; splitting by hand gives that order on any machine.
void put16(std::ostream& o, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
void put32(std::ostream& o, uint32_t v) {
    put16(o, static_cast<uint16_t>(v & 0xFFFF));
    put16(o, static_cast<uint16_t>(v >> 16));
}

// Scales the samples if needed, then writes header and data to a temporary file and renames it. A
// write that fails midway leaves no half-written file under the final name.
bool writeWav(const fs::path& path, const Samples& raw, std::string& err) {
    // Loud layers are scaled down rather than clipped.
    double peak = 0;
    for (double v : raw) peak = std::max(peak, std::abs(v));
    Samples s = raw;
    // A peak of 1.8 halves every sample. Sounds that peak at 0.9 or less keep their level, so
    // quiet ones stay quiet.
    if (peak > 0.9)
        for (double& v : s) v *= 0.9 / peak;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path tmp = path.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename below, so the data is flushed
        // and the file is no longer held open.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        if (!o) {
            err = "cannot write " + tmp.string();
            return false;
        }
        const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
        o.write("RIFF", 4);
        // This size counts everything after the first 8 bytes: 36 bytes of header plus the data.
        put32(o, 36 + bytes);
        o.write("WAVEfmt ", 8);
        // Length of the format block: the six fields that follow, up to the bits per sample.
        put32(o, 16);
        put16(o, 1);  // PCM
        put16(o, 1);  // mono
        put32(o, kRate);
        // Bytes per second and, next, bytes per sample frame: 2 bytes for one channel. Both must
        // change if the channel count or sample size does.
        put32(o, kRate * 2);
        put16(o, 2);
        put16(o, 16);
        o.write("data", 4);
        put32(o, bytes);
        for (double v : s) {
            const double c = std::clamp(v, -1.0, 1.0);
            // After scaling, the loudest sample is at most 0.9, so about 27000 of the 32767
            // available. Going through int16_t keeps the bit pattern of negative values.
            put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 30000))));
        }
        if (!o) {
            err = "write failed for " + tmp.string();
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        err = "cannot rename " + tmp.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Names come from our own table, but nothing from a data file may write
// outside the output folder.
bool safeName(const std::string& f) {
    // Rejects absolute paths and backslashes; the loop then rejects "." and ".." parts and empty
    // ones, as in "a//b.wav".
    if (f.empty() || f[0] == '/' || f.find('\\') != std::string::npos) return false;
    std::stringstream parts(f);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    // The length test refuses a bare ".wav".
    return f.size() > 4 && f.compare(f.size() - 4, 4, ".wav") == 0;
}

}  // namespace

// Checks the whole table and builds all samples in memory first, so a bad entry stops the run
// before any file is written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tv_soundgen <sounds.json> <output sounds folder>\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "tv_soundgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "tv_soundgen: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const fs::path out = argv[2];

    struct Job {
        std::string file;
        Samples samples;
    };
    std::vector<Job> jobs;
    // Holds the most recent problem; each new one replaces the last, so the message names a single
    // entry.
    std::string bad;
    // Returns a pointer into doc, or null with bad set. A document that isn't an object is also
    // reported as missing the section, since find then gives end().
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_object()) {
            bad = std::string(key) + " is missing or not an object";
            return nullptr;
        }
        return &*it;
    };
    auto takeName = [&](const nlohmann::json& v, const std::string& field, std::string& name) {
        if (!v.is_string() || !safeName(v.get<std::string>())) {
            bad = field + ": expected a relative .wav file name";
            return false;
        }
        name = v.get<std::string>();
        return true;
    };

    if (auto* sa = section("soundArray")) {
        for (const auto& [id, v] : sa->items()) {
            std::string f;
            // Table sounds are shaped by their id, while the unit voices below are shaped by their
            // file name.
            if (takeName(v, "soundArray." + id, f)) jobs.push_back({f, effect(id)});
        }
    }
    if (auto* la = section("loopSoundsArray")) {
        for (const auto& [id, v] : la->items()) {
            std::string f;
            if (takeName(v, "loopSoundsArray." + id, f)) jobs.push_back({f, loop(id)});
        }
    }
    if (auto* mn = section("musicNames")) {
        for (const auto& [id, v] : mn->items()) {
            std::string f;
            if (takeName(v, "musicNames." + id, f)) jobs.push_back({f, music(id)});
        }
    }
    if (auto* us = section("unitSounts")) {
        for (const auto& [type, list] : us->items()) {
            if (!list.is_array()) {
                bad = "unitSounts." + type + ": expected a list";
                continue;
            }
            // A key that isn't a number gives 0, so its voices start from the base pitch of 140.
            int t = std::atoi(type.c_str());
            for (size_t i = 0; i < list.size(); ++i) {
                std::string f;
                if (takeName(list[i], "unitSounts." + type + "[" + std::to_string(i) + "]", f))
                    jobs.push_back({f, voice(f, t, static_cast<int>(i))});
            }
        }
    }
    if (!bad.empty()) {
        std::cerr << "tv_soundgen: " << argv[1] << ": " << bad << "\n";
        return 1;
    }
    // Stops at the first failure; files already written stay in place.
    for (const auto& j : jobs) {
        std::string err;
        if (!writeWav(out / j.file, j.samples, err)) {
            std::cerr << "tv_soundgen: " << err << "\n";
            return 1;
        }
    }
    std::cout << "tv_soundgen: wrote " << jobs.size() << " sounds to " << out.string() << "\n";
    return 0;
}
