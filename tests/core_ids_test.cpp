// The names the code gives unit types, magics and medals: each is the title
// its data gives the number (a unit record's "Name", a magic's and an
// award's title), and every number the data names has one. And the table
// the long switches became: a row's function for its ids, the fallback for
// every other id.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "core/IdTable.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/UnitTypeIds.h"

namespace tv_test {
namespace {

std::string readFile(const std::string& rel) {
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/" + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The constants of an id header: number -> name.
std::map<int, std::string> constantsOf(const std::string& header) {
    std::map<int, std::string> out;
    const std::string text = readFile(header);
    const std::regex row(R"(inline constexpr int (\w+) = (\d+);)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it) {
        const int id = std::stoi((*it)[2]);
        EXPECT_EQ(out.count(id), 0u) << header << ": " << id << " has two names";
        out[id] = (*it)[1];
    }
    return out;
}

// A title in the code's spelling: capitals, words joined by underscores,
// apostrophes and a "(passive)" mark dropped.
std::string constantName(std::string title) {
    if (auto p = title.find("(passive)"); p != std::string::npos) title.erase(p);
    std::string out;
    bool gap = false;
    for (char c : title) {
        if (c == '\'') continue;
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !out.empty()) out += '_';
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

TEST(NamedIds, EveryUnitRecordIsNamedAfterItsName) {
    const auto names = constantsOf("src/core/UnitTypeIds.h");
    EXPECT_EQ(names.size(), 137u);
    for (int type = 1; type <= 137; ++type) {
        SCOPED_TRACE("unit type " + std::to_string(type));
        const auto rec = nlohmann::json::parse(readFile("data/units/Man" + std::to_string(type) + ".json"));
        ASSERT_TRUE(names.count(type));
        EXPECT_EQ(names.at(type), constantName(rec.at("Name").get<std::string>()));
    }
    EXPECT_EQ(UnitType::FOOTMAN, 1);
    EXPECT_EQ(UnitType::G_SKELETON, 107);
    EXPECT_EQ(UnitType::EMBER_HOUND, 137);
}

TEST(NamedIds, MagicsAndMedalsAreNamedAfterTheirTitles) {
    const auto texts = nlohmann::json::parse(readFile("data/texts.json"));
    const auto magics = constantsOf("src/core/MagicIds.h");
    const auto& titles = texts.at("MagicNames");
    for (size_t i = 0; i < titles.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        SCOPED_TRACE("magic " + std::to_string(id));
        ASSERT_TRUE(magics.count(id));
        EXPECT_EQ(magics.at(id), constantName(titles[i].at(0).get<std::string>()));
    }
    // The allied heroes' magics have no title; each still has a name.
    for (int id = 41; id <= 50; ++id) EXPECT_TRUE(magics.count(id)) << "magic " << id;
    EXPECT_EQ(MagicId::WARDENS_HORN, 12);
    EXPECT_EQ(MagicId::MIRROR_IMAGE, 40);

    const auto medals = constantsOf("src/core/MedalIds.h");
    const auto& awards = texts.at("AwardNames");
    EXPECT_EQ(medals.size(), awards.size());
    for (size_t i = 0; i < awards.size(); ++i) {
        const int id = static_cast<int>(i) + 1;
        SCOPED_TRACE("medal " + std::to_string(id));
        ASSERT_TRUE(medals.count(id));
        EXPECT_EQ(medals.at(id), constantName(awards[i].get<std::string>()));
    }
    EXPECT_EQ(MedalId::WINTERS_GRIP, 57);
    EXPECT_EQ(MedalId::DEATHLESS, 67);
}

int zero() { return 0; }
int one() { return 1; }
int two() { return 2; }
using Fn = int (*)();
constexpr IdTable<Fn, 6> kTable(zero, {{{1, 4}, one}, {{5}, two}});
static_assert(kTable[4] == one && kTable[5] == two && kTable[3] == zero);

TEST(NamedIds, ATableGivesEachIdItsRowAndEveryOtherIdTheFallback) {
    struct Case {
        int id, expected;
    } cases[] = {{1, 1}, {4, 1}, {5, 2}, {0, 0}, {2, 0}, {-1, 0}, {6, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(kTable[c.id](), c.expected) << "id " << c.id;
}

}  // namespace
}  // namespace tv_test
