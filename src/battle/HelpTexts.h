// The help pages' texts, data/helps.json: a title and a text for each page
// id, and the unit type the page pictures. The battle's help pages and the
// tools that paint them read the file here, so both take the same pages.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/DataReader.h"

namespace HelpTexts {

inline constexpr const char* kFile = "data/helps.json";

struct PageText {
    std::string title, text;
    int unit = 0;  // the unit type the page pictures, 0 for none
};

struct Pages {
    std::map<int, PageText> pages;      // the pages taken, by id
    std::set<int> refused;              // pages present but with a problem, left out
    bool read = false;                  // the document held a "pages" object at all
    std::vector<std::string> problems;  // one line each, naming the file and the page
};

// Reads the pages of a help texts document. A page with a problem is left
// out (and named in problems); the others are taken.
Pages read(DataReader& r);

}  // namespace HelpTexts
