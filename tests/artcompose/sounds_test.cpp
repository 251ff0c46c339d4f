// The sounds domain: pairing the mapping table with the game's sound tables,
// the WAV it writes, and a whole run over a small package with a file missing.
#include <gtest/gtest.h>

#include "Compose.h"
#include "SoundsCompose.h"
#include "TempFiles.h"

namespace {

namespace fs = std::filesystem;
using artcompose_test::slurp;
using artcompose_test::spit;
using artcompose_test::TempDir;

// Unit 1 has two voices and unit 2 has one; the tests use this for a list mapped in part, a unit
// left out and a list that is too long.
const char* const kGame = R"({
  "soundArray": {"sndBow": "effects/sndBow.wav", "sndWin": "effects/sndWin.wav", "click": "effects/click.wav"},
  "loopSoundsArray": {"sndFight": "loops/sndFight.wav"},
  "musicNames": {"menu": "music/menu.wav"},
  "unitSounts": {"1": ["voices/unit1_1.wav", "voices/unit1_2.wav"], "2": ["voices/unit2_1.wav"]}
})";

// Reads four bytes, lowest first, by starting at the highest: 22 56 00 00 (hex) becomes 0x5622,
// which is 22050. Without the cast a signed char of 0xFF would spread its sign over the upper
// bits.
uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
}

}  // namespace

TEST(ArtSounds, TheTablePairsEachIdWithTheGamesFileAndListsWhatItLeavesOut) {
    // A source may be a single name or a list of names in order of preference. In unitSounts the
    // list means something else: one entry for each voice.
    DataReader table = DataReader::fromText("data/art/sounds.json", R"({
      "soundArray": {"sndBow": "a/bow.ogg", "sndWin": ["music/victory.ogg", "a/fanfare.wav"]},
      "musicNames": {"menu": ["music/main.ogg"]},
      "unitSounts": {"1": ["a/hit1.ogg"]}
    })");
    DataReader game = DataReader::fromText("data/sounds.json", kGame);
    const art::SoundPlan plan = art::planSounds(table, game);
    // planSounds reports mistakes through the two readers, so they are asked only after it has
    // run.
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_TRUE(game.ok()) << game.error();

    std::map<std::string, art::SoundJob> byWhat;
    for (const auto& j : plan.jobs) byWhat[j.what] = j;
    // Checked before the lookups, because operator[] on a map adds an empty job for an id that
    // isn't there.
    ASSERT_EQ(byWhat.size(), 4u);
    // The target comes from the game's table, while the sources come from the mapping table.
    EXPECT_EQ(byWhat["soundArray.sndBow"].target, "effects/sndBow.wav");
    EXPECT_EQ(byWhat["soundArray.sndWin"].sources, (std::vector<std::string>{"music/victory.ogg", "a/fanfare.wav"}));
    EXPECT_TRUE(byWhat["musicNames.menu"].stream) << "music is copied, never decoded";
    EXPECT_FALSE(byWhat["soundArray.sndBow"].stream);
    EXPECT_EQ(byWhat["unitSounts.1[0]"].target, "voices/unit1_1.wav");
    // Unit 1 has its first voice mapped, so only the second is listed, by index. Unit 2 has no
    // entry at all and is listed as a whole. The order is checked too.
    EXPECT_EQ(plan.unmapped, (std::vector<std::string>{"soundArray.click", "loopSoundsArray.sndFight", "unitSounts.1[1]",
                                                        "unitSounts.2"}));
}

TEST(ArtSounds, AMistakeInTheTableNamesItsField) {
    struct Case {
        const char* table;
        const char* field;
    } cases[] = {
        {R"({"soundArray": {"sndNope": "a.ogg"}})", "soundArray.sndNope"},
        {R"({"soundArray": {"sndBow": "../a.ogg"}})", "soundArray.sndBow"},
        {R"({"soundArray": {"sndBow": ["a.ogg", "/etc/a.ogg"]}})", "soundArray.sndBow[1]"},
        {R"({"soundArray": {"sndBow": 3}})", "soundArray.sndBow"},
        {R"({"soundArray": {"sndBow": []}})", "soundArray.sndBow"},
        {R"({"unitSounts": {"2": ["a.ogg", "b.ogg"]}})", "unitSounts.2"},
        {R"({"unitSounts": {"9": ["a.ogg"]}})", "unitSounts.9"},
    };
    for (const auto& c : cases) {
        // Fresh readers for each row, so that an error from one row can't make the next one pass.
        DataReader table = DataReader::fromText("data/art/sounds.json", c.table);
        DataReader game = DataReader::fromText("data/sounds.json", kGame);
        art::planSounds(table, game);
        EXPECT_FALSE(table.ok()) << c.table;
        // The colon after the field makes the match exact: an error at soundArray.sndBow[1]
        // doesn't pass for one at soundArray.sndBow.
        EXPECT_NE(table.error().find(std::string("data/art/sounds.json: ") + c.field + ":"), std::string::npos)
            << c.table << " -> " << table.error();
    }
}

TEST(ArtSounds, TheWavHeaderDescribesItsSamples) {
    // Six samples in two channels are three frames, with both ends of the 16-bit range among them.
    const std::vector<int16_t> pcm = {0, 1000, -1000, 32767, -32768, 7};
    const std::string w = art::wavBytes(pcm, 2, 22050);
    // 44 bytes of header and 12 of samples make 56.
    ASSERT_EQ(w.size(), 44u + pcm.size() * 2);
    EXPECT_EQ(w.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own eight-byte start: 56 - 8 = 48.
    EXPECT_EQ(le32(w, 4), w.size() - 8);
    EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(w, 24), 22050u);           // rate
    // Rate times channels times two bytes a sample: 88200.
    EXPECT_EQ(le32(w, 28), 22050u * 2 * 2);   // bytes a second
    EXPECT_EQ(static_cast<uint8_t>(w[22]), 2);  // channels
    EXPECT_EQ(w.substr(36, 4), "data");
    EXPECT_EQ(le32(w, 40), pcm.size() * 2);
    // 32767 is the fourth sample, so it starts 3 x 2 = 6 bytes into the data. It is 0x7FFF, stored
    // low byte first.
    EXPECT_EQ(static_cast<uint8_t>(w[44 + 6]), 0xFF);  // 32767, little-endian
    EXPECT_EQ(static_cast<uint8_t>(w[44 + 7]), 0x7F);
}

TEST(ArtSounds, AFileThatIsNoOggIsRefusedNotDecoded) {
    TempDir dir;
    // The name says Ogg but the content doesn't, so the refusal has to come from reading the
    // bytes.
    spit(dir.path / "fake.ogg", "RIFF not really a sound");
    std::vector<float> pcm;
    int channels = 0, rate = 0;
    std::string err;
    EXPECT_FALSE(art::decodeOgg(dir.path / "fake.ogg", pcm, channels, rate, err));
    EXPECT_FALSE(err.empty());
    // err still holds the text of the first refusal, so only the return value is checked here.
    EXPECT_FALSE(art::decodeOgg(dir.path / "missing.ogg", pcm, channels, rate, err));
}

TEST(ArtSounds, APackageOggBecomesTheWavTheTableNames) {
    const fs::path ogg = "/usr/share/games/wesnoth/1.16/data/core/sounds/bow.ogg";
    // The skip must come before the decoding, or a machine without the package would fail instead.
    if (!fs::exists(ogg)) GTEST_SKIP() << "the art package is not installed";
    std::vector<float> pcm;
    int channels = 0, rate = 0;
    std::string err;
    ASSERT_TRUE(art::decodeOgg(ogg, pcm, channels, rate, err)) << err;
    EXPECT_GE(channels, 1);
    EXPECT_GE(rate, 8000);
    // A twentieth of the rate is 50 ms of one channel, for example 2205 samples at 44100 a second.
    EXPECT_GT(pcm.size(), static_cast<size_t>(rate / 20)) << "a bow shot lasts more than 50 ms";
}

// The whole domain: a sound that is there replaces the placeholder, a music
// track is copied byte for byte, a sound whose file is missing keeps its
// placeholder, and nothing is written outside sounds/.
TEST(ArtSounds, ARunReplacesWhatThePackageHasAndKeepsTheRest) {
    TempDir dir;
    const fs::path src = dir.path / "pkg", tables = dir.path / "tables", data = dir.path / "data", out = dir.path / "out";
    // A small but valid WAV of 52 bytes. The run must deliver it with the very same bytes.
    const std::string effect = art::wavBytes({1, 2, 3, 4}, 1, 8000);
    spit(src / "a/fanfare.wav", effect);
    // This can't be decoded as sound, so the run only succeeds if music is copied as it is.
    spit(src / "music/main.ogg", "OggS pretend stream");
    // music/victory.ogg is not in the package, so sndWin must move on to its second file. sndBow
    // has no second file to turn to.
    spit(tables / "sounds.json", R"({
      "soundArray": {"sndWin": ["music/victory.ogg", "a/fanfare.wav"], "sndBow": "a/missing.ogg"},
      "musicNames": {"menu": "music/main.ogg"}
    })");
    spit(data / "sounds.json", kGame);
    for (const char* f : {"effects/sndWin.wav", "effects/sndBow.wav", "music/menu.wav"}) spit(out / "sounds" / f, "placeholder");

    art::Context ctx({src, tables, data, out, 2, true});
    EXPECT_EQ(art::composeSounds(ctx), 0);
    EXPECT_EQ(ctx.failures(), 0);
    // The two are sndWin and the menu music; the kept sndBow is neither composed nor a failure.
    EXPECT_EQ(ctx.composedCount(), 2);
    EXPECT_EQ(slurp(out / "sounds/effects/sndWin.wav"), effect) << "the first file present wins";
    // The target keeps the name the game asks for, so Ogg bytes end up under a .wav name.
    EXPECT_EQ(slurp(out / "sounds/music/menu.wav"), "OggS pretend stream");
    EXPECT_EQ(slurp(out / "sounds/effects/sndBow.wav"), "placeholder");
    // A kept placeholder isn't silent: the context records a reason that names the id.
    const auto kept = ctx.keptReasons();
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const std::string& k) {
        return k.find("soundArray.sndBow") != std::string::npos;
    }));
    for (const auto& e : fs::recursive_directory_iterator(out))
        EXPECT_EQ(e.path().string().find(".composing"), std::string::npos) << "no temporary left: " << e.path();
}
