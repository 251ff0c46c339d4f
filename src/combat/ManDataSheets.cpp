// The records' tie to the sprite cache: the unit sheets take their
// sequences from the records. Apart from ManData.cpp, which the content
// readers carry, so the records read without the display code.
#include "combat/ManData.h"

#include "core/UnitsLoader.h"

namespace ManDataStore {

void installAnimArrayProvider() {
    UnitsLoader::setAnimArrayProvider(
        [](const std::string& key) -> std::optional<std::vector<UnitsLoader::FrameRange>> {
            int type = 0;
            try {
                size_t used = 0;
                type = std::stoi(key, &used);
                if (used != key.size()) return std::nullopt;
            } catch (...) {
                return std::nullopt;
            }
            if (type < 1 || type > LAST_TYPE) return std::nullopt;
            std::vector<UnitsLoader::FrameRange> ranges;
            for (const auto& a : get(type).animArray) ranges.push_back({a.start, a.length});
            return ranges;
        });
}

}  // namespace ManDataStore
