// Sheet animations on screen: one-shot effects, looping animations, stills
// taken from a sheet frame, unit animations and multi-sequence objects.
// Every sprite made here is registered, so the battle can pause, speed up
// and clear them all at once, and so the sheet cache knows what is in use.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/UnitsLoader.h"
#include "platform/Display.h"
#include "platform/StepClock.h"

// An animated sprite made and registered by the effects service.
class EffectSprite : public plat::Sprite {
public:
    using plat::Sprite::Sprite;

    // The sheet name as loaded (after the "Effect" prefix rule), or the
    // unit type as the caller gave it.
    std::string type;
    // Set on stills and by owners on sprites that must stay still when the
    // battle resumes (frozen units): pauseAnimations leaves them alone.
    bool isPaused = false;

    // The one-shot listener, 0 when none (internal).
    int loopListener = 0;
    // Its place in the registry while registered (internal).
    size_t registryIndex = static_cast<size_t>(-1);
};
using EffectSpritePtr = std::shared_ptr<EffectSprite>;

namespace EffectsEngine {

// A sheet name or a numeric effect id; numbers are written as text.
struct SheetId {
    std::string text;
    SheetId(const char* s) : text(s ? s : "") {}
    SheetId(std::string s) : text(std::move(s)) {}
    SheetId(int n) : text(std::to_string(n)) {}
};

using OptD = std::optional<double>;

// Names shorter than 4 characters name the sheet "Effect" + name (the
// effect id 25 is the sheet "Effect25"); longer names are used as they are.
std::string effectSheetName(const std::string& name);

// ---- create ------------------------------------------------------------
// Null when the sheet can't be loaded (logged). A parent that is null, or
// not itself inside a group, is replaced by the default parent. Absent
// rotation and scales leave the sprite's own values.

// Playing, looping.
EffectSpritePtr createAnimation(double x, double y, const SheetId& name,
                                const plat::GroupPtr& parent = nullptr, OptD rotation = {},
                                OptD xScale = {}, OptD yScale = {});
// Plays its sheet once and removes itself. Note the parent comes last.
EffectSpritePtr createEffect(double x, double y, const SheetId& name, OptD rotation = {},
                             OptD xScale = {}, OptD yScale = {},
                             const plat::GroupPtr& parent = nullptr);
EffectSpritePtr createBitmapEffect(double x, double y, const SheetId& name, OptD rotation = {},
                                   OptD xScale = {}, OptD yScale = {},
                                   const plat::GroupPtr& parent = nullptr);
// A still: paused on frame (1-based), isPaused set.
EffectSpritePtr createSprite(double x, double y, const SheetId& name,
                             const plat::GroupPtr& parent = nullptr, int frame = 1,
                             OptD rotation = {}, OptD xScale = {}, OptD yScale = {});
// A unit sheet, playing "move2". A parent outside any group is still used.
EffectSpritePtr createUnitAnimation(double x, double y, const SheetId& unitType,
                                    const plat::GroupPtr& parent = nullptr, OptD rotation = {},
                                    OptD xScale = {}, OptD yScale = {});
// An object sheet with sequences "move1".., not started. No prefix rule; a
// parent outside any group is still used.
EffectSpritePtr createObject(double x, double y, const std::string& name,
                             const plat::GroupPtr& parent, const UnitsLoader::FrameRanges& ranges,
                             OptD rotation = {}, OptD xScale = {}, OptD yScale = {});

// A createEffect after the given number of game steps. The parent is held
// weakly: if it is gone by then the effect goes to the default parent.
// Style "alpha" fades the effect in to 0.9 over frame count × 10 ms.
void tCreateBitmapEffect(double x, double y, const SheetId& name, OptD rotation, OptD xScale,
                         OptD yScale, const plat::GroupPtr& parent, int steps,
                         const std::string& style = "");
// count delayed one-shots, interval steps apart, each at a random offset
// within ±dx, ±dy (drawn from the looks generator).
void createLiteEffects(double x, double y, const SheetId& name,
                       const plat::GroupPtr& parent = nullptr, int count = 7, int interval = 20,
                       const std::string& style = "", int dx = 0, int dy = 0);

// The record a delayed effect waits with, and its timer callback.
struct EffectRequest {
    double x = 0, y = 0;
    OptD rotation, xScale, yScale;
    std::string name;
    std::weak_ptr<plat::Group> parent;
    std::string style;
};
EffectSpritePtr tShoweffect(const EffectRequest& request);

// ---- registry ------------------------------------------------------------
// Where effects go by default and the step clock they keep (setStage,
// setStepClock). A battle owns its stage and hands it over while it lives,
// null at its end; without one the service keeps its own.
struct Stage {
    plat::GroupPtr defaultParent;
    std::weak_ptr<plat::StepClock> clock;
    std::weak_ptr<plat::Group> clockScope;
    bool scoped = false;
};
void useStage(Stage* stage);
void setStage(const plat::GroupPtr& group);
plat::GroupPtr defaultParent();

void removeAnimation(const plat::SpritePtr& sprite);
void clearAllEffects();
void checkAnimations();
void pauseAnimations(bool paused);
// Speed and ratio apply to sprites on the display clock only: a sprite on
// the battle's step clock keeps pace with the game steps as it is.
void updateAnimationSpeed(double speed);
void addAnimationsSpeed(double ratio);
double speedFactor();

// The battle's step clock, held weakly (the battle owns it): while it is
// set and alive, every sprite made here goes on it, and so does the fade-in
// of a delayed "alpha" effect. With a scope, only sprites placed inside
// that group do; the others (the gate's smoke, medal pop-ups, panels and
// shops over the battle) stay on the display clock. The battle passes its
// world group as the scope, and null at its end; sprites already made keep
// the clock they were given.
void setStepClock(plat::StepClockPtr clock, plat::GroupPtr scope = nullptr);
plat::StepClockPtr stepClock();
// Trims the sheet cache to the sheets of registered sprites and live buttons.
void unloadTrash();
// The sheets unloadTrash keeps: registered sprites' types, then buttons'.
std::vector<std::string> sheetsInUse();

const std::vector<EffectSpritePtr>& effectsArray();
bool isRegistered(const plat::Sprite* sprite);

// Clears the registry, speed factor, default parent and step clock (tests).
void reset();

}  // namespace EffectsEngine
