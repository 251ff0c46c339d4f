#include "platform/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace plat::audio {

class Sound {
public:
    Sound(std::string p, bool isStream, double ms) : path(std::move(p)), stream(isStream), duration(ms) {}
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void releaseNative() {
        if (chunk) Mix_FreeChunk(chunk);
        if (music) Mix_FreeMusic(music);
        chunk = nullptr;
        music = nullptr;
    }

    std::string path;  // relative to the asset root
    bool stream;
    double duration;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    std::string bytes;  // a streamed track's file, which the mixer reads as it plays
};

namespace {

constexpr int kAllChannels = kEffectChannels + 1;
constexpr double kDefaultDurationMs = 1000;
constexpr size_t kHistoryCap = 20000;

// Native handles must go before the device closes; every live sound is
// known here so close() can release them even while the game still holds
// the sound objects. Never destroyed: a sound kept by another file's static
// (the playing music) ends after this file's statics are gone.
std::unordered_set<Sound*>& liveSounds() {
    static auto* live = new std::unordered_set<Sound*>;
    return *live;
}

bool g_mixer = false;  // a real SDL_mixer device is open
bool g_deviceFailLogged = false;
double g_volume = 1;
std::vector<PlayRecord> g_history;
std::map<std::string, SoundPtr> g_effectCache;

struct Play {
    SoundPtr sound;
    std::function<void(int)> onComplete;
};

// Silent mixer: each channel runs on the platform clock.
struct SilentChannel {
    bool busy = false;
    bool paused = false;
    int loops = 0;
    double startMs = 0;
    double pausedAtMs = 0;
    double pausedTotalMs = 0;
    Play play;
};
std::array<SilentChannel, kAllChannels> g_silent;
std::deque<std::pair<int, Play>> g_stopped;  // completions owed by stop()

// Real mixer: the plays of a channel in start order. SDL_mixer reports a
// channel's end before the channel can be handed out again, so the n-th
// end notice of a channel belongs to its n-th play.
std::array<std::deque<Play>, kAllChannels> g_started;
// End notices come on the audio thread (or inside a halt call); they wait
// here for pump() on the game thread.
std::mutex g_endMutex;
std::vector<int> g_endQueue;

// Recording (headless with the disk driver): the game clock runs as fast
// as frames go, so each frame waits until the device has mixed up to the
// game's time; otherwise a whole battle's sounds would pile into the first
// seconds of the file. The device paces itself (SDL_DISKAUDIODELAY).
std::atomic<bool> g_recording{false};
int g_mixRate = 44100;
int g_mixChannels = 2;
int g_sampleBytes = 0;  // 4 when the mix is float, which is when it is limited
Uint16 g_mixFormat = AUDIO_S16SYS;
std::atomic<uint64_t> g_mixedFrames{0};
std::mutex g_mixedMutex;
std::condition_variable g_mixedCv;
constexpr auto kRecordingStall = std::chrono::seconds(2);

// The mix is made in float, which SDL does not clip, so a crowd of sounds
// can sum past full scale; this limiter then brings it back under the
// ceiling before the device's own format would clip it. Its gain drops at
// once to what the loudest sample needs and recovers at 20 dB a second.
constexpr float kLimitCeiling = 0.89125094f;  // -1 dBFS
float g_limitGain = 1;  // audio thread only
float g_limitRelease = 1;

void limit(float* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float a = std::abs(s[i]) * g_limitGain;
        if (a > kLimitCeiling) g_limitGain *= kLimitCeiling / a;
        s[i] *= g_limitGain;
        g_limitGain = std::min(1.0f, g_limitGain * g_limitRelease);
    }
}

void SDLCALL postMix(void*, Uint8* stream, int len) {
    if (g_sampleBytes == 4) limit(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / 4);
    if (!g_recording) return;
    const int bytes = std::max(1, SDL_AUDIO_BITSIZE(g_mixFormat) / 8);
    {
        // Counted under the waiter's lock: a count between its test and its
        // sleep would otherwise go unseen until the next buffer.
        std::lock_guard<std::mutex> lock(g_mixedMutex);
        g_mixedFrames += static_cast<uint64_t>(len) / static_cast<uint64_t>(bytes * g_mixChannels);
    }
    g_mixedCv.notify_all();
}

double mixedMs() { return static_cast<double>(g_mixedFrames.load()) * 1000.0 / g_mixRate; }

bool recordingDriverAsked() {
    const char* d = SDL_getenv("SDL_AUDIODRIVER");
    return d && SDL_strcasecmp(d, "disk") == 0;
}

void waitForDevice() {
    const double want = plat::nowMs();
    std::unique_lock<std::mutex> lock(g_mixedMutex);
    if (!g_mixedCv.wait_for(lock, kRecordingStall, [&] { return mixedMs() >= want; })) {
        plat::log("audio: the recording device stopped mixing; the game no longer waits for it");
        g_recording = false;
    }
}

void SDLCALL onChannelEnd(int channel) {
    std::lock_guard<std::mutex> lock(g_endMutex);
    g_endQueue.push_back(channel);
}

void SDLCALL onMusicEnd() {
    std::lock_guard<std::mutex> lock(g_endMutex);
    g_endQueue.push_back(kMusicChannel);
}

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// Checks that the file's bytes hold a sound and answers one pass's length in ms.
std::optional<double> probe(const std::string& file, std::string& why) {
    std::istringstream in(file, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    unsigned char head[12] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const std::streamsize got = in.gcount();
    if (got >= 4 && std::memcmp(head, "RIFF", 4) == 0) {
        if (got < 12 || std::memcmp(head + 8, "WAVE", 4) != 0) {
            why = "RIFF file that is not WAVE";
            return std::nullopt;
        }
        uint32_t byteRate = 0;
        bool haveFmt = false;
        std::streamoff pos = 12;
        while (pos + 8 <= size) {
            unsigned char ch[8];
            in.seekg(pos);
            in.read(reinterpret_cast<char*>(ch), 8);
            if (in.gcount() != 8) break;
            const uint32_t len = le32(ch + 4);
            const std::streamoff body = pos + 8;
            if (std::memcmp(ch, "fmt ", 4) == 0) {
                unsigned char fmt[16];
                in.read(reinterpret_cast<char*>(fmt), 16);
                if (len < 16 || in.gcount() != 16) {
                    why = "short fmt chunk";
                    return std::nullopt;
                }
                const uint16_t channels = le16(fmt + 2);
                const uint32_t rate = le32(fmt + 4);
                byteRate = le32(fmt + 8);
                if (channels == 0 || rate == 0 || byteRate == 0) {
                    why = "fmt chunk with no channels or rate";
                    return std::nullopt;
                }
                haveFmt = true;
            } else if (std::memcmp(ch, "data", 4) == 0) {
                if (!haveFmt) {
                    why = "data before fmt";
                    return std::nullopt;
                }
                // Streamed writers leave the size open; the file's end counts.
                const std::streamoff avail = size - body;
                const std::streamoff bytes = std::min<std::streamoff>(len, avail < 0 ? 0 : avail);
                return static_cast<double>(bytes) * 1000.0 / byteRate;
            }
            pos = body + len + (len & 1);
        }
        why = haveFmt ? "no data chunk" : "no fmt chunk";
        return std::nullopt;
    }
    const bool ogg = got >= 4 && std::memcmp(head, "OggS", 4) == 0;
    const bool flac = got >= 4 && std::memcmp(head, "fLaC", 4) == 0;
    const bool mp3 = (got >= 3 && std::memcmp(head, "ID3", 3) == 0) || (got >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0);
    if (ogg || flac || mp3) return kDefaultDurationMs;
    why = got == 0 ? "empty file" : "not a sound format";
    return std::nullopt;
}

SoundPtr load(const std::string& rel, bool stream) {
    const auto full = plat::assetPath(rel);
    if (!full) {
        plat::log("audio: refused sound path '" + rel + "'");
        return nullptr;
    }
    // Through the storage reader: a FIFO or device in the sound's place is
    // refused at once instead of blocking the game.
    auto file = plat::storage::readFile(*full);
    if (file.status != plat::storage::ReadStatus::Ok) {
        plat::log("audio: cannot load " + rel + ": " +
                  (file.status == plat::storage::ReadStatus::Missing ? std::string("missing") : file.error));
        return nullptr;
    }
    std::string why;
    const auto ms = probe(file.data, why);
    if (!ms) {
        plat::log("audio: cannot load " + rel + ": " + why);
        return nullptr;
    }
    auto s = std::make_shared<Sound>(rel, stream, *ms);
    if (g_mixer) {
        if (stream) {
            s->bytes = std::move(file.data);
            s->music = Mix_LoadMUS_RW(SDL_RWFromConstMem(s->bytes.data(), static_cast<int>(s->bytes.size())), 1);
        } else {
            s->chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.data.data(), static_cast<int>(file.data.size())), 1);
        }
        if (!s->music && !s->chunk) {
            plat::log("audio: cannot load " + rel + ": " + Mix_GetError());
            return nullptr;
        }
    }
    return s;
}

bool validChannel(int c) { return c >= 0 && c < kAllChannels; }

void record(const SoundPtr& s, int channel, int loops) {
    if (g_history.size() >= kHistoryCap) g_history.erase(g_history.begin(), g_history.begin() + kHistoryCap / 2);
    g_history.push_back({s->path, channel, loops});
}

double silentElapsed(const SilentChannel& c, double now) {
    const double end = c.paused ? c.pausedAtMs : now;
    return end - c.startMs - c.pausedTotalMs;
}

int playSilent(const SoundPtr& s, PlayOptions& o) {
    int ch = -1;
    if (s->stream) {
        ch = kMusicChannel;
        if (g_silent[ch].busy) stop(ch);  // one stream at a time
    } else {
        for (int i = 0; i < kEffectChannels; ++i) {
            if (!g_silent[i].busy) {
                ch = i;
                break;
            }
        }
        if (ch < 0) return -1;
    }
    SilentChannel& c = g_silent[ch];
    c = SilentChannel{};
    c.busy = true;
    c.loops = o.loops;
    c.startMs = plat::nowMs();
    c.play = Play{s, std::move(o.onComplete)};
    return ch;
}

int playMixer(const SoundPtr& s, PlayOptions& o) {
    int ch = -1;
    if (s->stream) {
        if (!s->music) return -1;
        // Halting first makes the old stream report its end, which a plain
        // replacement would not, and keeps the play list in step.
        if (Mix_PlayingMusic()) Mix_HaltMusic();
        const int loops = o.loops < 0 ? -1 : o.loops + 1;
        if (Mix_PlayMusic(s->music, loops) != 0) {
            plat::log("audio: cannot play " + s->path + ": " + Mix_GetError());
            return -1;
        }
        ch = kMusicChannel;
        Mix_VolumeMusic(static_cast<int>(std::lround(g_volume * MIX_MAX_VOLUME)));
    } else {
        if (!s->chunk) return -1;
        ch = Mix_PlayChannel(-1, s->chunk, o.loops);
        if (ch < 0 || ch >= kEffectChannels) return -1;  // every channel busy
    }
    g_started[ch].push_back(Play{s, std::move(o.onComplete)});
    return ch;
}

}  // namespace

Sound::~Sound() {
    releaseNative();
    liveSounds().erase(this);
}

double durationMs(const SoundPtr& s) { return s ? s->duration : 0; }

SoundPtr loadSound(const std::string& path) {
    // Keyed by the full path, so a changed asset root never hands out a
    // sound of the old one.
    const auto full = plat::assetPath(path);
    if (full) {
        if (auto it = g_effectCache.find(*full); it != g_effectCache.end()) return it->second;
    }
    SoundPtr s = load(path, false);
    if (s) {
        liveSounds().insert(s.get());
        g_effectCache[*full] = s;
    }
    return s;
}

SoundPtr loadStream(const std::string& path) {
    SoundPtr s = load(path, true);
    if (s) liveSounds().insert(s.get());
    return s;
}

int play(const SoundPtr& s, PlayOptions o) {
    if (!s) return -1;
    const int loops = o.loops;
    const int ch = g_mixer ? playMixer(s, o) : playSilent(s, o);
    if (ch >= 0) record(s, ch, loops);
    return ch;
}

void stop(int channel) {
    if (!validChannel(channel)) return;
    if (g_mixer) {
        // The end notice comes through the finished callbacks.
        if (channel == kMusicChannel) {
            if (Mix_PlayingMusic()) Mix_HaltMusic();
        } else {
            Mix_HaltChannel(channel);
        }
        return;
    }
    SilentChannel& c = g_silent[channel];
    if (!c.busy) return;
    g_stopped.emplace_back(channel, std::move(c.play));
    c = SilentChannel{};
}

void pause(int channel) {
    if (!validChannel(channel)) return;
    if (g_mixer) {
        if (channel == kMusicChannel) {
            Mix_PauseMusic();
        } else {
            Mix_Pause(channel);
        }
        return;
    }
    SilentChannel& c = g_silent[channel];
    if (!c.busy || c.paused) return;
    c.paused = true;
    c.pausedAtMs = plat::nowMs();
}

void resume(int channel) {
    if (!validChannel(channel)) return;
    if (g_mixer) {
        if (channel == kMusicChannel) {
            Mix_ResumeMusic();
        } else {
            Mix_Resume(channel);
        }
        return;
    }
    SilentChannel& c = g_silent[channel];
    if (!c.busy || !c.paused) return;
    c.paused = false;
    c.pausedTotalMs += plat::nowMs() - c.pausedAtMs;
}

bool isPlaying(int channel) {
    if (!validChannel(channel)) return false;
    if (g_mixer) return channel == kMusicChannel ? Mix_PlayingMusic() != 0 : Mix_Playing(channel) != 0;
    return g_silent[channel].busy;
}

bool isPaused(int channel) {
    if (!validChannel(channel)) return false;
    if (g_mixer) return channel == kMusicChannel ? Mix_PausedMusic() != 0 : Mix_Paused(channel) != 0;
    return g_silent[channel].busy && g_silent[channel].paused;
}

void setMasterVolume(double v) {
    if (!(v >= 0)) v = 0;  // NaN too
    g_volume = std::min(1.0, v);
    if (g_mixer) {
        const int vol = static_cast<int>(std::lround(g_volume * MIX_MAX_VOLUME));
        Mix_MasterVolume(vol);
        Mix_VolumeMusic(vol);  // the master volume leaves music alone
    }
}

double masterVolume() { return g_volume; }

const std::vector<PlayRecord>& history() { return g_history; }
void clearHistory() { g_history.clear(); }

bool silent() { return !g_mixer; }

void pump() {
    std::vector<std::pair<int, Play>> done;
    if (g_recording) waitForDevice();
    if (g_mixer) {
        std::vector<int> ends;
        {
            std::lock_guard<std::mutex> lock(g_endMutex);
            ends.swap(g_endQueue);
        }
        for (int ch : ends) {
            if (!validChannel(ch) || g_started[ch].empty()) continue;
            done.emplace_back(ch, std::move(g_started[ch].front()));
            g_started[ch].pop_front();
        }
    } else {
        while (!g_stopped.empty()) {
            done.push_back(std::move(g_stopped.front()));
            g_stopped.pop_front();
        }
        const double now = plat::nowMs();
        std::vector<std::pair<double, int>> ran;  // (end time, channel)
        for (int i = 0; i < kAllChannels; ++i) {
            SilentChannel& c = g_silent[i];
            if (!c.busy || c.paused || c.loops < 0) continue;
            const double total = c.play.sound->duration * (c.loops + 1);
            if (silentElapsed(c, now) >= total) ran.emplace_back(c.startMs + c.pausedTotalMs + total, i);
        }
        std::sort(ran.begin(), ran.end());
        for (const auto& [end, i] : ran) {
            done.emplace_back(i, std::move(g_silent[i].play));
            g_silent[i] = SilentChannel{};
        }
    }
    // Callbacks may start or stop sounds; the bookkeeping above is settled.
    for (auto& [ch, p] : done) {
        if (p.onComplete) p.onComplete(ch);
    }
}

bool open(bool headless) {
    close();
    // Headless runs use the silent mixer unless they record to a file.
    if (headless && !recordingDriverAsked()) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!g_deviceFailLogged) plat::log(std::string("audio: no audio system (") + SDL_GetError() + "), playing silently");
        g_deviceFailLogged = true;
        return true;
    }
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 2048) != 0) {
        if (!g_deviceFailLogged) plat::log(std::string("audio: cannot open the audio device (") + Mix_GetError() + "), playing silently");
        g_deviceFailLogged = true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return true;
    }
    // The device already mixes, but its thread reads what follows only from
    // the post-mix hook, and installing the hook takes the device's lock.
    Uint16 format = 0;
    Mix_QuerySpec(&g_mixRate, &format, &g_mixChannels);
    g_mixFormat = format;
    g_sampleBytes = SDL_AUDIO_ISFLOAT(format) ? 4 : 0;
    g_limitGain = 1;
    g_limitRelease = static_cast<float>(std::pow(10.0, 1.0 / (static_cast<double>(g_mixRate) * g_mixChannels)));
    g_mixedFrames = 0;
    g_recording = headless;
    Mix_SetPostMix(postMix, nullptr);
    Mix_AllocateChannels(kEffectChannels);
    Mix_ChannelFinished(onChannelEnd);
    Mix_HookMusicFinished(onMusicEnd);
    g_mixer = true;
    setMasterVolume(g_volume);
    return true;
}

void close() {
    if (g_mixer) {
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        g_recording = false;
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (Sound* s : liveSounds()) s->releaseNative();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixer = false;
    }
    {
        std::lock_guard<std::mutex> lock(g_endMutex);
        g_endQueue.clear();
    }
    // Owed completions are dropped with the rest: the game that asked for
    // them is shutting down.
    for (auto& q : g_started) q.clear();
    for (auto& c : g_silent) c = SilentChannel{};
    g_stopped.clear();
    g_effectCache.clear();
    g_history.clear();
    g_volume = 1;
}

}  // namespace plat::audio
