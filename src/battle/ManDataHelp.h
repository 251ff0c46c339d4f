// The words, numbers and colours that describe a defender type: damage as a
// range, attack speed and reach as words, armour kind and amount, its
// ability text, and for each value whether it is better than, equal to or
// worse than the type it is upgraded from. Damage, reach and armour count
// the army skills the player bought; the comparison colours read the raw
// records. No state: every call reads the records anew.
#pragma once

#include <optional>
#include <string>

#include "platform/Display.h"

namespace ManDataHelp {

// Comparison colours.
inline constexpr plat::Color kBetter{1, 0, 1, 1};
inline constexpr plat::Color kEqual{0, 1, 1, 1};
inline constexpr plat::Color kWorse{1, 1, 0, 1};

std::string getManTextDemage(int type, int kind = 1);
std::string getManTextSpeed(int type, int kind = 1);
// Nothing for a reach below 100.
std::optional<std::string> getManTextRange(int type);
std::string getManTextArmor(int type);
double getArmorTextAmount(int type);
// The ability text of types 1 to 90; empty for the others.
const std::string& spellsText(int type);
// The type a type is upgraded from; 0 for a type with none.
int parentOf(int type);

plat::Color getFieldLifeColor(int type);
plat::Color getFieldDemageColor(int type, int kind = 1);
plat::Color getFieldReloadinColor(int type, int kind = 1);
plat::Color getFieldArmorColor(int type);
plat::Color getFieldDistanceColor(int type);

// The words by themselves (the hero room reads them too).
std::string speedWord(double attackTime);
std::optional<std::string> rangeWord(double reach);

}  // namespace ManDataHelp
