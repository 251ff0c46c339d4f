/*
 * Turns each entry of the "pages" object into a page keyed by its number, or into a refused id,
 * while the reader gathers the problems.
 */
#include "battle/HelpTexts.h"

#include "core/GameData.h"

namespace HelpTexts {

Pages read(DataReader& r) {
    Pages t;
    const DataReader::Value pages = r.root().object("pages");
    t.read = pages.present();
    for (const std::string& key : pages.keys()) {
        const DataReader::Value v = pages.opt(key);
        const size_t before = r.errors().size();
        int id = 0;
        // The length limit comes before stoi, so the number cannot overflow; "0042" gives 42,
        // while "0" and "12a" fail below.
        if (!key.empty() && key.size() <= 4 && key.find_first_not_of("0123456789") == std::string::npos)
            id = std::stoi(key);
        if (id < 1) {
            v.fail("the key is not a page id from 1 to 9999");
            continue;
        }
        const DataReader::Value page = v.asObject();
        PageText p;
        p.title = page.text("title", true);
        p.text = page.text("text", true);
        p.unit = page.integerOr("unit", 0, 0, GameData::kUnitTypes);
        // An error count unchanged since before means this page added none.
        if (r.errors().size() == before && !p.title.empty() && !p.text.empty()) t.pages[id] = std::move(p);
        else t.refused.insert(id);
    }
    t.problems = r.errors();
    return t;
}

}  // namespace HelpTexts
