// No window and no video driver: the clock moves only when frames are run,
// and pictures are drawn only for screenshots.
#include "Internal.h"

namespace plat::detail {

namespace {
struct HeadlessBackend : Backend {
    bool headless() const override { return true; }
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(std::string&) { return std::make_unique<HeadlessBackend>(); }

}  // namespace plat::detail
