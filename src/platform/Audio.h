// Sound: effects, one streamed music track, looped channels, volume.
// Window build: SDL_mixer. Headless: a silent mixer that keeps the same
// bookkeeping on the game clock, so tests can hear what played.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::audio {

class Sound;  // a loaded effect or stream
using SoundPtr = std::shared_ptr<Sound>;

// Effects play on channels 0..kEffectChannels-1; the one music stream has
// a channel number of its own after them. A big survival fight starts a
// few dozen effects within a second; twice that leaves no sound unplayed.
constexpr int kEffectChannels = 64;
constexpr int kMusicChannel = kEffectChannels;

// How long one pass of the sound lasts, in ms (the silent mixer reads WAV
// headers for it and takes 1000 for other formats).
double durationMs(const SoundPtr& s);

// Relative to the asset root. A missing or broken file is logged and
// answers null.
SoundPtr loadSound(const std::string& path);
SoundPtr loadStream(const std::string& path);

struct PlayOptions {
    int loops = 0;                          // 0 once, -1 for ever
    // Called from pump() on the game thread once the play has ended, run
    // out or stopped.
    std::function<void(int channel)> onComplete;
};
// Answers the channel, or -1 when nothing could start.
int play(const SoundPtr& s, PlayOptions o = {});
void stop(int channel);
void pause(int channel);
void resume(int channel);
bool isPlaying(int channel);  // paused counts as playing
bool isPaused(int channel);
void setMasterVolume(double v);  // 0..1
double masterVolume();

// Headless bookkeeping for tests: every successful play, in order.
struct PlayRecord {
    std::string path;
    int channel;
    int loops;
};
const std::vector<PlayRecord>& history();
void clearHistory();

// Internal: called by the runtime once per frame to deliver completions.
void pump();
// Headless, or a window build whose audio device can't open, runs the
// silent mixer (logged once). Sound is then still usable, so it answers
// true either way; silent() tells which mixer runs.
bool open(bool headless);
void close();
bool silent();

}  // namespace plat::audio
