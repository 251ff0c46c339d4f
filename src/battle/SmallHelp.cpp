/*
 * Draws one hint bubble and animates it from opening to removal. Both show methods build a group
 * with a sprite, start it transparent at a tenth of its size and tween it up; hide plays the
 * shrink and ends in remove, which takes everything off the display. They share one tween handle,
 * and hide and remove first cancel whatever tween it holds. For the stat card the text is laid out
 * before the plate, because the plate is stretched to fit it.
 */
#include "battle/SmallHelp.h"

#include <algorithm>

#include "battle/ManDataHelp.h"
#include "combat/GameUnit.h"
#include "core/Config.h"

namespace {

constexpr double kGrowMs = 300;

// Gives the direction from the anchor to the bubble's body, with y growing downwards: DOWN_RIGHT
// is {1, 1}, so the body lies to the right of the anchor and below it. An unknown corner gives
// zeros, which leave the bubble resting on the anchor itself.
plat::Point signsOf(int corner) {
    switch (corner) {
        case SmallHelp::TOP_LEFT: return {-1, -1};
        case SmallHelp::TOP_RIGHT: return {1, -1};
        case SmallHelp::DOWN_RIGHT: return {1, 1};
        case SmallHelp::DOWN_LEFT: return {-1, 1};
        default: return {0, 0};
    }
}

}  // namespace

// Chooses between the two card layouts: these types get the single column, while the others, 10 to
// 28 for instance, get separate distance and melee values.
bool SmallHelp::isMelleDefender(int t) { return (t >= 1 && t <= 9) || t == 29 || (t >= 84 && t <= 89); }

// Undoes the step showHelp made from the anchor to the resting place, so that hide can shrink the
// bubble back to where it came from.
plat::Point SmallHelp::anchorPoint() const {
    if (!group) return resting;
    const double w = group->width() + stepUp, h = group->height() + stepUp;
    return {resting.x - w / 2 * scale * signX, resting.y - h / 2 * scale * signY};
}

void SmallHelp::showHelp(const plat::GroupPtr& parent, int id, plat::Point anchor, int cornerIn,
                         const std::string& sheetName) {
    type = id;
    corner = cornerIn;
    sheet = sheetName;
    group = plat::newGroup(parent.get());
    group->name = "smallHelp";
    const bool card = sheetName == "smallHelps/mcSmallHelpDefenders";
    // On the stat card the id is a unit type, so the sheet stays on frame 1; on other sheets the
    // id picks the frame, with 1 as the lowest.
    sprite = EffectsEngine::createSprite(0, 0, sheetName, group, card ? 1 : std::max(1, id));
    // The card is drawn at half size on the big screens.
    scale = card && isWin() ? 0.5 : 1;
    if (card) {
        auto tg = plat::newGroup(group.get());
        addTextFields(id, tg);
        const plat::Bounds bb = tg->localBounds();
        const double tw = bb.xMax - bb.xMin, th = bb.yMax - bb.yMin;
        // Puts the top of the text (th + 40) / 2 above the group's origin: with th = 200 and yMin
        // = -14 the shift is -106 and the top lands at -120.
        tg->y -= (th + 40) / 2 + bb.yMin;
        if (sprite) {
            // The plate grows with the text plus a margin: a block 274 wide and 200 high gives
            // scales of 0.8 and 0.6.
            sprite->xScale = (tw + 46) / 400;
            sprite->yScale = (th + 40) / 400;
        }
    }
    const plat::Point s = signsOf(corner);
    signX = static_cast<int>(s.x);
    signY = static_cast<int>(s.y);
    // Measured only now, with the text in and the plate stretched, so the offset fits the finished
    // card. A size of 200 by 80 at scale 0.5, opening DOWN_RIGHT from (100, 100), rests at (150,
    // 120).
    const double w = group->width() + stepUp, h = group->height() + stepUp;
    resting = {anchor.x + w / 2 * scale * signX, anchor.y + h / 2 * scale * signY};
    group->x = anchor.x;
    group->y = anchor.y;
    group->alpha = 0;
    group->xScale = group->yScale = 0.1;
    plat::Tween t;
    t.time = kGrowMs;
    t.easing = plat::Easing::InExpo;
    t.x = resting.x;
    t.y = resting.y;
    t.alpha = 1;
    t.xScale = t.yScale = scale;
    tween_ = plat::transitionTo(group, t);
}

void SmallHelp::showStaticHelp(const plat::GroupPtr& parent, int id, plat::Point anchor,
                               const std::string& sheetName) {
    type = id;
    sheet = sheetName;
    group = plat::newGroup(parent.get());
    group->name = "smallHelp";
    group->x = anchor.x;
    group->y = anchor.y;
    resting = anchor;
    sprite = EffectsEngine::createAnimation(0, 0, sheetName, group);
    // With zero signs anchorPoint returns the resting point, so this bubble shrinks in place.
    signX = signY = 0;
    group->alpha = 0;
    group->xScale = group->yScale = 0.1;
    plat::Tween t;
    t.time = kGrowMs;
    t.easing = plat::Easing::InExpo;
    t.alpha = 1;
    t.xScale = t.yScale = 1;
    tween_ = plat::transitionTo(group, t);
}

void SmallHelp::hide() {
    if (!group) return;
    // Stops a grow that is still under way; otherwise two tweens would drive the same group.
    plat::cancelTransition(tween_);
    const plat::Point a = anchorPoint();
    plat::Tween t;
    t.time = kGrowMs;
    t.easing = plat::Easing::InExpo;
    t.x = a.x;
    t.y = a.y;
    t.alpha = 0.1;
    t.xScale = t.yScale = 0.1;
    // The bubble keeps itself alive until its shrink ends, since the
    // manager lets go of it as soon as hiding begins.
    t.onComplete = [self = shared_from_this()] { self->remove(); };
    tween_ = plat::transitionTo(group, t);
}

// Takes the bubble off at once, without the shrink. The handles are dropped on the way, so a
// second call finds nothing left to take off.
void SmallHelp::remove() {
    plat::cancelTransition(tween_);
    for (auto& txt : texts)
        if (txt) txt->removeSelf();
    texts.clear();
    if (sprite) EffectsEngine::removeAnimation(sprite);
    sprite.reset();
    if (group) group->removeSelf();
    group.reset();
}

// Writes the card from top to bottom. The lambdas share y as a running cursor, so the order of the
// calls is the layout: the name takes 36, each melee row 26 and each ranged pair 52.
void SmallHelp::addTextFields(int unitType, const plat::GroupPtr& into) {
    using namespace ManDataHelp;
    const ManData& m = GameUnit::getManData(unitType);
    const plat::Color cyan = getColor(unitType);
    double y = 0;
    auto put = [&](const std::string& s, double x, double size, plat::Color c, plat::TextAlign al) {
        auto t = plat::newText(into.get(), s, x, y, "DigitalStrip", size);
        t->color = c;
        t->align = al;
        texts.push_back(t);
        return t;
    };
    const auto L = plat::TextAlign::Left, C = plat::TextAlign::Center;
    const plat::Color white{1, 1, 1, 1};
    put(m.Name, 0, 28, cyan, C);
    y += 36;
    // The casts cut off the fraction, so 99.9 shows as 99.
    const std::string life = std::to_string(static_cast<long long>(m.maxHp));
    const std::string armour = std::to_string(static_cast<long long>(getArmorTextAmount(unitType)));
    double textWidth = 300;
    if (SmallHelp::isMelleDefender(unitType)) {
        auto row = [&](const std::string& label, const std::string& value, plat::Color c, double size) {
            put(label, -130, 20, white, L);
            put(value, 20, size, c, L);
            y += 26;
        };
        row("Life", life, getFieldLifeColor(unitType), 20);
        row("Damage", getManTextDemage(unitType, 1), getFieldDemageColor(unitType, 1), 20);
        row("Reloading", getManTextSpeed(unitType, 1), getFieldReloadinColor(unitType, 1), 18);
        put("Unit type", -130, 20, white, L);
        put(getManTextArmor(unitType), 20, 18, cyan, L);
        y += 26;
        row("Armor", armour, getFieldArmorColor(unitType), 20);
    } else {
        textWidth = 400;
        // Prints both labels as one text and the two values below it. The spaces inside the labels
        // push the second one towards the value column at x = 30, so they are part of the layout.
        auto pair = [&](const std::string& labels, const std::string& a, plat::Color ca, double sa,
                        const std::string& b, plat::Color cb, double sb) {
            put(labels, -170, 20, white, L);
            y += 24;
            put(a, -170, sa, ca, L);
            put(b, 30, sb, cb, L);
            y += 28;
        };
        pair("Life                Unit type", life, getFieldLifeColor(unitType), 20, getManTextArmor(unitType), cyan,
             18);
        pair("Armor            Range", armour, getFieldArmorColor(unitType), 20,
             getManTextRange(unitType).value_or("none"), getFieldDistanceColor(unitType), 18);
        put("Damage:", 0, 20, cyan, C);
        y += 24;
        // Attack 2 is the distance attack and attack 1 the melee one, in the order of the labels.
        pair("Dist.               Melee", getManTextDemage(unitType, 2), getFieldDemageColor(unitType, 2), 20,
             getManTextDemage(unitType, 1), getFieldDemageColor(unitType, 1), 20);
        put("Reloading:", 0, 20, cyan, C);
        y += 24;
        pair("Dist.                  Melee", getManTextSpeed(unitType, 2), getFieldReloadinColor(unitType, 2), 18,
             getManTextSpeed(unitType, 1), getFieldReloadinColor(unitType, 1), 18);
    }
    const std::string& spell = spellsText(unitType);
    if (!spell.empty()) {
        auto t = put(spell, 0, 20, cyan, C);
        // The width is set before the height is read, because wrapping decides the number of
        // lines.
        t->wrapWidth = textWidth;
        t->y = y + t->height() / 2;
    }
}
