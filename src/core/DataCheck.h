// Loads every data file the game reads and collects what is wrong with it.
#pragma once

#include <string>
#include <vector>

namespace DataCheck {
// Appends one line per problem; answers true when there was none.
bool validateAll(std::vector<std::string>& problems);
}
