// One slot card of the save-slot panel: a new-game button, or the slot's
// summary (hero face, hero level, difficulty, levels complete) with a delete
// button, or the delete question, or a waiting animation while an action
// chosen on it runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/EffectsEngine.h"
#include "platform/Display.h"
#include "widgets/Button.h"

class SaveIcon;
using SaveIconPtr = std::shared_ptr<SaveIcon>;

class SaveIcon : public std::enable_shared_from_this<SaveIcon> {
public:
    static constexpr const char* LOADING_STATE = "LOADING_STATE";
    static constexpr const char* NEW_GAME_STATE = "NEW_GAME_STATE";
    static constexpr const char* CONTINUE_GAME_STATE = "CONTINUE_GAME_STATE";
    static constexpr const char* REMOVE_SLOT_STATE = "REMOVE_SLOT_STATE";

    // Actions reported to the panel.
    static constexpr const char* NEW_GAME = "NEW_GAME";
    static constexpr const char* CONTINUE_GAME = "CONTINUE_GAME";
    static constexpr const char* REMOVE_SLOT = "REMOVE_SLOT";

    using ActionFn = std::function<void(const std::string& action, int slot)>;

    // A card at (x, y) in the parent, in the loading state.
    static SaveIconPtr create(const plat::GroupPtr& parent, double x, double y, ActionFn onAction, int slot);

    // Stores the summary values and shows them.
    void initCurrentSlot(int slot, int heroLevel, int levelsComplete, int difficulty, int heroNum);
    void initNewGame();
    void initLoading();
    // Entering the state the card is already in does nothing.
    void loadState(const std::string& state);
    void removeSelf();

    const std::string& state() const { return state_; }
    int slot() const { return slot_; }
    int heroLevel() const { return heroLevel_; }
    int levelsComplete() const { return levelsComplete_; }
    int difficulty() const { return difficulty_; }
    int heroNum() const { return heroNum_; }

    // What the card shows now (null when the state has none).
    plat::GroupPtr group;
    EffectSpritePtr back;
    EffectSpritePtr modeShower, heroFace;
    std::shared_ptr<plat::Text> heroLevelText, levelsText;
    ButtonPtr newGameButton, deleteButton, yesButton, noButton;
    // Takes the plate's touches when its picture could not be made.
    std::shared_ptr<plat::Rect> fallbackPlate;

    SaveIcon() = default;  // use create

private:
    void removeControls();
    void setBack(const char* sheet);
    void buildContinue();
    void report(const char* action);

    ActionFn onAction_;
    std::string state_;
    int slot_ = 0;
    int heroLevel_ = 0, levelsComplete_ = 0, difficulty_ = 1, heroNum_ = 1;
    bool removed_ = false;
};
