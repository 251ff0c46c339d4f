// Every sound the build placed under assets/sounds that the game loads
// whole (effects, voices, loops), placeholder or composed, decoded and
// measured: none peaks above -1 dBFS. The music tracks are streamed as the
// package made them (some overshoot full scale when decoded); the mix
// limiter holds them under the same ceiling.
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundsCompose.h"
#include "TempFiles.h"

namespace {

namespace fs = std::filesystem;

TEST(ArtSoundLevels, EverySoundOfTheBuildPeaksAtMostOneDecibelUnderFullScale) {
    const fs::path root = fs::path(TV_ARTCOMPOSE_ASSETS) / "sounds";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    int measured = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = artcompose_test::slurp(e.path());
        std::vector<float> pcm;
        int channels = 0, rate = 0;
        std::string err;
        if (bytes.compare(0, 4, "OggS") == 0) continue;  // a streamed track
        const bool ok = art::decodeWav(bytes, pcm, channels, rate, err);
        ASSERT_TRUE(ok) << e.path() << ": " << err;
        EXPECT_LE(art::peakOf(pcm), art::kPeakCeiling) << e.path();
        ++measured;
    }
    EXPECT_GT(measured, 100) << "the sound tables name far more files";
}

TEST(ArtSoundLevels, ALoudSoundIsTurnedDownAsAWholeAndASoftOneIsLeftAlone) {
    const std::vector<float> loud = {0.5f, -1.3f, 1.0f, 0.0f};
    const auto l = art::levelled(loud);
    EXPECT_EQ(l[1], -art::kPeakCeiling16);
    EXPECT_NEAR(l[0] / static_cast<double>(l[1]), 0.5 / -1.3, 1e-3) << "the shape is kept";
    const std::vector<float> soft = {0.25f, -0.5f};
    const auto s = art::levelled(soft);
    EXPECT_EQ(s[0], 8192);
    EXPECT_EQ(s[1], -16384);
}

TEST(ArtSoundLevels, WavSamplesOfEachWidthReadToTheSameLevel) {
    // One sample at half scale, negative, in each layout the package uses.
    struct Case {
        int bits;
        std::string sample;
    };
    const Case cases[] = {{8, std::string("\x40", 1)}, {16, std::string("\x00\xC0", 2)}, {24, std::string("\x00\x00\xC0", 3)}};
    for (const auto& c : cases) {
        std::string w = art::wavBytes({0}, 1, 8000);
        w[34] = static_cast<char>(c.bits);
        w.resize(40);
        const uint32_t n = static_cast<uint32_t>(c.sample.size());
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        w += c.sample;
        std::vector<float> pcm;
        int channels = 0, rate = 0;
        std::string err;
        ASSERT_TRUE(art::decodeWav(w, pcm, channels, rate, err)) << c.bits << ": " << err;
        ASSERT_EQ(pcm.size(), 1u) << c.bits;
        EXPECT_NEAR(pcm[0], -0.5f, 1e-6) << c.bits;
    }
}

}  // namespace
