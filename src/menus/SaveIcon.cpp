/*
 * Draws one save-slot card and reports what the player chose on it. loadState() drives it: it
 * removes the old state's controls, swaps the background and builds the controls of the new state.
 * Choices that start, continue or delete a game first put the card into the loading state and then
 * report, while asking for a deletion and declining it only switch states. Callbacks hold weak
 * pointers, so a tap that arrives after the card is gone does nothing more than play its sound.
 */
#include "menus/SaveIcon.h"

#include "core/SoundManager.h"
#include "platform/Runtime.h"

namespace {
constexpr const char* kLoadingBack = "SaveSystem/mcLoadingGameSlot";
constexpr const char* kCurrentBack = "SaveSystem/mcCurrentGameSlot";
constexpr const char* kDeleteBack = "SaveSystem/mcDeleteSlotWindow";
constexpr const char* kModeShower = "SaveSystem/mcGameModeShower";
constexpr const char* kHeroFace = "mapMenu/HeroRoundFace";
constexpr const char* kFont = "Baldur";
constexpr double kFontSize = 48;
constexpr double kPlateW = 472, kPlateH = 124;  // the plate within its 480 x 126 cell

void tapSound() { SoundManager::playSound("sndButtonOwer"); }
}  // namespace

SaveIconPtr SaveIcon::create(const plat::GroupPtr& parent, double x, double y, ActionFn onAction, int slot) {
    // The card must be in a shared_ptr before loadState() runs, since that takes a weak pointer to
    // it; a constructor could not do this.
    auto icon = std::make_shared<SaveIcon>();
    icon->group = plat::newGroup(parent.get());
    icon->group->name = "SaveIcon" + std::to_string(slot);
    icon->group->x = x;
    icon->group->y = y;
    icon->onAction_ = std::move(onAction);
    icon->slot_ = slot;
    icon->loadState(LOADING_STATE);
    return icon;
}

void SaveIcon::initCurrentSlot(int slot, int heroLevel, int levelsComplete, int difficulty, int heroNum) {
    // The figures are stored before the switch because buildContinue() reads them. They also stay
    // for later, when the player declines a deletion and the card is rebuilt from them.
    slot_ = slot;
    heroLevel_ = heroLevel;
    levelsComplete_ = levelsComplete;
    difficulty_ = difficulty;
    heroNum_ = heroNum;
    loadState(CONTINUE_GAME_STATE);
}

void SaveIcon::initNewGame() { loadState(NEW_GAME_STATE); }
void SaveIcon::initLoading() { loadState(LOADING_STATE); }

// Takes down the controls of whichever state is up; each pointer is tested, as a state fills only
// some of them. Sprites go back through EffectsEngine, which made them. The background is left to
// setBack().
void SaveIcon::removeControls() {
    for (ButtonPtr* b : {&newGameButton, &deleteButton, &yesButton, &noButton}) {
        if (*b) (*b)->removeSelf();
        b->reset();
    }
    for (EffectSpritePtr* sp : {&modeShower, &heroFace}) {
        if (*sp) EffectsEngine::removeAnimation(*sp);
        sp->reset();
    }
    for (auto* t : {&heroLevelText, &levelsText}) {
        if (*t) (*t)->removeSelf();
        t->reset();
    }
    if (fallbackPlate) fallbackPlate->removeSelf();
    fallbackPlate.reset();
}

// A null sheet leaves the card without a background, as the new-game state wants. The creation may
// also yield nothing, and buildContinue() allows for that.
void SaveIcon::setBack(const char* sheet) {
    if (back) EffectsEngine::removeAnimation(back);
    back.reset();
    if (!sheet) return;
    back = EffectsEngine::createAnimation(0, 0, sheet, group);
    // Keeps the picture behind the controls that share the group.
    if (back) back->toBack();
}

void SaveIcon::report(const char* action) {
    // Held for the call: the panel may remove this card while it answers.
    auto self = shared_from_this();
    if (onAction_) onAction_(action, slot_);
}

void SaveIcon::buildContinue() {
    modeShower = EffectsEngine::createSprite(0, 12, kModeShower, group, difficulty_);
    heroFace = EffectsEngine::createSprite(-176, 11, kHeroFace, group, heroNum_, {}, 0.82, 0.82);
    heroLevelText = plat::newText(group.get(), std::to_string(heroLevel_), -116, 11, kFont, kFontSize);
    heroLevelText->name = "heroLevel";
    levelsText = plat::newText(group.get(), std::to_string(levelsComplete_), 178, 11, kFont, kFontSize);
    levelsText->name = "levelsComplete";
    std::weak_ptr<SaveIcon> weak = weak_from_this();
    deleteButton = Button::create(
        "buttons/SaveSystem/btnDeleteSlot",
        [weak](const ButtonPtr&) {
            tapSound();
            if (auto self = weak.lock()) self->loadState(REMOVE_SLOT_STATE);
        },
        group, {}, 290, 0);
    // The slot plate itself continues the game, on a touch that ends on it.
    // Without its picture an invisible plate of the same size stands in, so
    // a saved game can always be continued.
    plat::ObjectPtr plate = back;
    if (!plate) {
        auto stand = plat::newRect(group.get(), 0, 0, kPlateW, kPlateH);
        stand->isVisible = false;
        stand->isHitTestable = true;
        stand->toBack();
        fallbackPlate = stand;
        plate = stand;
    }
    // In the normal case the listener sits on the background itself, so it goes when setBack()
    // replaces that picture for the next state.
    plate->addTouchListener([weak](const plat::TouchEvent& e) {
        if (e.phase != plat::TouchPhase::Ended) return true;
        auto self = weak.lock();
        // A touch may end after the card has moved on, for instance to the delete question; it
        // must not continue the game then.
        if (!self || self->state_ != CONTINUE_GAME_STATE) return true;
        tapSound();
        // Switching before reporting takes the controls away, so a second tap cannot report again.
        // It must come first also because the panel may remove the card during the report.
        self->loadState(LOADING_STATE);
        self->report(CONTINUE_GAME);
        return true;
    });
}

void SaveIcon::loadState(const std::string& state) {
    // Asking for the state already shown rebuilds nothing, and a removed card refuses every
    // change, its group being gone.
    if (removed_ || state == state_) return;
    if (state != LOADING_STATE && state != NEW_GAME_STATE && state != CONTINUE_GAME_STATE &&
        state != REMOVE_SLOT_STATE) {
        plat::log("SaveIcon: unknown state '" + state + "'");
        return;
    }
    // Runs only once the name is known to be valid, so an unknown state leaves the card as it was.
    removeControls();
    state_ = state;
    std::weak_ptr<SaveIcon> weak = weak_from_this();
    if (state == LOADING_STATE) {
        setBack(kLoadingBack);
    } else if (state == NEW_GAME_STATE) {
        setBack(nullptr);
        newGameButton = Button::create(
            "buttons/SaveSystem/btnNewGame",
            [weak](const ButtonPtr&) {
                tapSound();
                auto self = weak.lock();
                if (!self) return;
                self->loadState(LOADING_STATE);
                self->report(NEW_GAME);
            },
            group, {}, 0, 0);
    } else if (state == CONTINUE_GAME_STATE) {
        setBack(kCurrentBack);
        buildContinue();
    } else if (state == REMOVE_SLOT_STATE) {
        setBack(kDeleteBack);
        yesButton = Button::create(
            "buttons/SaveSystem/BtnYesDelSlot",
            [weak](const ButtonPtr&) {
                tapSound();
                auto self = weak.lock();
                if (!self) return;
                self->loadState(LOADING_STATE);
                self->report(REMOVE_SLOT);
            },
            group, {}, -174, 0);
        noButton = Button::create(
            "buttons/SaveSystem/BtnNoDelSlot",
            [weak](const ButtonPtr&) {
                tapSound();
                // Goes back without a report, so the owner never learns that a deletion was
                // considered.
                if (auto self = weak.lock()) self->loadState(CONTINUE_GAME_STATE);
            },
            group, {}, 174, 0);
    }
}

void SaveIcon::removeSelf() {
    if (removed_) return;
    // Controls and background are removed one by one before the group, so that the sprites are
    // released through EffectsEngine. A second call returns at the top.
    removeControls();
    setBack(nullptr);
    if (group) group->removeSelf();
    group.reset();
    removed_ = true;
}
