/*
 * Keeps the list of open hint bubbles for the current battle and works out where each one goes.
 * Both show functions end in a new SmallHelp that joins the list; hideHelp and clearIt take
 * bubbles out again, the first with the shrink and the second at once.
 */
#include "battle/SmallHelpManager.h"

#include "battle/GameEngine.h"

namespace SmallHelpManager {

namespace {

// The bubbles shown, oldest first.
using Shown = std::vector<SmallHelpPtr>;
Shown& list() { return GameEngine::current().modules.get<Shown>(GameEngine::BattleModule::Hints); }

// An explicit parent wins, then the running battle's menu container, then the stage.
plat::GroupPtr menuLayer(plat::GroupPtr parent) {
    if (parent) return parent;
    if (GameEngine::active() && GameEngine::current().mcMenuContainer) return GameEngine::current().mcMenuContainer;
    return plat::stage();
}

// Anchors on the corner of the box that faces the way the bubble opens: a target at (100, 100)
// gives DOWN_RIGHT, so the anchor is (xMax, yMax).
SmallHelpPtr corner(int id, const plat::Bounds& box, double cx, double cy, const std::string& sheet,
                    const plat::GroupPtr& parent) {
    const int c = cornerFor(cx, cy);
    plat::Point a;
    switch (c) {
        case SmallHelp::DOWN_RIGHT: a = {box.xMax, box.yMax}; break;
        case SmallHelp::TOP_RIGHT: a = {box.xMax, box.yMin}; break;
        case SmallHelp::DOWN_LEFT: a = {box.xMin, box.yMax}; break;
        default: a = {box.xMin, box.yMin}; break;
    }
    auto h = std::make_shared<SmallHelp>();
    h->showHelp(parent, id, a, c, sheet);
    list().push_back(h);
    return h;
}

}  // namespace

// The middle lines count as right and lower: (512, 384) gives TOP_LEFT and (511, 384) gives
// TOP_RIGHT.
int cornerFor(double cx, double cy) {
    if (cx < 512) return cy < 384 ? SmallHelp::DOWN_RIGHT : SmallHelp::TOP_RIGHT;
    return cy < 384 ? SmallHelp::DOWN_LEFT : SmallHelp::TOP_LEFT;
}

SmallHelpPtr showHelp(int id, const plat::ObjectPtr& target, const std::string& sheet,
                      std::optional<std::string> side, plat::GroupPtr parent) {
    if (!target) return nullptr;
    parent = menuLayer(parent);
    const plat::Point o = target->localToContent(0, 0);
    const plat::Bounds box = target->contentBounds();
    if (!side) return corner(id, box, o.x, o.y, sheet, parent);
    // Adds the on-screen distance from origin to edge to the target's position in its own parent:
    // x = 200 with the origin at 260 and xMin at 230 gives 170 for "left". An unknown side stays
    // on the origin.
    plat::Point a{target->x, target->y};
    if (*side == "left") a.x += box.xMin - o.x;
    else if (*side == "right") a.x += box.xMax - o.x;
    else if (*side == "up") a.y += box.yMin - o.y;
    else if (*side == "down") a.y += box.yMax - o.y;
    auto h = std::make_shared<SmallHelp>();
    h->showStaticHelp(parent, id, a, sheet);
    list().push_back(h);
    return h;
}

SmallHelpPtr showHelpAt(int id, double cx, double cy, const std::string& sheet, plat::GroupPtr parent) {
    return corner(id, {cx, cy, cx, cy}, cx, cy, sheet, menuLayer(parent));
}

// Turns false as soon as hideHelp runs, even while the bubble is still shrinking.
bool isHelpShowed(int id) {
    for (const auto& h : list())
        if (h && h->type == id) return true;
    return false;
}

void hideHelp(std::optional<int> id) {
    auto& l = list();
    std::vector<SmallHelpPtr> going;
    // Walks backwards so that an erase does not shift the entries still to be visited.
    for (size_t i = l.size(); i-- > 0;) {
        if (id && l[i]->type != *id) continue;
        going.push_back(l[i]);
        l.erase(l.begin() + static_cast<long>(i));
    }
    for (auto& h : going) h->hide();
}

void clearIt() {
    // The list is emptied before the bubbles are removed. Those already shrinking have left it and
    // end with their own tween.
    auto l = std::move(list());
    list().clear();
    for (size_t i = l.size(); i-- > 0;)
        if (l[i]) l[i]->remove();
}

const std::vector<SmallHelpPtr>& shown() { return list(); }

}  // namespace SmallHelpManager
