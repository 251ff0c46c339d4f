// Shared set-up of the tests that need a running platform: a headless
// runtime over game services put back to their start-up state, and, where
// a fixture asks for them, an asset root and a fresh temporary folder of
// its own (also usable as the save folder).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "core_reset.h"
#include "platform/Runtime.h"
#include "platform/Storage.h"

namespace tv_test {

// Starts the headless runtime; a failure carries init's own message.
inline ::testing::AssertionResult startHeadless(plat::RunConfig rc = {}) {
    rc.headless = true;
    std::string err;
    if (plat::init(rc, err)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << err;
}

enum class AssetRoot {
    Unchanged,
    Shipped,  // the build's art
    TempDir,  // the fixture's temporary folder, for tests that write their own sheets
};

enum class SaveDir {
    Unchanged,  // the test process's own, emptied by every reset
    TempDir,  // the documents folder is the fixture's temporary one
};

// Subclasses extend SetUp by calling the base first (through
// ASSERT_NO_FATAL_FAILURE, so nothing runs on a runtime that did not start)
// and TearDown by calling the base last.
class HeadlessTest : public ::testing::Test {
protected:
    // A non-empty `tempPrefix` asks for a fresh folder "<prefix><pid>_<test>",
    // made before the runtime starts and removed after it stops.
    explicit HeadlessTest(AssetRoot assets = AssetRoot::Unchanged, std::string tempPrefix = {},
                          SaveDir save = SaveDir::Unchanged)
        : assets_(assets), tempPrefix_(std::move(tempPrefix)), save_(save) {}

    void SetUp() override {
        if (!tempPrefix_.empty()) {
            std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(test.begin(), test.end(), '/', '_');  // parameterised names
            tempDir_ = std::filesystem::temp_directory_path() /
                       (tempPrefix_ + std::to_string(::getpid()) + "_" + test);
            std::filesystem::remove_all(tempDir_);
            std::filesystem::create_directories(tempDir_);
        }
        ASSERT_TRUE(startHeadless());
        resetGameServices();
        if (assets_ == AssetRoot::Shipped) plat::setAssetRoot(TV_ASSET_DIR);
        if (assets_ == AssetRoot::TempDir) plat::setAssetRoot(tempDir_.string());
        if (save_ == SaveDir::TempDir) plat::storage::setDocumentsDir(tempDir_.string());
    }

    void TearDown() override {
        // While the runtime is up, so what a test left on the stage comes
        // down through its own teardown.
        resetGameServices();
        plat::shutdown();
        // The folder goes away, so a root naming it must not outlive the test.
        if (assets_ == AssetRoot::TempDir) plat::setAssetRoot(".");
        if (!tempDir_.empty()) std::filesystem::remove_all(tempDir_);
    }

    const std::filesystem::path& tempDir() const { return tempDir_; }

private:
    AssetRoot assets_;
    std::string tempPrefix_;
    SaveDir save_;
    std::filesystem::path tempDir_;
};

}  // namespace tv_test
