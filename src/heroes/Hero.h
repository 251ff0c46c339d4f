// A hero of a battle: the player's hero or an allied one. It wraps the battle
// unit that embodies it (man) and outlives it: mana and its regeneration, the
// portrait, the magic panel, death with a grave and the respawn countdown,
// re-creation elsewhere (hiding casts) and a timed change of body.
//
// The same module holds the fixed hero tables and the look-ups over the magic
// tables of the game state.
#pragma once

#include <memory>
#include <vector>

#include "combat/GameUnit.h"
#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"

class HeroIcon;
class HeroMagicMenu;

class Hero : public std::enable_shared_from_this<Hero> {
public:
    // ---- tables, by heroNum (entry heroNum - 1) --------------------------
    static const std::vector<int> HERO_SKINS, HERO_HP, HERO_MANA, HERO_DEMAGE;
    // Ten entries only: heroes 11 to 14 have no stats.
    static const std::vector<int> HERO_HP_BONUS, HERO_MANA_BONUS, HERO_DEMAGE_BONUS;
    // 22 entries: entry L + 1 (index L) is the threshold of hero level L.
    static const std::vector<double> MAIN_HERO_LEVEL_XP_ARRAY;
    // The shop items that bring a companion along with the hero, and its unit type.
    struct ShopCompanion {
        int item, unitType;
    };
    static const std::vector<ShopCompanion> SHOP_COMPANIONS;
    static constexpr int MAX_LEVEL = 20;
    static constexpr int RESPAWN_TIME = 450;

    // Experience a won level pays: row 1..30 (clamped), column crystals + 1
    // (1..4, clamped).
    static int levelXp(int row, int column);
    // Gold a campaign level hands out (1..30, clamped).
    static int levelGold(int level);
    // heroNum clamped to the heroes whose stats exist (1..10).
    static int statsHero(int heroNum);
    static double maxHpOf(int heroNum, int level);
    static double maxManaOf(int heroNum, int level);
    static double demageOf(int heroNum, int level);

    struct PasivSkill {
        int type = 0;   // magicType
        int count = 0;  // learned level
    };
    static std::vector<PasivSkill> getPasivSkills(int unitType);
    struct MagicData {
        int heroNum = 0, heroType = 0, magic = 0, power = 0;
    };
    // power is the saved level clamped to 0..4 (0..2 in slot 4).
    static MagicData getMagicData(int magicType);
    // The saved level of a hero's slot, clamped as above.
    static int learnedLevel(int heroNum, int slot);
    static int getHeroFreeSkills(int heroNum);

    // ---- the object --------------------------------------------------------
    static std::shared_ptr<Hero> create(int level, int heroNum);

    GameUnitPtr man;
    int currentLevel = 0;
    int type = 1;
    std::shared_ptr<HeroIcon> icon;
    double maxMana = 0, mana = 0;
    double manaRegen = 2;
    std::shared_ptr<HeroMagicMenu> magicMenu;

    // unitType 0 means the hero's own body.
    void createHero(double x, double y, int unitType = 0, bool recreated = false, bool noCompanions = false);
    void changeHeroSkin(int unitType, int steps);
    void setLifeMana(double hp, double newMana);
    void addMana(double delta);
    void eventHeroDie();
    void setSelected();
    void setUnSelected();
    void doSome();
    void remove();

    int respawnLeft() const { return respawn_; }
    bool isAlive() const { return man && !man->isDead; }
    bool removed() const { return removed_; }
    const EffectSpritePtr& grave() const { return grave_; }
    void refreshIcon();

private:
    void showGrave(double gx, double gy);
    void removeGrave();
    int respawn_ = 0;
    int regen_ = 0;
    bool removed_ = false;
    EffectSpritePtr grave_;
    int graveListener_ = 0;
    GameTimerPtr graveTimer_, skinTimer_;
};
using HeroPtr = std::shared_ptr<Hero>;
