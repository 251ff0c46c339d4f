// What the magic panel and the hero room need of the sheets, the button and
// the texts: the older item buttons drawn from the five-look icon sheet,
// frame positions looked up by name in a descriptor, and magic texts that
// state the costs the magics really have.
#include <gtest/gtest.h>

#include "core/EffectsEngine.h"
#include "core/GameConstants.h"
#include "core/GameData.h"
#include "heroes/MagicTables.h"
#include "core/SheetCatalogue.h"
#include "core/UnitsLoader.h"
#include "headless_fixture.h"
#include "platform/Storage.h"
#include "widgets/Button.h"

namespace tv_test {
namespace {

class HeroesSheetsTest : public HeadlessTest {
protected:
    HeroesSheetsTest() : HeadlessTest(AssetRoot::Shipped) {}
};

TEST_F(HeroesSheetsTest, MagicItemButtonsTakeTheFiveLookIconSheet) {
    using R = UnitsLoader::FrameRanges;
    const R five{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 1}};
    EXPECT_EQ(Button::frameTable("buttons/magicIcon/mcHeroMagicIcon1"), five);
    EXPECT_EQ(Button::frameTable("buttons/magicItems/mcHeroMagicItem3"), five);
    EXPECT_EQ(Button::skinSheet("buttons/magicItems/mcHeroMagicItem3"), "buttons/magicIcon/mcHeroMagicIcon1");
    EXPECT_EQ(Button::skinSheet("buttons/magicIcon/BtnHeroMagicIcon3"), "buttons/magicIcon/BtnHeroMagicIcon3");

    auto b = Button::create("buttons/magicItems/mcHeroMagicItem3", nullptr, nullptr, 3, 100.0, 100.0);
    ASSERT_TRUE(b->skin && b->skin->sheet());
    EXPECT_NE(b->skin->sheet()->path().find("mcHeroMagicIcon1"), std::string::npos) << b->skin->sheet()->path();
    b->setActiv();
    EXPECT_EQ(b->skin->sheetFrame(), 5);
    b->setUnActiv();
    b->disable();
    EXPECT_EQ(b->skin->sheetFrame(), 4);
    EXPECT_EQ(b->type, "buttons/magicItems/mcHeroMagicItem3");  // the name stays the button's own
}

TEST_F(HeroesSheetsTest, FramePositionsByName) {
    SheetCatalogue::Layout l;
    std::string err;
    ASSERT_TRUE(SheetCatalogue::parseDescriptor("d.json", R"({"sheet": {"frames": [
        {"x": 2, "y": 2, "width": 4, "height": 4}, {"x": 8, "y": 2, "width": 4, "height": 4}],
        "sheetContentWidth": 16, "sheetContentHeight": 8}, "frameIndex": {"1": 1, "1_": 2}})",
                                                l, err))
        << err;
    EXPECT_EQ(l.getFrameIndex("1"), 1);
    EXPECT_EQ(l.getFrameIndex("1_"), 2);
    EXPECT_FALSE(l.getFrameIndex("2"));
    EXPECT_FALSE(l.getFrameIndex(""));

    // A shipped sheet: the icon sheet of the five looks.
    const auto path = plat::assetPath("images/Effects/buttons/magicIcon/mcHeroMagicIcon1.json");
    ASSERT_TRUE(path);
    const auto f = plat::storage::readFile(*path);
    ASSERT_TRUE(SheetCatalogue::parseDescriptor("icon", f.data, l, err)) << err;
    EXPECT_EQ(l.getFrameIndex("mcHeroMagicIcon10005"), 5);
    EXPECT_FALSE(l.getFrameIndex("mcHeroMagicIcon10006"));
}

// The hero room shows entry level + 1 of a magic's texts: what the next
// training gives, the top level repeated once it is reached.
TEST_F(HeroesSheetsTest, MagicTextsStateTheCostAndCooldownOfEachLevel) {
    std::string err;
    ASSERT_TRUE(GameConstants::loadTextsFile(err)) << err;
    int rows = 0;
    for (int heroNum = 1; heroNum <= 8; ++heroNum)
        for (int slot = 1; slot <= 5; ++slot) {
            const int magic = GameData::heroTypeMagic(heroNum, slot);
            EXPECT_FALSE(GameConstants::magicName(magic, 0).empty()) << magic;
            if (!MagicTables::isActive(magic)) continue;
            ++rows;
            const int top = slot == 4 ? 2 : 4;
            for (int trained = 0; trained <= top; ++trained) {
                const int L = std::min(trained + 1, top);
                const std::string want = "Mana: " + std::to_string(MagicTables::manaCost(magic, L)) +
                                         "   Cooldown: " + std::to_string(MagicTables::coolDown(magic, L)) + " s";
                EXPECT_EQ(GameConstants::magicSubText(magic, trained), want) << "magic " << magic << " trained " << trained;
                EXPECT_FALSE(GameConstants::magicDescription(magic, trained).empty());
            }
        }
    EXPECT_EQ(rows, 30);
}

}  // namespace
}  // namespace tv_test
