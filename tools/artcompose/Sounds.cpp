// The sounds domain of the composer (tables: data/art/sounds.json): every
// file of the game's sound tables replaced by the package's sound for what
// it is, where the table names one that is installed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <vorbis/vorbisfile.h>

#include "Compose.h"
#include "SoundsCompose.h"

namespace art {

namespace {

using Value = DataReader::Value;

// Far beyond any effect of the package (a few seconds each); a file that
// decodes to more is refused rather than filling the disk.
constexpr size_t kMaxSamples = size_t{64} << 20;

// One table value: a path or a list of paths tried in order.
std::vector<std::string> candidates(const Value& v) {
    // A bad item records its error and is left out while the rest are still checked, so one run
    // reports every wrong path in the list. The result may come back empty, and planSounds then
    // makes no job for the entry.
    std::vector<std::string> out;
    auto one = [&](const Value& item) {
        if (!item.isText()) {
            item.fail("expected a path of the package, got " + DataReader::describe(*item.raw()));
            return;
        }
        const std::string rel = item.asText();
        if (!Context::safeRelative(rel)) {
            item.fail("\"" + rel + "\" is not a plain relative path");
            return;
        }
        out.push_back(rel);
    };
    if (v.isList()) {
        if (v.size() == 0) v.fail("expected at least one path");
        for (size_t i = 0; i < v.size(); ++i) one(v.at(i));
    } else {
        one(v);
    }
    return out;
}

// The game's file for an id, checked as the game's loader would.
bool gameFile(const Value& v, std::string& out) {
    if (!v.isText()) {
        v.fail("expected a file name, got " + DataReader::describe(*v.raw()));
        return false;
    }
    // Filled before the path is checked, so on a false return it may hold a refused name; callers
    // use it only after true.
    out = v.asText();
    if (!Context::safeRelative(out)) {
        v.fail("\"" + out + "\" is not a plain relative path");
        return false;
    }
    return true;
}

// Writes the bytes beside the destination under a temporary name, then renames that over it. A
// write that fails halfway leaves the old file as it was, and the temporary file is removed on
// either failure.
bool writeAtomically(const fs::path& path, const std::string& bytes, std::string& err) {
    std::error_code ec;
    // The error code isn't looked at here: if the folder couldn't be made, opening the temporary
    // file fails and that is reported below.
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    // Appended to the whole name, so "a.wav" is written as "a.wav.composing" in the same folder,
    // which keeps the rename within one file system.
    tmp += ".composing";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check because buffered bytes may reach the disk only now; a full disk
        // would otherwise go unnoticed and a short file would be renamed into place.
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            err = "can't write " + tmp.string();
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        err = "can't replace " + path.string();
        return false;
    }
    return true;
}

bool readBytes(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: the subtraction is unsigned and would wrap for a string
    // shorter than its tail. The comparison is case-sensitive.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

SoundPlan planSounds(DataReader& table, DataReader& game) {
    SoundPlan plan;
    Value troot = table.root();
    Value groot = game.root();
    // Targets already given to a job, shared by the three sound maps and the unit voices below. It
    // keeps two jobs from writing the same target, and with it the same temporary file.
    std::set<std::string> planned;

    for (const char* key : {"soundArray", "loopSoundsArray", "musicNames"}) {
        const bool stream = std::string(key) == "musicNames";
        const Value gmap = groot.object(key);
        const Value tmap = troot.opt(key);
        // A value of the wrong kind is recorded and then treated as having no keys, so the
        // remaining tables are still checked in the same run.
        if (tmap.present() && !tmap.isObject()) tmap.fail("expected an object of sound ids");
        for (const std::string& id : tmap.isObject() ? tmap.keys() : std::vector<std::string>{}) {
            if (!gmap.has(id)) {
                tmap.get(id).fail("data/sounds.json has no such id in " + std::string(key));
                continue;
            }
            SoundJob job;
            job.what = std::string(key) + "." + id;
            job.stream = stream;
            job.sources = candidates(tmap.get(id));
            // Either failure has already been recorded in its reader, so the entry is just
            // skipped; composeSounds refuses the whole plan once a reader holds an error.
            if (job.sources.empty() || !gameFile(gmap.get(id), job.target)) continue;
            if (!planned.insert(job.target).second) continue;  // two ids naming one file: the first decides
            plan.jobs.push_back(std::move(job));
        }
        // The opposite direction: ids of the game that the table leaves out. Their file names go
        // through gameFile too, so a bad value in the game's table is found even where nothing
        // maps to it.
        for (const std::string& id : gmap.keys()) {
            std::string file;
            if (!tmap.isObject() || !tmap.has(id))
                if (gameFile(gmap.get(id), file)) plan.unmapped.push_back(std::string(key) + "." + id);
        }
    }

    const Value gvoices = groot.object("unitSounts");
    const Value tvoices = troot.opt("unitSounts");
    if (tvoices.present() && !tvoices.isObject()) tvoices.fail("expected an object of unit types");
    for (const std::string& type : tvoices.isObject() ? tvoices.keys() : std::vector<std::string>{}) {
        const Value tlist = tvoices.get(type).asList(1);
        if (!gvoices.has(type)) {
            tvoices.get(type).fail("data/sounds.json gives unit type " + type + " no voices");
            continue;
        }
        const Value glist = gvoices.get(type).asList(1);
        // A shorter list is allowed, a longer one is not, since the extra voices would have no
        // file to replace.
        if (tlist.size() > glist.size()) {
            tvoices.get(type).fail("lists " + std::to_string(tlist.size()) + " voices where data/sounds.json has " +
                                   std::to_string(glist.size()));
            continue;
        }
        // Voices are paired by position. With three voices in the game and two in the table, [0]
        // and [1] become jobs and [2] is listed as unmapped.
        for (size_t k = 0; k < glist.size(); ++k) {
            const std::string what = "unitSounts." + type + "[" + std::to_string(k) + "]";
            if (k >= tlist.size()) {
                plan.unmapped.push_back(what);
                continue;
            }
            SoundJob job;
            job.what = what;
            job.sources = candidates(tlist.at(k));
            if (job.sources.empty() || !gameFile(glist.at(k), job.target)) continue;
            // The set also holds the targets planned from the sound maps above, so a voice that
            // shares its file with one of those sounds gets no job of its own.
            if (!planned.insert(job.target).second) continue;
            plan.jobs.push_back(std::move(job));
        }
    }
    // A type the table leaves out altogether is listed once, not voice by voice.
    for (const std::string& type : gvoices.keys())
        if (!tvoices.isObject() || !tvoices.has(type)) plan.unmapped.push_back("unitSounts." + type);
    return plan;
}

bool decodeOgg(const fs::path& path, std::vector<float>& pcm, int& channels, int& rate, std::string& err) {
    pcm.clear();
    OggVorbis_File vf;
    if (ov_fopen(path.string().c_str(), &vf) != 0) {
        err = "not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* vi = ov_info(&vf, -1);
    channels = vi ? vi->channels : 0;
    rate = vi ? static_cast<int>(vi->rate) : 0;
    // The caller builds one header from these two values, so they are settled before any sample is
    // read; a missing info block leaves both at 0 and fails here too.
    bool ok = channels >= 1 && channels <= 8 && rate >= 4000 && rate <= 192000;
    if (!ok) err = "unusual stream layout";
    int link = 0;
    while (ok) {
        // Float, not 16-bit: the decoder's overshoot past full scale must
        // reach the level step, not be clipped flat on the way.
        float** planes = nullptr;
        // Returns the samples per channel, at most 4096 here, 0 at the end and a negative code on
        // trouble. The planes belong to the decoder and last only until the next call, so they are
        // copied out in this round.
        const long got = ov_read_float(&vf, &planes, 4096, &link);
        if (got == 0) break;
        if (got < 0) {
            if (got == OV_HOLE) continue;  // a lost page: carry on with the next
            err = "damaged stream";
            ok = false;
            break;
        }
        const vorbis_info* now = ov_info(&vf, link);
        // An Ogg file may chain several streams, each with its own layout. The output has a single
        // channel count and rate, so a differing link would play at the wrong speed or with its
        // channels mixed up.
        if (!now || now->channels != channels || now->rate != rate) {
            err = "chained streams of different layouts";
            ok = false;
            break;
        }
        const size_t frames = static_cast<size_t>(got);
        const size_t n = frames * static_cast<size_t>(channels);
        // Checked before the buffer grows. The limit counts samples over all channels: 67,108,864
        // of them are 33,554,432 stereo frames, about 12.7 minutes at 44,100 Hz.
        if (pcm.size() + n > kMaxSamples) {
            err = "longer than any effect should be";
            ok = false;
            break;
        }
        const size_t at = pcm.size();
        pcm.resize(at + n);
        // Turns one plane per channel into interleaved order: in stereo, frame 3 of channel 1
        // lands at offset 3 * 2 + 1 = 7 of this block.
        for (size_t f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) pcm[at + f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = planes[c][f];
    }
    // The loop leaves by break and not by return, so that each path after a successful open comes
    // through here and the file is closed.
    ov_clear(&vf);
    if (ok && pcm.empty()) {
        err = "no samples";
        ok = false;
    }
    return ok;
}

bool decodeWav(const std::string& bytes, std::vector<float>& pcm, int& channels, int& rate, std::string& err) {
    pcm.clear();
    // The casts to uint8_t matter where char is signed: a byte such as 0x80 would otherwise spread
    // its sign over the upper bits. Neither reader checks bounds; the callers make sure the bytes
    // are there.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        err = "not a WAV file";
        return false;
    }
    uint32_t format = 0, bits = 0;
    bool haveFmt = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint32_t len = u32(pos + 4);
        const size_t body = pos + 8;
        // A chunk may claim more bytes than the file has left, as in a file cut short; what is
        // there is used and nothing past the end is read.
        const size_t avail = std::min<size_t>(len, bytes.size() - body);
        if (bytes.compare(pos, 4, "fmt ") == 0) {
            if (avail < 16) break;
            format = u16(body);
            channels = static_cast<int>(u16(body + 2));
            rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format is its sub-format's first two bytes.
            if (format == 0xFFFE && avail >= 26) format = u16(body + 24);
            haveFmt = true;
        } else if (bytes.compare(pos, 4, "data") == 0) {
            // The samples can't be read without the format, so a data chunk that comes first ends
            // the search and is reported as a missing fmt chunk.
            if (!haveFmt) break;
            const bool pcmInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool pcmFloat = format == 3 && bits == 32;
            if (!(pcmInt || pcmFloat) || channels < 1 || channels > 8 || rate < 4000 || rate > 192000) {
                err = "a WAV layout the composer does not read (format " + std::to_string(format) + ", " +
                      std::to_string(bits) + " bits)";
                return false;
            }
            const size_t step = bits / 8;
            // Whole samples over all channels; a trailing part is dropped, so 101 bytes at 16 bits
            // give 50 samples.
            const size_t n = avail / step;
            if (n > kMaxSamples) {
                err = "longer than any effect should be";
                return false;
            }
            pcm.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const size_t at = body + i * step;
                if (pcmFloat) {
                    const uint32_t raw = u32(at);
                    float f;
                    std::memcpy(&f, &raw, sizeof f);
                    // Infinities and NaNs become silence. One infinite sample would make the peak
                    // infinite and the gain in levelled 0, muting the whole sound.
                    pcm[i] = std::isfinite(f) ? f : 0.0f;
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1.0, 128
                    // becomes 0 and 255 about 0.992.
                    pcm[i] = (static_cast<float>(static_cast<uint8_t>(bytes[at])) - 128.0f) / 128.0f;
                } else {
                    // Signed little-endian, widened to 32 bits from the top.
                    uint32_t raw = 0;
                    // Puts the sample's last byte in the top 8 bits, whatever its width, so the
                    // sign bit is in place and one divisor serves all. For 16 bits the shifts are
                    // 16 and 24: 0x4000 becomes 0x40000000, which gives 0.5.
                    for (size_t b = 0; b < step; ++b) raw |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + b])) << (8 * (b + 4 - step));
                    pcm[i] = static_cast<float>(static_cast<double>(static_cast<int32_t>(raw)) / 2147483648.0);
                }
            }
            if (pcm.empty()) {
                err = "no samples";
                return false;
            }
            return true;
        }
        // Chunks start on even offsets, so an odd length is followed by a pad byte it doesn't
        // count: a length of 5 moves on by 6.
        pos = body + len + (len & 1);
    }
    err = haveFmt ? "no data chunk" : "no fmt chunk";
    return false;
}

float peakOf(const std::vector<float>& pcm) {
    float peak = 0;
    // Magnitudes are compared, so a deep negative swing counts as much as a positive one; an empty
    // buffer gives 0.
    for (float v : pcm) peak = std::max(peak, std::abs(v));
    return peak;
}

std::vector<int16_t> levelled(const std::vector<float>& pcm) {
    // Only loud files are turned down: the package's own balance between a
    // soft step and a blast is kept.
    const float peak = peakOf(pcm);
    // One gain for the whole sound keeps its shape. A peak of 1.25 gives about 0.713, while a peak
    // of 0.5 keeps a gain of 1. Silence takes the second branch too, so there is no division by
    // zero.
    const double gain = peak > kPeakCeiling ? kPeakCeiling / peak : 1.0;
    std::vector<int16_t> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double v = std::lround(static_cast<double>(pcm[i]) * gain * 32768.0);
        // Rounding can pass the ceiling by a little: a peak scaled to 0.89125 becomes about
        // 29204.5, rounds to 29205 and is held at 29203.
        out[i] = static_cast<int16_t>(std::clamp(v, -static_cast<double>(kPeakCeiling16), static_cast<double>(kPeakCeiling16)));
    }
    return out;
}

std::string wavBytes(const std::vector<int16_t>& pcm, int channels, int rate) {
    std::string out;
    // Numbers are written byte by byte, lowest first, as WAV requires, so the host's own byte
    // order doesn't matter.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    // Fits 32 bits for anything the decoders let through: kMaxSamples samples take 128 MiB.
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte start, hence 44 - 8 = 36 header bytes plus the
    // samples.
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 44,100 Hz stereo gives 176,400 and 4.
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
    return out;
}

int composeSounds(Context& ctx) {
    auto table = ctx.table("sounds.json");
    if (!table) return 0;
    const auto gamePath = ctx.data("sounds.json");
    if (!gamePath) {
        ctx.fail("data/sounds.json: missing");
        return 1;
    }
    DataReader game = DataReader::fromFile("data/sounds.json", gamePath->string());
    SoundPlan plan = planSounds(*table, game);
    // planSounds records errors and carries on, so its plan may be partial. Nothing is written
    // unless both tables are without errors.
    if (!table->ok() || !game.ok()) {
        for (const auto* r : {&*table, &game})
            if (!r->ok()) ctx.fail(r->error());
        return 1;
    }
    for (const auto& u : plan.unmapped) ctx.kept(u, "no entry in data/art/sounds.json");

    std::vector<std::function<void()>> jobs;
    // Each job holds a reference into plan.jobs, so the plan must stay alive and unchanged until
    // ctx.run is done.
    for (const SoundJob& job : plan.jobs)
        jobs.push_back([&ctx, &job] {
            std::optional<fs::path> src;
            std::string used;
            // The list is in order of preference, and the first file that ctx.source finds is
            // taken.
            for (const auto& rel : job.sources)
                if ((src = ctx.source(rel))) {
                    used = rel;
                    break;
                }
            if (!src) {
                ctx.kept(job.what, "none of its package files is installed");
                return;
            }
            const auto dst = ctx.asset("sounds/" + job.target);
            if (!dst) {
                ctx.fail(job.what + ": \"" + job.target + "\" can't be placed under sounds/");
                return;
            }
            std::string bytes, err;
            // Music is written from these bytes as they are. For other sounds they are the input
            // of decodeWav and are replaced by the new WAV; decodeOgg opens the file by its path
            // instead.
            if (!readBytes(*src, bytes)) {
                ctx.fail(job.what + ": can't read " + used);
                return;
            }
            if (!job.stream) {
                // Loaded whole by the game: written as the plain WAV its name
                // says, within the level ceiling.
                std::vector<float> pcm;
                int channels = 0, rate = 0;
                // The package file's own ending picks the decoder; whatever doesn't end in ".ogg"
                // goes to decodeWav, which refuses it if the RIFF header is missing.
                const bool decoded = endsWith(used, ".ogg") ? decodeOgg(*src, pcm, channels, rate, err)
                                                            : decodeWav(bytes, pcm, channels, rate, err);
                if (!decoded) {
                    ctx.fail(job.what + ": " + used + ": " + err);
                    return;
                }
                bytes = wavBytes(levelled(pcm), channels, rate);
            }
            if (!writeAtomically(*dst, bytes, err)) {
                ctx.fail(job.what + ": " + err);
                return;
            }
            ctx.composed();
        });
    ctx.run(jobs);
    // Reached even when single sounds failed, since those report through ctx.fail; a return of 1
    // is kept for tables that are missing or malformed.
    return 0;
}

}  // namespace art
