/*
 * Exercises the silent mixer directly and then the sound service that plays through it, with no
 * sound device involved. A test starts sounds, moves time on with plat::runFrames or, for delayed
 * sounds, with GameTimersManager::doStep, and then reads the mixer's history to see what was
 * started and in which order. Ends are reported on a frame, so a check on a finished or stopped
 * channel has to come after at least one runFrames. The history and the service's tables and
 * switches are shared state, which is why the fixtures clear the first and initialise the second
 * before a test body runs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/GameTimersManager.h"
#include "core/SoundManager.h"
#include "headless_fixture.h"
#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace fs = std::filesystem;
namespace au = plat::audio;

namespace {

// Reduces the mixer's history to its paths, in starting order. The paths carry the "sounds/"
// prefix, while the service's tables and guardHolds use names below that folder. A play that was
// refused leaves no entry, so the size of this list is a count of real starts.
std::vector<std::string> played() {
    std::vector<std::string> v;
    for (const auto& r : au::history()) v.push_back(r.path);
    return v;
}

// Rounds the time up to whole frames and adds one, so that a sound started now has surely ended
// and reported it. With a frame of about 33.3 ms, 50 ms gives ceil(1.5) + 1 = 3 frames.
long long framesFor(double ms) { return static_cast<long long>(std::ceil(ms / plat::kFrameMs)) + 1; }

// Runs on the shipped assets, because the tests below name real files and real table entries.
class HeadlessAudio : public tv_test::HeadlessTest {
protected:
    HeadlessAudio() : HeadlessTest(tv_test::AssetRoot::Shipped) {}
    void SetUp() override {
        // A fatal failure inside the base SetUp returns from that function alone. The wrapper
        // turns it into a return from here too, so nothing goes on with a half-built runtime.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        // Tests compare the whole history or index into it from 0, so it has to be empty when the
        // body starts.
        au::clearHistory();
    }
};

// ---- the silent mixer -------------------------------------------------

class SilentMixerTest : public HeadlessAudio {};

// Works out the expected length from the file's bytes, independently of the mixer, and then
// compares it both with durationMs and with the moment the completion arrives.
TEST_F(SilentMixerTest, WavLastsAsItsHeaderSaysAndCompletesInPump) {
    auto s = au::loadSound("sounds/effects/sndBow.wav");
    ASSERT_TRUE(s);
    const fs::path file = fs::path(TV_ASSET_DIR) / "sounds/effects/sndBow.wav";
    const auto bytes = fs::file_size(file);
    // The rate from the file's own canonical header: the placeholder and the
    // composed sound differ in it.
    std::ifstream in(file, std::ios::binary);
    // Zeroed first, so a failed or short read leaves a rate of 0, which the assertion below
    // catches before it is used as a divisor.
    unsigned char head[44] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Bytes 28 to 31 of a canonical WAV header hold the byte rate, lowest byte first: 44 AC 00 00
    // in hex gives 68 + 172 * 256 = 44100. The top byte is made unsigned before the shift, since a
    // value of 128 or more shifted by 24 does not fit a signed int.
    const double byteRate = head[28] | (head[29] << 8) | (head[30] << 16) | (static_cast<unsigned>(head[31]) << 24);
    ASSERT_GT(byteRate, 0);
    // Whatever follows the 44-byte header counts as sample data. For instance, 22050 bytes at
    // 44100 bytes a second last 500 ms.
    const double expect = static_cast<double>(bytes - 44) / byteRate * 1000;
    EXPECT_NEAR(au::durationMs(s), expect, 1e-6);

    struct Case {
        int loops;
        double passes;
    };
    // loops counts the repeats after the first pass, so 0 plays once and 2 plays three times.
    for (const Case c : {Case{0, 1}, Case{2, 3}}) {
        const double start = plat::nowMs();
        double endedAt = -1;
        // Neither a channel nor the -1 of a refused play, so a callback that did not run cannot
        // pass for a result.
        int endedChannel = -2;
        au::PlayOptions o;
        o.loops = c.loops;
        // Captures this iteration's locals by reference, so the end must arrive before the
        // iteration is over. The runFrames below goes past the due time for that reason.
        o.onComplete = [&](int ch) {
            endedAt = plat::nowMs();
            endedChannel = ch;
        };
        const int ch = au::play(s, o);
        ASSERT_GE(ch, 0);
        EXPECT_TRUE(au::isPlaying(ch));
        plat::runFrames(framesFor(expect * c.passes) + 1);
        EXPECT_EQ(endedChannel, ch);
        EXPECT_GE(endedAt, start + expect * c.passes - 1e-6) << c.loops;
        // The end is noticed on the first frame at or after the due time, so it may come late by
        // less than one frame. Together with the check above, this pins it to a one-frame window.
        EXPECT_LT(endedAt, start + expect * c.passes + plat::kFrameMs + 1e-6) << c.loops;
        EXPECT_FALSE(au::isPlaying(ch));
    }
    // One entry for each play call, not for each pass: the second call went round three times and
    // still counts once.
    ASSERT_EQ(au::history().size(), 2u);
    EXPECT_EQ(au::history()[1].path, "sounds/effects/sndBow.wav");
    EXPECT_EQ(au::history()[1].loops, 2);
}

TEST_F(SilentMixerTest, LoopsRunUntilStoppedAndPauseHoldsTheClock) {
    auto s = au::loadSound("sounds/effects/sndBow.wav");
    ASSERT_TRUE(s);
    const double d = au::durationMs(s);
    int loopEnds = 0, onceEnds = 0;
    au::PlayOptions forever;
    // A loop count of -1 repeats until the channel is stopped.
    forever.loops = -1;
    forever.onComplete = [&](int) { ++loopEnds; };
    const int loop = au::play(s, forever);
    au::PlayOptions once;
    once.onComplete = [&](int) { ++onceEnds; };
    const int one = au::play(s, once);
    ASSERT_GE(loop, 0);
    ASSERT_GE(one, 0);
    EXPECT_NE(loop, one);

    au::pause(one);
    EXPECT_TRUE(au::isPaused(one));
    EXPECT_TRUE(au::isPlaying(one)) << "paused still holds its channel";
    // Four times the sound's length: if the paused channel's clock still ran, its completion would
    // have come by now.
    plat::runFrames(framesFor(d * 4));
    EXPECT_EQ(onceEnds, 0);
    au::resume(one);
    // The pause came before any frame had passed, so the whole length is still to be played after
    // resume.
    plat::runFrames(framesFor(d));
    EXPECT_EQ(onceEnds, 1);

    EXPECT_EQ(loopEnds, 0);
    EXPECT_TRUE(au::isPlaying(loop));
    // Stopping also ends in onComplete, but the callback waits for the next frame and does not run
    // inside stop.
    au::stop(loop);
    EXPECT_EQ(loopEnds, 0) << "completions arrive in pump, on a frame";
    plat::runFrames(1);
    EXPECT_EQ(loopEnds, 1);
    EXPECT_FALSE(au::isPlaying(loop));
}

TEST_F(SilentMixerTest, ChannelsRunOutAndOneStreamAtATime) {
    auto s = au::loadSound("sounds/effects/sndBow.wav");
    ASSERT_TRUE(s);
    au::PlayOptions forever;
    forever.loops = -1;
    // Channels are handed out from 0 upwards. Endless loops keep them all taken, which the next
    // check relies on.
    for (int i = 0; i < au::kEffectChannels; ++i) ASSERT_EQ(au::play(s, forever), i);
    // With no effect channel free the play is refused; none of the running sounds is cut off to
    // make room.
    EXPECT_EQ(au::play(s), -1);

    auto a = au::loadStream("sounds/music/menu.wav");
    auto b = au::loadStream("sounds/music/game.wav");
    ASSERT_TRUE(a && b);
    bool aEnded = false;
    au::PlayOptions o;
    o.loops = -1;
    o.onComplete = [&](int) { aEnded = true; };
    EXPECT_EQ(au::play(a, o), au::kMusicChannel) << "music has its own channel";
    // A second stream takes over the music channel instead of being refused, unlike an effect when
    // the channels are full.
    EXPECT_EQ(au::play(b, {-1, nullptr}), au::kMusicChannel);
    // The end of the first stream is delivered on a frame, when the channel already plays the
    // second one. A completion on this channel therefore does not mean that it is silent.
    plat::runFrames(1);
    EXPECT_TRUE(aEnded) << "the replaced stream reports its end";
    EXPECT_TRUE(au::isPlaying(au::kMusicChannel));
    // The volume is held within 0 to 1: 2 becomes 1 and -1 becomes 0.
    au::setMasterVolume(2);
    EXPECT_EQ(au::masterVolume(), 1);
    au::setMasterVolume(-1);
    EXPECT_EQ(au::masterVolume(), 0);
}

TEST_F(SilentMixerTest, BrokenMissingAndOutsideFilesAnswerNull) {
    // The process id keeps test processes running side by side from writing into each other's
    // folder.
    const fs::path root = fs::temp_directory_path() / ("tv_audio_" + std::to_string(::getpid()));
    fs::create_directories(root / "sounds");
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(root / "sounds" / name, std::ios::binary) << bytes;
    };
    write("text.wav", "this is not a sound");
    // The length is given because the text contains zero bytes, at which a plain string literal
    // would be cut. This is a RIFF container whose form type is AVI, so checking the first four
    // bytes alone would let it through.
    write("avi.wav", std::string("RIFF\x10\0\0\0AVI LIST", 16));
    // A well-formed 36-byte start, 12 bytes of RIFF header and 24 of format chunk, that stops
    // before any data chunk.
    write("nodata.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0", 36));
    write("empty.wav", "");
    write("tune.ogg", std::string("OggS\0\x02", 6));
    plat::setAssetRoot(root.string());

    // The entry with ".." leads to tune.ogg, which exists and loads by its plain name below. It is
    // therefore the form of the path that gets it refused, not a missing file.
    for (const char* bad : {"sounds/text.wav", "sounds/avi.wav", "sounds/nodata.wav", "sounds/empty.wav",
                            "sounds/missing.wav", "sounds/../sounds/tune.ogg", "/etc/passwd"}) {
        EXPECT_FALSE(au::loadSound(bad)) << bad;
        EXPECT_FALSE(au::loadStream(bad)) << bad;
    }
    auto ogg = au::loadSound("sounds/tune.ogg");
    ASSERT_TRUE(ogg);
    // Six bytes hold no audio to measure, so this length is a fixed answer and not one read from
    // the file.
    EXPECT_EQ(au::durationMs(ogg), 1000);
    // A null sound is refused like a full mixer, with -1, and leaves no history entry.
    EXPECT_EQ(au::play(nullptr), -1);
    EXPECT_TRUE(au::history().empty());
    fs::remove_all(root);
}

// ---- the sound service ------------------------------------------------

class SoundTest : public HeadlessAudio {
protected:
    void SetUp() override {
        HeadlessAudio::SetUp();
        // Comes after the base SetUp because the service needs the runtime and its asset root in
        // place.
        SoundManager::init();
    }
    // Tables with the shipped files, plus the given voice lists.
    void useVoices(std::map<int, std::vector<std::string>> voices) {
        // Starts from a copy of the current tables, since setTables is given a whole set. A listed
        // type has its voices replaced, not extended; other types, effects, music and loops stay
        // as shipped.
        SoundManager::SoundTables t = SoundManager::tables();
        for (auto& [type, list] : voices) t.unitSounts[type] = list;
        SoundManager::setTables(t);
    }
    // Loads the sound just to measure it. Loading writes nothing to the history, so this may be
    // called between a play and a check of played().
    double lengthOf(const std::string& file) { return au::durationMs(au::loadSound("sounds/" + file)); }
};

TEST_F(SoundTest, ShippedTablesAreValid) {
    std::string err;
    EXPECT_TRUE(SoundManager::validateData(err)) << err;
    const auto& t = SoundManager::tables();
    // Checks in both directions: the ids the code asks for must be in the tables, and the files
    // the tables name must load.
    for (const auto& id : SoundManager::requiredSoundIds()) EXPECT_TRUE(t.soundArray.count(id)) << id;
    for (int type : SoundManager::voicedUnitTypes()) EXPECT_TRUE(t.unitSounts.count(type)) << type;
    // Every file the tables name was generated and loads.
    for (const auto& [id, file] : t.soundArray) EXPECT_TRUE(au::loadSound("sounds/" + file)) << file;
    for (const auto& [type, files] : t.unitSounts)
        for (const auto& f : files) EXPECT_TRUE(au::loadSound("sounds/" + f)) << f;
    // Music is loaded as a stream, the way it is played, while effects, voices and loops are
    // loaded as sounds.
    for (const auto& [id, file] : t.musicNames) EXPECT_TRUE(au::loadStream("sounds/" + file)) << file;
    for (const auto& [id, file] : t.loopSoundsArray) EXPECT_TRUE(au::loadSound("sounds/" + file)) << file;
}

TEST_F(SoundTest, BadTablesNameFileFieldAndFault) {
    const auto full = plat::assetPath("data/sounds.json");
    ASSERT_TRUE(full);
    std::ifstream in(*full);
    const nlohmann::json good = nlohmann::json::parse(in);
    struct Case {
        std::string what;
        // Left null for the one case whose text is not JSON at all and so has nothing to edit.
        std::function<void(nlohmann::json&)> spoil;
        std::string expect;  // a piece of the message
    };
    // A case spoils one thing in valid data, so the message can be traced to it. Order of checking
    // matters too: type 200 comes with an empty list, yet the message expected is about the type.
    const std::vector<Case> cases = {
        {"not json", nullptr, "not JSON"},
        {"unknown key", [](nlohmann::json& j) { j["soundArrey"] = nlohmann::json::object(); }, "soundArrey: unknown key"},
        {"section missing", [](nlohmann::json& j) { j.erase("musicNames"); }, "musicNames: missing"},
        {"file not text", [](nlohmann::json& j) { j["soundArray"]["sndBow"] = 3; }, "soundArray.sndBow: expected a file name"},
        {"leaves folder", [](nlohmann::json& j) { j["soundArray"]["sndBow"] = "../../etc/x.wav"; }, "soundArray.sndBow: file name '../../etc/x.wav'"},
        {"absolute", [](nlohmann::json& j) { j["loopSoundsArray"]["sndFight"] = "/tmp/x.wav"; }, "loopSoundsArray.sndFight: file name '/tmp/x.wav' is absolute"},
        {"no extension", [](nlohmann::json& j) { j["soundArray"]["sndBow"] = "effects/sndBow"; }, "does not end in .wav"},
        {"effect id missing", [](nlohmann::json& j) { j["soundArray"].erase("sndKrystal2"); }, "soundArray: no entry for sound id 'sndKrystal2'"},
        {"loop id missing", [](nlohmann::json& j) { j["loopSoundsArray"].erase("MinigunLoop"); }, "no entry for loop id 'MinigunLoop'"},
        {"music id missing", [](nlohmann::json& j) { j["musicNames"].erase(SoundManager::BOSS_MUSIC); }, "no entry for music id 'boss'"},
        {"bad unit type", [](nlohmann::json& j) { j["unitSounts"]["archer"] = {"voices/a.wav"}; }, "unitSounts.archer: not a unit type"},
        {"type out of range", [](nlohmann::json& j) { j["unitSounts"]["200"] = nlohmann::json::array(); }, "unitSounts.200: not a unit type"},
        {"empty voice list", [](nlohmann::json& j) { j["unitSounts"]["5"] = nlohmann::json::array(); }, "unitSounts.5: expected a non-empty list"},
        {"voice not text", [](nlohmann::json& j) { j["unitSounts"]["5"][1] = nullptr; }, "unitSounts.5[1]: expected a file name"},
        {"voiced type missing", [](nlohmann::json& j) { j["unitSounts"].erase("67"); }, "no voices for unit type 67"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one case's damage does not leak into the next.
        nlohmann::json j = good;
        std::string text = "{ not json";
        if (c.spoil) {
            c.spoil(j);
            text = j.dump();
        }
        SoundManager::SoundTables out;
        std::string err;
        EXPECT_FALSE(SoundManager::parseTables(text, "data/sounds.json", out, err)) << c.what;
        // rfind with position 0 looks at the very start only, so this says that the message begins
        // with the name handed to parseTables.
        EXPECT_EQ(err.rfind("data/sounds.json: ", 0), 0u) << c.what << ": " << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}

TEST_F(SoundTest, RestartGuardDropsRepeatsForAFewTensOfMs) {
    SoundManager::playSound("sndBow");
    SoundManager::playSound("sndBow");
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/effects/sndBow.wav"}));
    // The guard is by file: the same file asked for by name is refused too.
    EXPECT_FALSE(SoundManager::playSoundOld("effects/sndBow.wav").has_value());
    plat::runFrames(1);  // 33 ms
    SoundManager::playSound("sndBow");
    EXPECT_EQ(played().size(), 1u);
    // Asked by the file name below "sounds/", not by the sound id. The play dropped just above has
    // not changed the answer.
    EXPECT_TRUE(SoundManager::guardHolds("effects/sndBow.wav"));
    plat::runFrames(1);  // 67 ms: three ageing ticks have passed
    EXPECT_FALSE(SoundManager::guardHolds("effects/sndBow.wav"));
    SoundManager::playSound("sndBow");
    EXPECT_EQ(played().size(), 2u);
}

TEST_F(SoundTest, MissingIdsAndFilesAreSilent) {
    auto t = SoundManager::tables();
    // Two kinds of failure are covered: an id that is in no table, and these ids, which are found
    // but whose files do not exist.
    t.soundArray["ghost"] = "effects/ghost.wav";
    t.musicNames["ghostMusic"] = "music/ghost.wav";
    SoundManager::setTables(t);
    SoundManager::playSound("noSuchSound");
    SoundManager::playSound("ghost");
    EXPECT_FALSE(SoundManager::guardHolds("effects/ghost.wav")) << "a file that does not load leaves the guard";
    SoundManager::playLoopSound("noSuchLoop");
    // No voice list exists for this type, and the voice slot must stay free, or later voices would
    // be blocked by one that never sounded.
    SoundManager::playVoice(999);
    EXPECT_FALSE(SoundManager::voiceBusy());
    EXPECT_TRUE(played().empty());

    // A music id without a file still stops the music before it.
    SoundManager::playMusic(SoundManager::MENU_MUSIC);
    ASSERT_TRUE(au::isPlaying(au::kMusicChannel));
    SoundManager::playMusic("ghostMusic");
    plat::runFrames(1);
    EXPECT_FALSE(au::isPlaying(au::kMusicChannel));
    // -1 stands for no music playing.
    EXPECT_EQ(SoundManager::musicChannel(), -1);
}

TEST_F(SoundTest, OneVoiceAtATimeInRotation) {
    // A list of one entry, to try the rotation where the next voice is also the first.
    useVoices({{5, {"voices/unit5_1.wav"}}});
    const double d = lengthOf("voices/unit1_1.wav");
    const double d2 = lengthOf("voices/unit1_2.wav");
    SoundManager::playVoice(1);
    EXPECT_TRUE(SoundManager::voiceBusy());
    SoundManager::playVoice(1);  // ignored while the first speaks
    SoundManager::playVoice(2);
    // The two refused calls are neither queued nor counted in the rotation: the next accepted call
    // for type 1 plays unit1_2.
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/voices/unit1_1.wav"}));
    plat::runFrames(framesFor(d));
    EXPECT_FALSE(SoundManager::voiceBusy());
    SoundManager::playVoice(1);
    plat::runFrames(framesFor(d2));
    SoundManager::playVoice(1);  // past the end: back to the first
    plat::runFrames(framesFor(d));
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/voices/unit1_1.wav", "sounds/voices/unit1_2.wav",
                                                  "sounds/voices/unit1_1.wav"}));

    au::clearHistory();
    const double d5 = lengthOf("voices/unit5_1.wav");
    for (int i = 0; i < 3; ++i) {
        SoundManager::playVoice(5);
        plat::runFrames(framesFor(d5));
    }
    EXPECT_EQ(played(), std::vector<std::string>(3, "sounds/voices/unit5_1.wav"));
}

TEST_F(SoundTest, VoiceSlotAndTheSoundSwitch) {
    // Asked for while sound is off: nothing plays and the slot stays free,
    // so the first voice after switching on plays.
    SoundManager::soundOff();
    SoundManager::playVoice(1);
    EXPECT_FALSE(SoundManager::voiceBusy());
    EXPECT_TRUE(played().empty());
    SoundManager::soundOn();
    SoundManager::playVoice(1);
    EXPECT_TRUE(SoundManager::voiceBusy());
    EXPECT_EQ(played().size(), 1u);

    // Switching on frees the slot at once. The voice that was sounding
    // then ends first; its end must not free the slot of the long voice
    // that took it.
    SoundManager::reset();
    // Puts the service back to its starting state. The history belongs to the mixer and is cleared
    // separately.
    SoundManager::init();
    au::clearHistory();
    // Type 1 gets a short file and type 2 a long one, so the older voice ends while the newer one
    // still sounds.
    useVoices({{1, {"effects/click.wav"}}, {2, {"music/menu.wav"}}});
    SoundManager::playVoice(1);
    SoundManager::soundOff();
    SoundManager::soundOn();
    EXPECT_FALSE(SoundManager::voiceBusy());
    SoundManager::playVoice(2);
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/effects/click.wav", "sounds/music/menu.wav"}));
    // Long enough for the click's completion to be delivered, while the longer file goes on.
    plat::runFrames(framesFor(lengthOf("effects/click.wav")) + 2);
    EXPECT_TRUE(SoundManager::voiceBusy());
    // A probe: had the click's end freed the slot, this call would add a third entry.
    SoundManager::playVoice(1);
    EXPECT_EQ(played().size(), 2u);
    plat::runFrames(framesFor(lengthOf("music/menu.wav")));
    EXPECT_FALSE(SoundManager::voiceBusy());
}

TEST_F(SoundTest, SoundSwitchSilencesEverythingButLoopsStillStart) {
    SoundManager::playMusic(SoundManager::MENU_MUSIC);
    SoundManager::playLoopSound("sndFight");
    SoundManager::soundOff();
    EXPECT_FALSE(SoundManager::isSoundOn());
    // Sound off works through the master volume. Channels already running go on silently, which is
    // why the music still counts as playing below.
    EXPECT_EQ(au::masterVolume(), 0);
    SoundManager::playSound("sndWin");
    EXPECT_FALSE(SoundManager::playSoundOld("effects/sndLose.wav").has_value());
    SoundManager::playLoopSound("MinigunLoop");  // loops ignore the switch; the volume keeps them quiet
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/music/menu.wav", "sounds/loops/sndFight.wav",
                                                  "sounds/loops/MinigunLoop.wav"}));
    EXPECT_TRUE(au::isPlaying(au::kMusicChannel));
    SoundManager::soundOn();
    EXPECT_EQ(au::masterVolume(), 1);
    // No frame has passed since the refused request for the same sound, so a request dropped by
    // the switch leaves no restart guard behind.
    SoundManager::playSound("sndWin");
    EXPECT_EQ(played().back(), "sounds/effects/sndWin.wav");
}

TEST_F(SoundTest, MusicSwitchedOffInTheMenuThenTheBattleAsksForItsMusic) {
    SoundManager::playMusic(SoundManager::MENU_MUSIC);
    ASSERT_EQ(au::history().size(), 1u);
    EXPECT_EQ(au::history()[0].path, "sounds/music/menu.wav");
    EXPECT_EQ(au::history()[0].loops, -1);
    SoundManager::musicOff();
    EXPECT_TRUE(au::isPaused(au::kMusicChannel));
    // While music is off, a request just records which music is current. musicOn later sees that
    // this is not the paused piece and starts it instead of resuming.
    SoundManager::playMusic(SoundManager::GAME_MUSIC);
    EXPECT_EQ(au::history().size(), 1u) << "nothing starts while music is off";
    EXPECT_EQ(SoundManager::currentMusic(), SoundManager::GAME_MUSIC);
    SoundManager::musicOn();
    ASSERT_EQ(au::history().size(), 2u);
    EXPECT_EQ(au::history()[1].path, "sounds/music/game.wav") << "from its beginning";
    EXPECT_FALSE(au::isPaused(au::kMusicChannel));

    // Off and on again with the same music resumes it.
    SoundManager::musicOff();
    SoundManager::musicOn();
    // Still two entries: resuming the paused channel is not a new play.
    EXPECT_EQ(au::history().size(), 2u);
    EXPECT_FALSE(au::isPaused(au::kMusicChannel));
    EXPECT_TRUE(au::isPlaying(au::kMusicChannel));

    // Music stopped while switched off can't be resumed: switching on
    // starts the current music afresh.
    SoundManager::musicOff();
    SoundManager::stopMusic();
    // The stop takes effect on a frame, and the channel must be free before musicOn decides
    // between resuming and starting.
    plat::runFrames(1);
    EXPECT_FALSE(au::isPlaying(au::kMusicChannel));
    SoundManager::musicOn();
    EXPECT_TRUE(au::isPlaying(au::kMusicChannel));
    EXPECT_FALSE(au::isPaused(au::kMusicChannel));
    // The third entry shows a fresh start rather than a resume.
    EXPECT_EQ(au::history().size(), 3u);
}

TEST_F(SoundTest, LoopsNeverDoubleAndFollowPauseAndStop) {
    SoundManager::playLoopSound("sndFight");
    // Dropped because this id is already looping, so one stopLoopSound is enough to silence it.
    SoundManager::playLoopSound("sndFight");
    SoundManager::playLoopSound("MinigunLoop");
    ASSERT_EQ(SoundManager::loopChannels().size(), 2u);
    EXPECT_EQ(played().size(), 2u);
    // Entries are in starting order with the channel as the first member, so index 0 is sndFight.
    const int fight = SoundManager::loopChannels()[0].first;
    const int gun = SoundManager::loopChannels()[1].first;

    SoundManager::pauseLoopSounds();
    EXPECT_TRUE(au::isPaused(fight));
    EXPECT_TRUE(au::isPaused(gun));
    SoundManager::resumeLoopSounds();
    EXPECT_FALSE(au::isPaused(fight));
    plat::runFrames(150);  // five seconds: loops never run out
    EXPECT_TRUE(au::isPlaying(fight));

    SoundManager::stopLoopSound("sndFight");
    plat::runFrames(1);
    EXPECT_FALSE(au::isPlaying(fight));
    EXPECT_TRUE(au::isPlaying(gun));
    SoundManager::playLoopSound("sndFight");  // may loop again once stopped
    EXPECT_EQ(played().size(), 3u);
    SoundManager::stopLoopSounds();
    plat::runFrames(1);
    EXPECT_TRUE(SoundManager::loopChannels().empty());
    // Looks at the mixer itself, since an empty list in the service would not prove that the
    // channels were released.
    for (int ch = 0; ch < au::kEffectChannels; ++ch) EXPECT_FALSE(au::isPlaying(ch)) << ch;
}

TEST_F(SoundTest, DelayedSoundsWaitForGameStepsAndDieWithTheBattle) {
    // A delay of 2 lets two steps go by and plays on the third. A delay of 0 would play on the
    // next step.
    SoundManager::tPlaySound("sndWin", 2);
    GameTimersManager::doStep();
    GameTimersManager::doStep();
    EXPECT_TRUE(played().empty());
    GameTimersManager::doStep();
    EXPECT_EQ(played(), (std::vector<std::string>{"sounds/effects/sndWin.wav"}));

    SoundManager::tPlaySound("sndLose", 0);
    // The sound below was due on the very next step; clearing the timers first drops it for good.
    GameTimersManager::clearIt();
    GameTimersManager::doStep();
    EXPECT_EQ(played().size(), 1u);
}

}  // namespace
