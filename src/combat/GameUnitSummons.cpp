// Summoned children and their comebacks, the hand-over of children to a new
// body, the egg of type 31, and speech bubbles.
#include <algorithm>

#include "battle/Cues.h"
#include "combat/GameUnitInternal.h"
#include "core/GameConstants.h"

using namespace unit_detail;

// Returns null if the parent is being deleted or no unit could be made. The parent lists the
// child, while the child gets only a weak link back, so the two do not keep each other alive.
GameUnitPtr GameUnit::createSomeFriends(int unitType, int lifetime, bool recreated, const std::string& fx) {
    if (isCanDelete) return nullptr;
    const UnitPoint p{x + rng().range(-40, 40), y + rng().range(-40, 40)};
    auto child = GameEngine::createMan({p}, unitType, 1, team, false);
    if (!child) return nullptr;
    child->friendParent = weak_from_this();
    child->callTime = lifetime;
    child->isRestartable = recreated;
    child->effect = fx;
    friendChildsArray.push_back(child);
    if (!fx.empty()) EffectsEngine::createEffect(p.x, p.y + child->hartPoint.y, fx);
    return child;
}

// A child no longer in the list is ignored, so a repeated report cannot queue a second comeback.
// doTimers counts the queued delay down and calls createSomeFriends.
void GameUnit::friendIsDead(const GameUnitPtr& child) {
    auto it = std::find(friendChildsArray.begin(), friendChildsArray.end(), child);
    if (it == friendChildsArray.end()) return;
    friendChildsArray.erase(it);
    if (child->isRestartable && !isCanDelete) friendRespawns.push_back({RESPAWN_DELAY, child->type, child->effect});
}

void GameUnit::friendParentIsDead() {
    // The link is cut before the death, which therefore cannot reach the parent through it.
    friendParent.reset();
    death(0, 0);
}

void GameUnit::removeChildrens() {
    while (!friendChildsArray.empty()) {
        auto c = friendChildsArray.back();
        // Taken off the list before it is told, so the loop always ends and a friendIsDead call
        // during the death finds nothing and queues no comeback.
        friendChildsArray.pop_back();
        if (c) c->friendParentIsDead();
    }
}

// The old body keeps nothing, so deleting it afterwards takes no child with it.
void GameUnit::changeChildrensParent(const GameUnitPtr& newParent) {
    // Handing over to itself would append the entries and then clear them all.
    if (!newParent || newParent.get() == this) return;
    for (size_t i = friendChildsArray.size(); i-- > 0;) {
        auto c = friendChildsArray[i];
        if (!c) continue;
        c->friendParent = newParent;
        newParent->friendChildsArray.push_back(c);
    }
    friendChildsArray.clear();
    // Pending comebacks move with the delay they have left.
    for (size_t i = friendRespawns.size(); i-- > 0;) newParent->friendRespawns.push_back(friendRespawns[i]);
    friendRespawns.clear();
}

void GameUnit::saySomeText() {
    const auto& all = GameConstants::texts().BossTexts;
    int key = type;
    if (type != UnitType::THE_PALE_QUEEN && type != UnitType::FROST_TYRANT && type != UnitType::SANDWORM_TYRANT &&
        type != UnitType::THE_MIREWIGHT)
        key = UnitType::THE_PALE_QUEEN;
    auto it = all.find(key);
    if (it == all.end() || it->second.empty()) return;
    const auto& lines = it->second;
    // The index is 1-based and wraps: with three lines it goes 1, 2, 3, 1. Anything outside the
    // list starts again at 1.
    if (bossTextIndex < 1 || bossTextIndex > static_cast<int>(lines.size())) bossTextIndex = 1;
    sayText(lines[static_cast<size_t>(bossTextIndex - 1)]);
    bossTextIndex = bossTextIndex % static_cast<int>(lines.size()) + 1;
}

void GameUnit::sayText(const std::string& text) {
    // One bubble at a time: a new text is dropped while the last one is showing.
    if (speechBubble || !mcGuyContainer || isCanDelete) return;
    // The bubble's callback holds the unit weakly, so an open bubble does not keep a removed unit
    // alive.
    GameUnitWeak self = weak_from_this();
    speechBubble = Cues::AddText::create(mcGuyContainer, text, hartPoint.x, hartPoint.y - radius - 5,
                                             [self](const std::shared_ptr<Cues::AddText>&) {
                                                 if (auto u = self.lock()) u->eventSayTextHide();
                                             });
    speechBubble->execute();
}

void GameUnit::eventSayTextHide() {
    if (speechBubble) speechBubble->remove();
    speechBubble.reset();
}
