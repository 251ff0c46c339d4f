/*
 * Checks start-up from two sides. The fixture tests run in this process on the headless platform:
 * they start the start-up code, advance the clock with runFrames or inject keys and system events,
 * then read the resulting state. The CommandLine tests launch the built executable through a shell
 * and judge it by exit status, stderr text and the files it writes. They expect 0 for a good run,
 * 1 for a run that fails while working and 2 for refused arguments or input.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/GameData.h"
#include "core/GameServices.h"
#include "core/Config.h"
#include "core/MenuManager.h"
#include "core/StartUp.h"
#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "platform/System.h"

namespace {

// Each test begins just after StartUp::start(), with no frame run yet, so frame counts in the
// tests are measured from the start of the logo.
class StartUpTest : public tv_test::HeadlessTest {
protected:
    StartUpTest()
        : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_startup_", tv_test::SaveDir::TempDir) {}
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function. The macro also ends
        // this one, so start() never runs on a platform that failed to come up.
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        StartUp::start();
    }
};

TEST_F(StartUpTest, LogoFadesInAndHandsOverOnTheExactClock) {
    ASSERT_TRUE(StartUp::logo());
    EXPECT_EQ(StartUp::logo()->alpha, 0);
    // A frame is 1000/30 ms, so 15 frames give 500 ms. The logo steps once per 100 ms, hence 5
    // steps and an alpha of 0.5 below.
    plat::runFrames(15);  // 500 ms
    EXPECT_NEAR(plat::nowMs(), 500, 1e-9);
    EXPECT_NEAR(StartUp::logo()->alpha, 0.5, 1e-9);
    EXPECT_EQ(StartUp::logoStepCount(), 5);

    // 15 + 74 = 89 frames, about 2966.7 ms, one frame short of the handover. Together with the
    // single frame that follows, this pins the handover to frame 90 exactly.
    plat::runFrames(74);  // 2966 ms
    EXPECT_FALSE(StartUp::handedOver());
    EXPECT_EQ(StartUp::logo()->alpha, 1);  // clamped, never above 1
    plat::runFrames(1);   // 3000 ms
    EXPECT_TRUE(StartUp::handedOver());
    EXPECT_TRUE(MenuManager::menuLayer());
    EXPECT_EQ(StartUp::logoStepCount(), 30);
    // The logo outlives the handover: the menu layer already exists while the logo stays for one
    // more second, up to frame 120.
    ASSERT_TRUE(StartUp::logo());

    plat::runFrames(29);  // 3966 ms
    ASSERT_TRUE(StartUp::logo());
    plat::runFrames(1);   // 4000 ms
    EXPECT_FALSE(StartUp::logo());
    // Another second would add 10 steps if the logo were still being stepped; the count staying at
    // 30 shows that it is not.
    plat::runFrames(30);
    EXPECT_EQ(StartUp::logoStepCount(), 30);
}

TEST_F(StartUpTest, EscapeLeavesFullScreenOnceAndBackKeyIsSwallowed) {
    auto& gd = GameData::get();
    gd.isFullScrin = false;
    EXPECT_FALSE(StartUp::onKeyEvent({"escape", plat::KeyPhase::Up}));

    gd.isFullScrin = true;
    plat::sys::setWindowMode(plat::sys::WindowMode::Fullscreen);
    // The press is passed on and only the release is consumed, so one tap of the key leaves full
    // screen once. That release clears the flag, which is why a second release is passed on again.
    EXPECT_FALSE(StartUp::onKeyEvent({"escape", plat::KeyPhase::Down}));
    EXPECT_TRUE(StartUp::onKeyEvent({"escape", plat::KeyPhase::Up}));
    EXPECT_EQ(plat::sys::windowMode(), plat::sys::WindowMode::Normal);
    EXPECT_FALSE(gd.isFullScrin);
    EXPECT_FALSE(StartUp::onKeyEvent({"escape", plat::KeyPhase::Up}));

    EXPECT_TRUE(StartUp::onKeyEventDown({"back", plat::KeyPhase::Down}));
    EXPECT_TRUE(StartUp::onKeyEventDown({"back", plat::KeyPhase::Up}));
    EXPECT_FALSE(StartUp::onKeyEventDown({"a", plat::KeyPhase::Down}));
}

// Unlike the fixture above, this one does not call start(), because each case must set its own
// device configuration first.
class StartUpPlatforms : public tv_test::HeadlessTest {
protected:
    StartUpPlatforms()
        : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_startup_phone_", tv_test::SaveDir::TempDir) {}
};

TEST_F(StartUpPlatforms, GameServicesSignInOnPhonesOnly) {
    struct Case {
        const char* platform;
        const char* model;
        std::vector<std::string> expected;
    } cases[] = {
        {"Win", "Desktop", {}},
        {"Android", "Pixel", {"android"}},
        {"iPhone OS", "iPhone", {"gamecenter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        Config::DeviceInfo d;
        d.platformName = c.platform;
        d.model = c.model;
        d.pixelWidth = 768;
        d.pixelHeight = 1024;
        // The configuration has to be in place before start() and the ApplicationStart event,
        // since the expected logins depend on the platform it describes.
        Config::setCurrent(Config::evaluate(d));
        std::vector<std::string> logins;
        GameServices::setLoginHandler([&](const std::string& service, std::string&) {
            logins.push_back(service);
            return false;
        });
        StartUp::start();
        plat::injectSystemEvent(plat::SystemEventType::ApplicationStart);
        EXPECT_EQ(logins, c.expected);
        // Take everything down and bring the platform up again, so that no start-up state from one
        // case reaches the next.
        StartUp::reset();
        plat::shutdown();
        ASSERT_TRUE(tv_test::startHeadless());
    }
}

// The arguments go to the shell unescaped, so callers quote paths themselves. Without a normal
// exit the result is -1, which matches no status the tests expect, so a crash can't pass for a
// refusal.
int runExe(const std::string& args) {
    std::string cmd = std::string("'") + TV_THORNVALE_EXE + "' " + args + " >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(CommandLine, BadArgumentsExitWithStatusTwo) {
    const char* bad[] = {
        "--bogus",
        "--headless",
        "--headless --frames",
        "--headless --frames -3",
        "--headless --frames ten",
        "--frames 5",
        "--headless --frames 5 --screenshot shot.jpg",
        "--headless --frames 5 --input /nonexistent/script.txt",
        "--headless --frames 5 --seed x",
        "--validate-data --headless --frames 3",
        "--headless --frames 5 --save-dir ''",
        "--headless --frames 5 --input /tmp",
    };
    for (const char* a : bad) EXPECT_EQ(runExe(a), 2) << a;
}

// The exit status and what the run wrote to stderr.
std::pair<int, std::string> runExeErr(const std::string& args) {
    // The process id keeps test processes running side by side from sharing the file. Calls within
    // one process reuse the name, which works because each call reads and removes the file before
    // returning.
    const auto err = std::filesystem::temp_directory_path() / ("tv_cli_err_" + std::to_string(::getpid()));
    std::string cmd = std::string("'") + TV_THORNVALE_EXE + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    int st = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(err);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ss.str()};
}

// Folders the file system refuses, odd input files and odd values: one line
// on stderr and status 2, never an abort, never a raw control byte echoed.
TEST(CommandLine, RefusedFoldersAndOddInputGiveOneLine) {
    auto dir = std::filesystem::temp_directory_path() / ("tv_cli_odd_" + std::to_string(::getpid()));
    // Creating the link and the fifo fails if the names already exist, so leftovers under the same
    // process id must go first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink("loop", dir / "loop");  // a link to itself
    // Opening a fifo for reading normally blocks until a writer appears, and none does here, so a
    // program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    // The explicit length of 20 keeps the zero byte and what follows it; built from the bare
    // literal, the string would end after "4 key a".
    std::ofstream(dir / "nul.txt") << std::string("3 tap 1 2\n4 key a\0b\n", 20);
    const std::string d = dir.string();
    // The 300-letter folder exceeds the usual 255-byte limit on a name, and the seed is 2^64, one
    // more than 64 bits hold. In the last four cases the shell's printf turns \033 into a real
    // escape byte inside the argument.
    const std::string cases[] = {
        "--headless --frames 1 --save-dir '" + d + "/loop/saves'",
        "--headless --frames 1 --save-dir '" + d + "/" + std::string(300, 'n') + "/saves'",
        "--headless --frames 1 --save-dir '" + d + "/nul.txt'",
        "--headless --frames 1 --input '" + d + "/fifo.txt'",
        "--headless --frames 1 --input '" + d + "/nul.txt' --save-dir '" + d + "'",
        "--headless --frames 1 --seed 18446744073709551616",
        "\"$(printf -- '--bogus\\033[2J')\"",
        "--simulate \"$(printf -- '1\\033[2J')\"",
        "--simulate 1 --mode \"$(printf -- '2\\033[2J')\"",
        "--simulate 1 --strategy \"$(printf -- 'none\\033[2J')\"",
    };
    for (const auto& args : cases) {
        auto [status, err] = runExeErr(args);
        EXPECT_EQ(status, 2) << args;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args << ": " << err;
        EXPECT_EQ(err.rfind("thornvale: ", 0), 0u) << err;
        // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
        // comparison, though only control bytes are meant to be caught.
        for (char c : err) EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)) << args;
    }
    // Every unsigned 64-bit seed is taken.
    EXPECT_EQ(runExe("--headless --frames 1 --seed 18446744073709551615 --save-dir '" + d + "'"), 0);
    EXPECT_EQ(runExe("--headless --frames 1 --seed 0 --save-dir '" + d + "'"), 0);
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, HeadlessRunWritesTheScreenshotAndValidateDataPasses) {
    auto dir = std::filesystem::temp_directory_path() / ("tv_cli_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto png = (dir / "logo.png").string();
    auto script = (dir / "in.txt").string();
    // The shot falls on frame 5 of a 15-frame run, so early.png comes from the script while
    // logo.png comes from the --screenshot option.
    std::ofstream(script) << "# a comment\n3 tap 100 100\n5 shot " << (dir / "early.png").string() << "\n";
    EXPECT_EQ(runExe("--headless --frames 15 --input '" + script + "' --screenshot '" + png + "' --save-dir '" +
                     dir.string() + "'"), 0);
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_TRUE(std::filesystem::exists(dir / "early.png"));

    // A scripted screenshot that can't be written fails the run.
    std::ofstream(script) << "2 shot /nonexistent-folder/x.png\n";
    // Three frames are enough to reach the shot at frame 2. The script itself is valid, so the
    // status is 1, not the 2 given for the unknown command below.
    EXPECT_EQ(runExe("--headless --frames 3 --input '" + script + "' --save-dir '" + dir.string() + "'"), 1);

    std::ofstream(script) << "3 jump 1 2\n";
    EXPECT_EQ(runExe("--headless --frames 5 --input '" + script + "'"), 2);

    EXPECT_EQ(runExe("--validate-data"), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
