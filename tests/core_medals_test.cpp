/*
 * Checks how counted events open medals, and how an opened medal reaches the achievements provider
 * and the screen. Tests feed MedalManager::addOne or fill its arrays, then read back the counts,
 * the calls caught by a fake provider, or the pop-ups. With the phone configuration progress goes
 * out as percentages; on the desktop an opened medal is sent as a single unlock. The fixture
 * installs a new fake for each test, and the last two tests use the local provider and its file
 * instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/GameServices.h"
#include "core/MedalManager.h"
#include "headless_fixture.h"
#include "platform/Runtime.h"
#include "widgets/NewMedalShower.h"

namespace fs = std::filesystem;

namespace {

// Keeps the calls in the order they came. Unlocks and reports go to separate lists, so a test can
// tell which way was used by checking that the other list stayed empty.
class FakeAchievements : public GameServices::Achievements {
public:
    struct Report {
        std::string id;
        int percent;
        bool banner;
    };
    std::vector<std::string> unlocks;
    std::vector<Report> reports;
    void unlock(const std::string& id) override { unlocks.push_back(id); }
    void report(const std::string& id, int percent, bool banner) override { reports.push_back({id, percent, banner}); }
};

class MedalsTest : public tv_test::HeadlessTest {
protected:
    MedalsTest()
        : HeadlessTest(tv_test::AssetRoot::Shipped, "tv_medals_", tv_test::SaveDir::TempDir) {}
    // The base SetUp must pass and run first: the shared reset puts GameServices back to its
    // default provider, so a fake installed earlier would be lost.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(HeadlessTest::SetUp());
        fake_ = std::make_shared<FakeAchievements>();
        GameServices::setAchievements(fake_);
    }
    // Must run before the first addOne of a test, because the configuration decides between report
    // and unlock. The change is global and lasts until the next reset.
    static void usePhone() {
        Config::DeviceInfo d;
        d.platformName = "iPhone OS";
        d.model = "iPhone";
        d.pixelWidth = 750;
        d.pixelHeight = 1334;
        Config::setCurrent(Config::evaluate(d));
    }
    std::shared_ptr<FakeAchievements> fake_;
};

TEST_F(MedalsTest, CountsToTheThresholdWithAReportEveryTenthOfTheWay) {
    usePhone();
    struct Case {
        int id, threshold;
        std::vector<int> percents;  // progress reports, then the opening
    };
    // Medal 51 gives five reports from four events, since the 0 comes on top of 25, 50, 75 and
    // 100. A threshold of 1 sends both 0 and 100 from the same call.
    const std::vector<Case> cases = {
        {1, 100, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {29, 2000, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
        {51, 4, {0, 25, 50, 75, 100}},
        {3, 1, {0, 100}},
        {150, 1, {0, 100}},  // beyond the defined medals: opens on its first event
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        fake_->reports.clear();
        // The total keeps growing through the cases, so each one is measured against the value it
        // started from.
        const int before = MedalManager::medalsOpened;
        // Medal numbers start at 1, array indexes at 0. The flag is read before every event, so
        // opening even one event early fails.
        for (int k = 1; k <= c.threshold; ++k) {
            EXPECT_EQ(MedalManager::medalsArray[c.id - 1], 0);
            MedalManager::addOne(c.id);
        }
        EXPECT_EQ(MedalManager::medalsArray[c.id - 1], 1);
        EXPECT_EQ(MedalManager::costArray[c.id - 1].isOpened, 1);
        EXPECT_EQ(MedalManager::medalsOpened, before + 1);
        MedalManager::addOne(c.id);  // opened: no longer counted
        EXPECT_EQ(MedalManager::countArray[c.id - 1], c.threshold);
        EXPECT_EQ(MedalManager::costArray[c.id - 1].count, c.threshold);
        std::vector<int> got;
        for (const auto& r : fake_->reports) {
            EXPECT_EQ(r.id, "Achievement" + std::to_string(c.id));
            EXPECT_TRUE(r.banner);
            got.push_back(r.percent);
        }
        EXPECT_EQ(got, c.percents);
    }
}

TEST_F(MedalsTest, DesktopUnlocksOnlyOpenedMedalsThatHaveAnIdentifier) {
    for (int k = 0; k < 99; ++k) MedalManager::addOne(1);
    EXPECT_TRUE(fake_->unlocks.empty());
    MedalManager::addOne(1);
    MedalManager::addOne(68);
    EXPECT_EQ(MedalManager::medalsArray[67], 1);
    // Medal 68 opened too, but it has no identifier, so the list holds medal 1 alone.
    EXPECT_EQ(fake_->unlocks, std::vector<std::string>{MedalManager::achievementId(1)});
    EXPECT_TRUE(fake_->reports.empty());
    MedalManager::addOne(0);  // not a medal: ignored
    MedalManager::addOne(201);
    EXPECT_EQ(MedalManager::medalsOpened, 2);
}

TEST_F(MedalsTest, ContinuingASlotReportsItsOpenedMedalsAgain) {
    // Fills the arrays as a continued slot would; indexes 4 and 9 are medals 5 and 10.
    MedalManager::medalsArray[4] = 1;
    MedalManager::medalsArray[9] = 1;
    MedalManager::countArray[4] = 5;
    MedalManager::countArray[0] = 42;
    MedalManager::loadData();
    EXPECT_EQ(MedalManager::medalsOpened, 2);
    EXPECT_EQ(MedalManager::costArray[0].count, 42);
    EXPECT_EQ(fake_->unlocks, (std::vector<std::string>{MedalManager::achievementId(5), MedalManager::achievementId(10)}));
    EXPECT_FALSE(NewMedalShower::isShowing());  // nothing newly opened
}

TEST_F(MedalsTest, MedalsOpenedTogetherPopUpOneAfterAnother) {
    for (int id : {3, 7, 13}) MedalManager::addOne(id);
    ASSERT_TRUE(NewMedalShower::current());
    EXPECT_EQ(NewMedalShower::currentMedal(), 3);
    EXPECT_EQ(NewMedalShower::queue(), (std::deque<int>{7, 13}));
    // Holding the pointer keeps the first pop-up alive after it leaves the stage, so removed() can
    // still be asked.
    auto first = NewMedalShower::current();
    EXPECT_DOUBLE_EQ(first->x, 512);
    EXPECT_DOUBLE_EQ(first->y, 128);
    EXPECT_DOUBLE_EQ(first->xScale, 0.1);
    bool picture = false;
    for (const auto& c : first->children())
        if (auto img = std::dynamic_pointer_cast<plat::Image>(c)) picture = picture || img->path == "images/awards/Award0003.jpg";
    EXPECT_TRUE(picture);

    // 15 frames make 500 ms, so a frame lasts a thirtieth of a second.
    plat::runFrames(15);  // 500 ms: grown
    EXPECT_DOUBLE_EQ(first->xScale, 1);
    EXPECT_DOUBLE_EQ(first->alpha, 1);
    plat::runFrames(90);  // 3500 ms: held, fading
    EXPECT_DOUBLE_EQ(first->alpha, 1);
    plat::runFrames(27);  // 4400 ms
    EXPECT_EQ(NewMedalShower::currentMedal(), 3);
    plat::runFrames(6);   // 4600 ms
    EXPECT_TRUE(first->removed());
    EXPECT_EQ(NewMedalShower::currentMedal(), 7);
    // 135 frames are 4500 ms. This brings the clock to 9100 ms, and the next run to 13600 ms,
    // enough for all three pop-ups.
    plat::runFrames(135);
    EXPECT_EQ(NewMedalShower::currentMedal(), 13);
    plat::runFrames(135);
    EXPECT_FALSE(NewMedalShower::isShowing());
    EXPECT_FALSE(NewMedalShower::current());
}

TEST_F(MedalsTest, EachBattleStartsWithFreshFlagsOfItsOwn) {
    // A battle that was won, lost or quit leaves its flags set; the next
    // battle's value starts from the start values whatever the last one held.
    MedalManager::LevelFlags last = MedalManager::eventLevelStart();
    // Each flag is set to the opposite of its start value, so any carry-over would show.
    last.isFootmanOnly = false;
    last.isBuildUnits = last.isTobrinRice = last.isEntDie = true;
    last.isEated = last.isTrollIt = last.isHeroDie = true;
    const MedalManager::LevelFlags next = MedalManager::eventLevelStart();
    EXPECT_TRUE(next.isFootmanOnly);
    for (bool f : {next.isBuildUnits, next.isTobrinRice, next.isEntDie, next.isEated, next.isTrollIt,
                   next.isHeroDie})
        EXPECT_FALSE(f);
    EXPECT_EQ(next, MedalManager::LevelFlags{});
    EXPECT_NE(last, next);
}

TEST_F(MedalsTest, DesktopKeepsOpenedMedalsInTheLocalAchievementsFile) {
    GameServices::reset();  // the local provider
    MedalManager::addOne(3);
    // Created after the unlock, so it has to find the medal in what was already saved.
    GameServices::LocalAchievements reread;
    EXPECT_TRUE(reread.isUnlocked(MedalManager::achievementId(3)));
    EXPECT_EQ(reread.unlocked().size(), 1u);
}

TEST_F(MedalsTest, UnreadableAchievementsFileIsMovedAside) {
    { std::ofstream(tempDir() / "achievements.json") << "[1, 2"; }
    GameServices::LocalAchievements a;
    a.unlock("X");
    int aside = 0;
    for (const auto& e : fs::directory_iterator(tempDir()))
        if (e.path().filename().string().rfind("achievements.json.unreadable-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_TRUE(GameServices::LocalAchievements().isUnlocked("X"));
}

}  // namespace
