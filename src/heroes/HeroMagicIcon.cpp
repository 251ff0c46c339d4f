/*
 * Runs one magic button of a hero from click to effect. An instant magic casts on the click; an
 * aimed one arms the icon, which listens to stage touches until a valid target, an off-field touch
 * or a second click ends the aiming. Both ways meet in cast, which asks castQuery for a refusal
 * and then lets tryToDo start the cooldown, charge the mana and set the timer that dispatches the
 * effect. Mana and cooldown lock the button independently, and doSome has to be called each step
 * for the cooldown to end.
 */
#include "heroes/HeroMagicIcon.h"

#include <algorithm>
#include <cmath>

#include "battle/GameEngine.h"
#include "battle/UnitsInfoWindow.h"
#include "battle/Way.h"
#include "core/GameData.h"
#include "core/MagicIds.h"
#include "core/MedalIds.h"
#include "core/MedalManager.h"
#include "core/multitouch.h"
#include "heroes/Hero.h"
#include "heroes/HeroMagicMenu.h"
#include "heroes/HeroManager.h"
#include "heroes/HeroWorld.h"
#include "heroes/MagicDispatch.h"

namespace {
constexpr double S = GameData::SCALE_CONST;
}

std::shared_ptr<HeroMagicIcon> HeroMagicIcon::create(double x, double y, int magicType, const plat::GroupPtr& parent,
                                                     CastFn onCast, int index, const std::shared_ptr<Hero>& hero,
                                                     const std::shared_ptr<HeroMagicMenu>& menu) {
    (void)index;
    auto icon = std::make_shared<HeroMagicIcon>();
    icon->type = magicType;
    icon->aim_ = MagicTables::aimOf(magicType);
    icon->hero_ = hero;
    icon->menu_ = menu;
    icon->onCast_ = std::move(onCast);
    // Read once here, so cost and cooldown stay as they were when the icon was made; the power is
    // read again when a cast lands.
    const int level = getMagicPower(magicType);
    icon->manaCost = MagicTables::manaCost(magicType, level);
    // The table value times 30 is a count of doSome calls: 10 becomes 300.
    icon->coolLength_ = MagicTables::coolDown(magicType, level) * 30;
    icon->model = plat::newGroup(parent.get());
    icon->model->x = x;
    icon->model->y = y;
    std::weak_ptr<HeroMagicIcon> weak = icon;
    icon->button = Button::create(
        "buttons/magicIcon/BtnHeroMagicIcon" + std::to_string(magicType),
        [weak](const ButtonPtr&) {
            // The icon owns the button, so the handler holds the icon weakly; a shared pointer
            // would form a cycle.
            if (auto self = weak.lock()) self->eventButtonClick();
        },
        icon->model, magicType, 0.0, 0.0);
    icon->fader = EffectsEngine::createSprite(0, 0, "hero/mcHeroMagicIconFader", icon->model, 50);
    if (icon->fader) icon->fader->setFrame(icon->fader->numFrames());
    return icon;
}

int HeroMagicIcon::getMagicPower(int magicType) { return Hero::getMagicData(magicType).power; }

GameUnitPtr HeroMagicIcon::heroBody() const {
    auto h = hero_.lock();
    return h && h->isAlive() ? h->man : nullptr;
}

void HeroMagicIcon::applyLock() {
    if (!button) return;
    // Either reason keeps the button locked, so the end of a cooldown can't open it while mana is
    // short, nor can new mana open it while it recharges.
    if (manaLocked_ || cooling_) button->lock();
    else button->unLock();
}

void HeroMagicIcon::lock(bool flag) {
    if (flag == manaLocked_) return;
    manaLocked_ = flag;
    applyLock();
}

void HeroMagicIcon::eventButtonClick() {
    if (!button || !button->enabled) return;
    auto body = heroBody();
    if (body && body->isFreeze) return;
    doMagic();
    if (HeroWorld::calls().hideSmallHelp) HeroWorld::calls().hideSmallHelp(6);
}

void HeroMagicIcon::doMagic() {
    if (aim_ == MagicTables::Aim::Instant) {
        if (!button->locked) cast(0, 0);
        return;
    }
    // Tested before the button's lock, so a click can still put down an armed icon whose button
    // has been locked meanwhile.
    if (armed_) {
        unselectIt();
        return;
    }
    if (button->locked) return;
    // The menu's icons are unselected before this one arms, so its own arming is not among what
    // gets cleared.
    if (auto m = menu_.lock()) m->unselectIcons();
    addHideRect();
    button->setActiv();
    if (auto body = heroBody()) {
        namespace R = PlayerActions::Refusal;
        if (aim_ == MagicTables::Aim::Enemy) body->sayText(R::kChooseEnemy);
        else if (aim_ == MagicTables::Aim::Friend) body->sayText(R::kChooseFriend);
        else if (aim_ == MagicTables::Aim::Any) body->sayText(R::kChooseUnit);
    }
}

void HeroMagicIcon::addHideRect() {
    // Arming twice would add a second listener and a second catcher, and lose track of the first
    // pair.
    if (armed_ || !GameEngine::active()) return;
    armed_ = true;
    GameEngine::Battle& b = GameEngine::current();
    if (b.unitsInfoWindow)
        if (auto body = heroBody()) b.unitsInfoWindow->setMan(body);
    catcher_ = plat::newRect(b.mcEffectsContainer.get(), 0, 0, 1024, 768);
    catcher_->anchorX = catcher_->anchorY = 0;
    catcher_->fill = {1, 1, 1, 0.01};
    catcher_->isHitTestable = true;
    catcher_->name = "magicTouchCatcher";
    if (auto top = multitouch::topObject()) {
        listenTarget_ = top;
        std::weak_ptr<HeroMagicIcon> weak = weak_from_this();
        listenId_ = top->addTouchListener([weak](const plat::TouchEvent& ev) {
            auto self = weak.lock();
            return self ? self->eventStageClick(ev) : false;
        });
    }
    // HeroManager's own stage listener is off during the aiming, so one touch is not handled
    // twice; unselectIt puts it back if a hero is selected.
    HeroManager::removeStageListener();
}

// The effect is removed even when the icon is not armed; the rest runs once per arming. The stage
// listener stays off, which is how eventHide differs from unselectIt.
void HeroMagicIcon::removeHideRect() {
    HeroManager::removeEffect();
    if (!armed_) return;
    armed_ = false;
    if (listenTarget_ && listenId_) listenTarget_->removeTouchListener(listenId_);
    listenTarget_.reset();
    listenId_ = 0;
    if (catcher_) catcher_->removeSelf();
    catcher_.reset();
    if (GameEngine::active())
        if (auto& w = GameEngine::current().unitsInfoWindow) w->hide();
}

void HeroMagicIcon::unselectIt() {
    removeHideRect();
    if (button) button->setUnActiv();
    if (HeroManager::getSelectedHero()) HeroManager::addStageListener();
}

void HeroMagicIcon::eventHide() {
    removeHideRect();
    if (button) button->setUnActiv();
}

// Acts on the end of a touch and claims its earlier phases by returning true. The return value is
// also the listener's answer for the touch.
bool HeroMagicIcon::eventStageClick(const plat::TouchEvent& ev) {
    if (!GameEngine::active()) return true;
    if (ev.phase != plat::TouchPhase::Ended) return true;
    const std::string why = aimRefusal(ev.x, ev.y);
    // A touch off the field gives up the aiming and is not claimed.
    if (why == PlayerActions::Refusal::kOffField) {
        unselectIt();
        return false;
    }
    // An unseen unit leaves the magic armed without a word; a wrong one
    // leaves it armed with the prompt again.
    if (why == PlayerActions::Refusal::kUnseen) return true;
    if (!why.empty()) {
        if (auto body = heroBody()) body->sayText(why);
        return true;
    }
    // Keeps the icon alive through cast, whose callback could drop the last other reference.
    auto self = shared_from_this();
    cast(ev.x, ev.y);
    removeHideRect();
    return true;
}

// Reports the first obstacle in a fixed order, so a dead hero hides a lack of mana. An empty
// string means ready.
std::string HeroMagicIcon::readyRefusal() const {
    namespace R = PlayerActions::Refusal;
    if (removed_) return R::kNoSuchMagic;
    const GameUnitPtr body = heroBody();
    if (!body) return R::kHeroDead;
    if (body->isFreeze) return R::kFrozen;
    if (manaLocked_) return R::kNoMana;
    if (cooling_) return R::kRecharging;
    return "";
}

std::string HeroMagicIcon::aimRefusal(double x, double y) const {
    namespace R = PlayerActions::Refusal;
    using A = MagicTables::Aim;
    if (aim_ == A::Instant) return "";
    if (y > 550 * S) return R::kOffField;
    // The last argument picks the side: with TEAM_PLAYER, true looks for the player's units and
    // false for the others, while TEAM_NOBODY with false looks for either. The unseen check comes
    // first and holds for aimed magics of each kind.
    GameUnitPtr any = GameEngine::getUnitInCube(x, y, TEAM_NOBODY, false);
    if (any && any->isInvisible) return R::kUnseen;
    if (aim_ == A::Any && !any) return R::kChooseUnit;
    if (aim_ == A::Enemy) {
        GameUnitPtr e = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, false);
        if (!e) return R::kChooseEnemy;
        if (std::find(GameUnit::IMBA_UNITS_ARRAY.begin(), GameUnit::IMBA_UNITS_ARRAY.end(), e->type) !=
            GameUnit::IMBA_UNITS_ARRAY.end())
            return R::kNoBosses;
    }
    if (aim_ == A::Friend) {
        GameUnitPtr f = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, true);
        // A hero can't be the target of a magic for friends.
        if (!f || f->isHero) return R::kChooseFriend;
    }
    return "";
}

// Concerns mines only, and looks at where the hero stands, not at the touch. Without a body it
// stays silent, because readyRefusal already reports that.
std::string HeroMagicIcon::placeRefusal() const {
    const GameUnitPtr body = heroBody();
    if (type != MagicId::MINE || !body) return "";
    if (!isOnRoad(body->x, body->y)) return PlayerActions::Refusal::kOffRoad;
    // With five mines a sixth is still allowed; with six the next one is refused.
    if (getMineCount() > 5) return PlayerActions::Refusal::kMinesFull;
    return "";
}

// Changes nothing, so it can be asked without casting. The place is checked last, and the cost is
// returned even with a refusal.
PlayerActions::Result HeroMagicIcon::castQuery(double x, double y) const {
    std::string why = readyRefusal();
    if (why.empty()) why = aimRefusal(x, y);
    if (why.empty()) why = placeRefusal();
    return {why, manaCost};
}

PlayerActions::Result HeroMagicIcon::cast(double x, double y) {
    PlayerActions::Result r = castQuery(x, y);
    if (r.ok()) {
        tryToDo(x, y);
    } else if (r.error == placeRefusal()) {
        // The hero says why it can't place the mine.
        if (auto body = heroBody()) body->sayText(r.error);
    }
    return r;
}

bool HeroMagicIcon::isOnRoad(double x, double y) {
    const UnitPath pts = Way::getAllLevelWayPoints();
    // Way points are stored unscaled, so S brings them to the body's coordinates. Every second
    // point is tested, and closeness is to a point, not to the line between two.
    for (size_t i = 0; i < pts.size(); i += 2)
        if (GameEngine::dist2(pts[i].x * S, pts[i].y * S, x, y) < 1325) return true;
    return false;
}

// Counts the mines of the whole battle, not those of one hero.
int HeroMagicIcon::getMineCount() {
    if (!GameEngine::active()) return 0;
    int n = 0;
    for (const auto& t : GameEngine::current().trapsArray)
        if (t && t->getType() == HeroWorld::TRAP_TYPE_MINE) ++n;
    return n;
}

void HeroMagicIcon::tryToDo(double x, double y) {
    auto hero = hero_.lock();
    auto body = heroBody();
    if (!hero || !body || removed_) return;
    // The place and the locks are checked again here, so a call that does not come through cast is
    // refused as well.
    if (const std::string why = placeRefusal(); !why.empty()) {
        body->sayText(why);
        return;
    }
    if (manaLocked_ || cooling_) return;
    GameUnitPtr target;
    using A = MagicTables::Aim;
    if (aim_ == A::Any) target = GameEngine::getUnitInCube(x, y, TEAM_NOBODY, false);
    else if (aim_ == A::Enemy) target = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, false);
    else if (aim_ == A::Friend) target = GameEngine::getUnitInCube(x, y, TEAM_PLAYER, true);
    const int slot = Hero::getMagicData(type).magic;
    // Cooldown and mana are taken at the start, so a cast lost before it lands is not refunded.
    showFader(coolLength_);
    if (onCast_) {
        // Called through a copy, since the callback could lead to remove, which clears onCast_.
        auto cb = onCast_;
        cb(manaCost);
    }
    if (body->isDead) return;
    body->castMagic(x, y, slot);
    const int magic = type;
    std::weak_ptr<Hero> wh = hero;
    GameUnitWeak wb = body, wt = target;
    const bool hadTarget = static_cast<bool>(target);
    // The effect lands after the body's timeToAttack. The timer captures weak pointers and plain
    // values but not this icon, so it still works when the icon is gone.
    GameTimersManager::addTimer(body->timeToAttack, [wh, wb, wt, hadTarget, magic, x, y] {
        auto h = wh.lock();
        auto b = wb.lock();
        // The cast belongs to the body that began it; a hero that died, or
        // was taken off the field, meanwhile loses it.
        if (!h || h->removed() || !b || b->isDead || h->man != b) return;
        MedalManager::addOne(MedalId::SPELLWEAVER);
        MedalManager::addOne(MedalId::MASTER_OF_THE_ARTS);
        GameUnitPtr t = wt.lock();
        // A cast begun without a unit has a null t here and goes on; one whose target has since
        // been destroyed is dropped.
        if (hadTarget && !t) return;
        MagicDispatch::dispatch(magic, getMagicPower(magic), x, y, t, h);
    });
}

void HeroMagicIcon::showFader(int steps) {
    eventHide();
    // Added time is capped at the full cooldown: 200 left plus 500, with a length of 600, gives
    // 600.
    coolLeft_ = std::min(coolLeft_ + steps, coolLength_);
    cooling_ = true;
    applyLock();
    if (fader) fader->setFrame(1);
}

void HeroMagicIcon::doSome() {
    if (coolLeft_ > 0) {
        if (fader && coolLength_ > 0) {
            const int n = std::max(1, fader->numFrames());
            // With 50 frames and a length of 300, 300 left gives frame 1, 150 gives 50 - 25 + 1 =
            // 26, and 1 gives 50.
            fader->setFrame(static_cast<int>(std::floor(n - n * static_cast<double>(coolLeft_) / coolLength_)) + 1);
        }
        --coolLeft_;
    }
    // A cooldown of one step or none ends here too, rather than never.
    if (cooling_ && coolLeft_ <= 1) resetButton();
}

void HeroMagicIcon::resetButton() {
    // Clears the cooldown alone; applyLock keeps the button shut if mana is still short.
    cooling_ = false;
    applyLock();
    if (fader) fader->setFrame(fader->numFrames());
}

void HeroMagicIcon::remove() {
    if (removed_) return;
    removed_ = true;
    onCast_ = nullptr;
    // Takes the touch listener and the catcher off the stage. A timer from an earlier cast is left
    // to run, so that cast can still land.
    removeHideRect();
    if (button) button->removeSelf();
    button.reset();
    if (fader) EffectsEngine::removeAnimation(fader);
    fader.reset();
    if (model) model->removeSelf();
    model.reset();
}
