// Cues: the battle's small one-purpose visual and delayed pieces (the
// command objects of the battle's effects), each built with every argument
// of one effect and performed by execute, at once or spread over game steps.
// They are not the player's commands. Delays in
// game steps are game-step timers (they stand still while the battle is
// paused); only ShowWhiteRectCommand counts milliseconds. Angles convert
// with 3.14, as the game's art was laid out with it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/GameUnit.h"
#include "core/EffectsEngine.h"
#include "core/GameTimersManager.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

namespace Cues {

// Anything with an execute can be delayed by a TimeExecutor.
struct Cue {
    virtual ~Cue() = default;
    virtual void execute() = 0;
};
using CuePtr = std::shared_ptr<Cue>;

class AddEffectToUnits : public Cue {
public:
    AddEffectToUnits(double x, double y, double radius, std::string sheet, int team = TEAM_NOBODY,
                     bool sameTeam = false);
    void execute() override;
    double x, y, radius;  // radius scaled at construction
    std::string sheet;
    int team;
    bool sameTeam;
};

class AddText : public Cue, public std::enable_shared_from_this<AddText> {
public:
    using Done = std::function<void(const std::shared_ptr<AddText>&)>;
    static std::shared_ptr<AddText> create(const plat::GroupPtr& parent, std::string text, double x = 0,
                                           double y = 0, Done onDone = {});
    void execute() override;
    void remove();
    // What the bubble says (shown 10 steps after it appears).
    const std::string& text() const { return text_; }
    plat::GroupPtr model;
    std::shared_ptr<plat::Text> textField;
    AddText() = default;

private:
    std::weak_ptr<plat::Group> parent_;
    std::string text_;
    double x_ = 0, y_ = 0;
    Done onDone_;
    EffectSpritePtr back_;
    GameTimerPtr timer_;
    bool removed_ = false;
};

class CreateEffectElectric : public Cue {
public:
    CreateEffectElectric(double x1, double y1, double x2, double y2, std::string sheet, plat::GroupPtr parent);
    void execute() override { run(); }
    EffectSpritePtr run();
    double x1, y1, x2, y2;
    std::string sheet;
    plat::GroupPtr parent;
};

class CreateLineAnimation : public Cue {
public:
    CreateLineAnimation(double x1, double y1, double x2, double y2, std::string sheet, plat::GroupPtr parent);
    void execute() override { run(); }
    EffectSpritePtr run();
    double x1, y1, x2, y2;
    std::string sheet;
    plat::GroupPtr parent;
};

class CreateRoundEffect : public Cue {
public:
    CreateRoundEffect(double x, double y, std::string sheet, double radius, int count, double scale,
                      plat::GroupPtr parent, double angleOffset = 0, bool rotate = true, bool toBack = false);
    void execute() override;
    double x, y;
    std::string sheet;
    double radius;
    int count;
    double scale;
    plat::GroupPtr parent;
    double angleOffset;
    bool rotate, toBack;
    // Where execute put its effects (tests).
    std::vector<EffectSpritePtr> made;
};

class CreateRoundWaveEmiter : public Cue {
public:
    CreateRoundWaveEmiter(double x, double y, std::string sheet, plat::GroupPtr parent);
    void execute() override;
    double x, y;
    std::string sheet;
    plat::GroupPtr parent;
};

class CreateScaleRoundEmiter : public Cue {
public:
    CreateScaleRoundEmiter(double x, double y, std::string sheet, double radius, int count, plat::GroupPtr parent,
                           bool rotate = true, bool toBack = false, int rings = 5, int stepDelay = 1,
                           double turns = 0, bool sameScale = true);
    void execute() override;
    // The rings execute schedules, in order, and their delays (tests).
    std::vector<std::shared_ptr<CreateRoundEffect>> rings() const;
    std::vector<int> delays() const;
    double x, y;
    std::string sheet;
    double radius;
    int count;
    plat::GroupPtr parent;
    bool rotate, toBack;
    int ringCount, stepDelay;
    double turns;
    bool sameScale;
};

class GetPointsArray {
public:
    GetPointsArray(UnitPoint startPoint, UnitPoint endPoint, double minDist);
    // n = floor(length / minDist) points ending on endPoint; empty for a
    // spacing of 0 or less.
    std::vector<UnitPoint> execute() const;
    UnitPoint startPoint, endPoint;
    double minDist;
};

class ShowWayCommand : public Cue {
public:
    explicit ShowWayCommand(int lineNo) : line(lineNo) {}
    void execute() override;
    int line;
};

class ShowWhiteRectCommand : public Cue, public std::enable_shared_from_this<ShowWhiteRectCommand> {
public:
    using Done = std::function<void(const std::shared_ptr<ShowWhiteRectCommand>&)>;
    static std::shared_ptr<ShowWhiteRectCommand> create(double x, double y, double w, double h,
                                                        const plat::GroupPtr& parent, Done onDone = {},
                                                        std::vector<double> timings = {200, 300, 600, 1});
    void execute() override;
    void remove();
    std::shared_ptr<plat::Rect> rect;
    ShowWhiteRectCommand() = default;

private:
    void phase(int k);
    double x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    std::weak_ptr<plat::Group> parent_;
    Done onDone_;
    std::vector<double> timings_;
    plat::TransitionHandle tween_{};
    bool ended_ = false;
};

class TimeExecutor : public Cue {
public:
    using Done = std::function<void(const CuePtr&)>;
    TimeExecutor(CuePtr cue, int steps, Done onDone = {});
    void execute() override;
    CuePtr cue;
    int steps;
    Done onDone;
};

}  // namespace Cues
