/*
 * Calls the data check of four modules in array order and gathers each message, so one failing
 * module doesn't hide the next.
 */
#include "core/DataCheck.h"

#include "core/GameConstants.h"
#include "core/GameData.h"
#include "core/SheetCatalogue.h"
#include "core/SoundManager.h"

namespace DataCheck {

bool validateAll(std::vector<std::string>& problems) {
    using Check = bool (*)(std::string&);
    const Check checks[] = {
        GameConstants::validateData,
        GameData::validateData,
        SoundManager::validateData,
        SheetCatalogue::validateData,
    };
    for (Check c : checks) {
        if (!c) continue;
        std::string err;
        if (!c(err)) problems.push_back(err);
    }
    // Lines the caller had already put in the list also make this false.
    return problems.empty();
}

}  // namespace DataCheck
