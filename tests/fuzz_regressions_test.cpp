// Every case the fuzzers kept (fuzz/regressions/<target>/) and every seed
// (fuzz/corpus/<target>/) replayed through the same entry point, so a fault
// once found stays mended under g++ and the sanitizers too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "core/LoadSave.h"
#include "platform/Runtime.h"
#include "core_reset.h"
#include "targets.h"

namespace fs = std::filesystem;

namespace fuzz {
// Names the case in the test list instead of dumping its bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
}  // namespace fuzz

namespace {

class FuzzRegressions : public ::testing::TestWithParam<fuzz::Target> {
protected:
    void SetUp() override { tv_test::resetGameServices(); }
    void TearDown() override {
        plat::setLogToStderr(true);
        tv_test::resetGameServices();
    }
};

TEST_P(FuzzRegressions, EveryKeptCaseRunsClean) {
    const fuzz::Target& t = GetParam();
    int cases = 0;
    for (const char* kind : {"regressions", "corpus"}) {
        const fs::path dir = fs::path(TV_SOURCE_DIR) / "fuzz" / kind / t.name;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (!e.is_regular_file() || e.path().filename().string().front() == '.') continue;
            std::ifstream in(e.path(), std::ios::binary);
            const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            SCOPED_TRACE(e.path().string());
            EXPECT_EQ(t.run(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
            ++cases;
        }
    }
    EXPECT_GT(cases, 0) << "no cases for " << t.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(fuzz::targets()),
                         [](const ::testing::TestParamInfo<fuzz::Target>& i) { return std::string(i.param.name); });

}  // namespace
