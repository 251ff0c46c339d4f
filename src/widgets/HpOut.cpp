/*
 * Builds a label that starts invisible and is driven by its owner, who calls doSome once a game
 * step until it answers true. The step counter alone decides the fading and the end, and the
 * removed flag makes both doSome and remove harmless afterwards.
 */
#include "widgets/HpOut.h"

#include <algorithm>

#include "platform/Runtime.h"

HpOutPtr HpOut::create(double x, double y, const std::string& label, const plat::GroupPtr& parent,
                       const std::string& iconSheet, const std::vector<double>& rgb) {
    auto h = std::make_shared<HpOut>();
    plat::GroupPtr into = parent ? parent : EffectsEngine::defaultParent();
    h->group = plat::newGroup(into.get());
    h->group->x = x;
    h->group->y = y;
    h->group->name = "hpOut";
    h->text = plat::newText(h->group.get(), label, 0, 0, "Baldur", 18);
    if (rgb.size() == 3) {
        h->text->color = {std::clamp(rgb[0], 0.0, 255.0) / 255, std::clamp(rgb[1], 0.0, 255.0) / 255,
                          std::clamp(rgb[2], 0.0, 255.0) / 255, 1};
    } else if (!rgb.empty()) {
        plat::log("HpOut: colour needs three values; white used");
    }
    // With an icon, text and icon move 15 units apart to either side of the group's centre.
    if (!iconSheet.empty()) {
        h->text->x = 15;
        h->icon = EffectsEngine::createAnimation(-15, 0, iconSheet, h->group);
    }
    h->group->alpha = 0;
    return h;
}

bool HpOut::doSome() {
    if (removed) return true;
    group->y -= 1;
    ++counter;
    // Adds 0.05 a step, so the label is opaque at step 20.
    if (counter < 22) group->alpha = std::min(1.0, group->alpha + 0.05);
    // Starts at step 53; alpha is about 0.2 at step 60, and step 61 removes the label.
    if (counter > kLifetime - 8) group->alpha = std::max(0.0, group->alpha - 0.1);
    if (counter > kLifetime) {
        remove();
        return true;
    }
    return false;
}

void HpOut::remove() {
    if (removed) return;
    removed = true;
    if (icon) EffectsEngine::removeAnimation(icon);
    icon.reset();
    if (text) text->removeSelf();
    if (group) group->removeSelf();
}
