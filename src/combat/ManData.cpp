// Stand-in until the records and their loader land.
#include "combat/ManData.h"

#include <map>

namespace ManDataStore {
namespace {
std::map<int, ManData>& records() {
    static std::map<int, ManData> r;
    return r;
}
}  // namespace
const ManData& get(int type) { return records()[type]; }
ManData& mutableRecord(int type) { return records()[type]; }
bool exists(int type) { return records().count(type) > 0; }
std::vector<std::string> validateAll() { return {}; }
void reset() { records().clear(); }
}  // namespace ManDataStore
