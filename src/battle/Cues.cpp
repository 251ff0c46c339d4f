/*
 * Plays the battle's short visual cues: effects on units, a timed text, stretched sprites, rings,
 * smoke and a white flash. Most hand their sprites straight to EffectsEngine, and whatever must
 * wait goes through GameTimersManager, which TimeExecutor wraps for other cues. AddText and
 * ShowWhiteRectCommand run over time, so they need a shared_ptr owner before execute and use a
 * flag to make late callbacks harmless. The text's timers hold it weakly, while a running flash
 * holds itself.
 */
#include "battle/Cues.h"

#include <cmath>

#include "battle/GameEngine.h"
#include "battle/Way.h"
#include "core/GameData.h"
#include "core/Utils.h"

namespace Cues {

namespace {

constexpr double kPi = 3.14;  // the game's own constant for angles
// Since 3.14 stands in for pi, a half turn from atan2 comes out near 180.09 degrees, not 180.
double deg(double rad) { return rad / kPi * 180; }
double rad(double d) { return d * kPi / 180; }

// Length and turn of a sprite stretched from (x1, y1) to (x2, y2); the
// quarter turn lines the sheet's long side up with the span.
struct Span {
    double len, rot;
};
// The angle is taken from the second point back to the first. From (0, 0) to (100, 0) the length
// is 100 and the turn about 180 - 90 = 90 degrees.
Span spanOf(double x1, double y1, double x2, double y2) {
    return {std::sqrt(Utils::dist2(x1, y1, x2, y2)), deg(std::atan2(y1 - y2, x1 - x2)) - 90};
}

}  // namespace

// ---- AddEffectToUnits --------------------------------------------------------

AddEffectToUnits::AddEffectToUnits(double x_, double y_, double r, std::string s, int t, bool same)
    : x(x_), y(y_), radius(r * GameData::SCALE_CONST), sheet(std::move(s)), team(t), sameTeam(same) {}

// The constructor has already multiplied the radius by SCALE_CONST, but not x and y. Each effect
// goes into the unit's own container, so a unit without one is skipped.
void AddEffectToUnits::execute() {
    for (const GameUnitPtr& u : GameEngine::getUnits(x, y, radius, team, sameTeam))
        if (u->mcGuyContainer)
            EffectsEngine::createEffect(u->hartPoint.x, u->hartPoint.y, sheet, 0.0, 1.0, 1.0, u->mcGuyContainer);
}

// ---- AddText -------------------------------------------------------------------

std::shared_ptr<AddText> AddText::create(const plat::GroupPtr& parent, std::string text, double x, double y,
                                         Done onDone) {
    auto c = std::make_shared<AddText>();
    c->parent_ = parent;
    c->text_ = std::move(text);
    c->x_ = x;
    c->y_ = y;
    c->onDone_ = std::move(onDone);
    return c;
}

// Runs as a chain of timers: the background at once, the text after 10 steps, its removal 58
// later, and the end 6 after that, 74 in all. With the parent gone or the cue removed it does
// nothing, and onDone is not called.
void AddText::execute() {
    auto parent = parent_.lock();
    if (!parent || removed_) return;
    model = plat::newGroup(parent.get());
    model->x = x_;
    model->y = y_;
    // A mirrored parent would mirror the text too; flipping the model again makes it readable.
    if (parent->xScale < 0) model->xScale = -1;
    back_ = EffectsEngine::createAnimation(0, 0, "bossTexts/mcSayTextBack", model, 0.0, 1.0, 1.0);
    // The timers keep only this weak pointer, so the caller must hold the cue or the chain stops
    // at its next step.
    std::weak_ptr<AddText> self = shared_from_this();
    timer_ = GameTimersManager::addTimer(10, [self] {
        auto c = self.lock();
        if (!c || c->removed_ || !c->model) return;
        c->textField = plat::newText(c->model.get(), c->text_, 40, -45, "Baldur", 14);
        c->textField->wrapWidth = 150;
        c->textField->color = {0, 0, 0, 1};
        c->timer_ = GameTimersManager::addTimer(58, [self] {
            auto c2 = self.lock();
            if (!c2 || c2->removed_) return;
            if (c2->textField) c2->textField->removeSelf();
            c2->textField.reset();
            c2->timer_ = GameTimersManager::addTimer(6, [self] {
                auto c3 = self.lock();
                if (!c3 || c3->removed_) return;
                // The callback is taken out and the cue cleared before it runs, so it sees a
                // finished cue and may call remove again without effect. c3 keeps the cue alive
                // until the callback returns.
                Done done = std::move(c3->onDone_);
                c3->remove();
                if (done) done(c3);
            });
        });
    });
}

// May be called at any time and more than once. It stops the pending timer and never calls onDone,
// so a text cut short ends silently.
void AddText::remove() {
    if (removed_) return;
    removed_ = true;
    GameTimersManager::removeTimer(timer_);
    timer_.reset();
    if (textField) textField->removeSelf();
    textField.reset();
    if (back_ && back_->parent()) EffectsEngine::removeAnimation(back_);
    back_.reset();
    if (model) model->removeSelf();
    model.reset();
    parent_.reset();
}

// ---- stretched effect and line ---------------------------------------------------

CreateEffectElectric::CreateEffectElectric(double ax, double ay, double bx, double by, std::string s,
                                           plat::GroupPtr p)
    : x1(ax), y1(ay), x2(bx), y2(by), sheet(std::move(s)), parent(std::move(p)) {}

// The stretch treats the sheet as 200 * SCALE_CONST long: a span of twice that gives a scale of 2
// along the length, with the width kept at 1.
EffectSpritePtr CreateEffectElectric::run() {
    const Span s = spanOf(x1, y1, x2, y2);
    auto e = EffectsEngine::createEffect(x1, y1, sheet, s.rot, 1.0, s.len / (200 * GameData::SCALE_CONST), parent);
    if (e) e->toBack();
    return e;
}

CreateLineAnimation::CreateLineAnimation(double ax, double ay, double bx, double by, std::string s, plat::GroupPtr p)
    : x1(ax), y1(ay), x2(bx), y2(by), sheet(std::move(s)), parent(std::move(p)) {}

// Here the sheet counts as 100 long with no SCALE_CONST, so a span of 250 gives 2.5.
EffectSpritePtr CreateLineAnimation::run() {
    const Span s = spanOf(x1, y1, x2, y2);
    auto e = EffectsEngine::createAnimation(x1, y1, sheet, parent, s.rot, 1.0, s.len / 100);
    if (e) e->toBack();
    return e;
}

// ---- rings -------------------------------------------------------------------------

CreateRoundEffect::CreateRoundEffect(double x_, double y_, std::string s, double r, int n, double sc,
                                     plat::GroupPtr p, double off, bool rot, bool back)
    : x(x_), y(y_), sheet(std::move(s)), radius(r), count(n), scale(sc), parent(std::move(p)), angleOffset(off),
      rotate(rot), toBack(back) {}

// Places count effects evenly on an ellipse flattened to 0.7 of its height. With count 4, radius
// 100, scale 1 and no offset they land near (0, -70), (100, 0), (0, 70) and (-100, 0) from the
// centre. Scale changes both the spread and the sprite size.
void CreateRoundEffect::execute() {
    if (!parent) {
        plat::log("NO PARENT for RoundEffect");
        return;
    }
    for (int i = 1; i <= count; ++i) {
        const double th = rad(360.0 / count * (i - 1) - (90 + angleOffset));
        const double dx = std::cos(th) * radius * scale;
        const double dy = std::sin(th) * radius * scale * 0.7;
        // Turns each sprite by the direction from its place to the centre, with the same quarter
        // turn as spanOf.
        const double rot = rotate ? deg(std::atan2(-dy, -dx)) - 90 : 0;
        auto e = EffectsEngine::createEffect(x + dx, y + dy, sheet, rot, scale, scale, parent);
        if (e && toBack) e->toBack();
        made.push_back(e);
    }
}

CreateRoundWaveEmiter::CreateRoundWaveEmiter(double x_, double y_, std::string s, plat::GroupPtr p)
    : x(x_), y(y_), sheet(std::move(s)), parent(std::move(p)) {}

void CreateRoundWaveEmiter::execute() {
    auto later = [&](CuePtr c, int steps) { TimeExecutor(std::move(c), steps).execute(); };
    // Ring i has i effects at radius 15 * i and starts after 3 * i steps, so the last has 10 at
    // radius 150 after 30. Step 8 adds a ring of five, and steps 3, 6 and 9 a single effect near
    // the centre.
    for (int i = 1; i <= 10; ++i) {
        const int delay = 3 * i;
        later(std::make_shared<CreateRoundEffect>(x, y, sheet, 15.0 * i, i, 1, parent, 21.6 * i, false, true), delay);
        if (i == 8) later(std::make_shared<CreateRoundEffect>(x, y, sheet, 75, 5, 1, parent, 129.6, false, true), delay);
        if (i % 3 == 0) later(std::make_shared<CreateRoundEffect>(x, y, sheet, 15, 1, 1, parent, 0, false, true), delay);
    }
}

CreateScaleRoundEmiter::CreateScaleRoundEmiter(double x_, double y_, std::string s, double r, int n, plat::GroupPtr p,
                                               bool rot, bool back, int ringsN, int delay, double t, bool same)
    : x(x_), y(y_), sheet(std::move(s)), radius(r), count(n), parent(std::move(p)), rotate(rot), toBack(back),
      ringCount(ringsN), stepDelay(delay), turns(t), sameScale(same) {}

// Unless sameScale is set, the scale shrinks the inner rings a second time inside
// CreateRoundEffect: with radius 100 and 4 rings, ring 2 gets radius 50 and scale 0.5, so it is
// drawn at 25. With sameScale it stays at 50.
std::vector<std::shared_ptr<CreateRoundEffect>> CreateScaleRoundEmiter::rings() const {
    std::vector<std::shared_ptr<CreateRoundEffect>> out;
    for (int i = 1; i <= ringCount; ++i) {
        const double s = sameScale ? 1.0 : static_cast<double>(i) / ringCount;
        out.push_back(std::make_shared<CreateRoundEffect>(x, y, sheet, radius * i / ringCount, count, s, parent,
                                                          360 * turns / ringCount * i, rotate, toBack));
    }
    return out;
}

// Must stay as long as rings(), because execute pairs the two by index. The first ring waits too:
// a stepDelay of 3 gives 3, 6, 9.
std::vector<int> CreateScaleRoundEmiter::delays() const {
    std::vector<int> out;
    for (int i = 1; i <= ringCount; ++i) out.push_back(stepDelay * i);
    return out;
}

void CreateScaleRoundEmiter::execute() {
    const auto rs = rings();
    const auto ds = delays();
    for (size_t i = 0; i < rs.size(); ++i) TimeExecutor(rs[i], ds[i]).execute();
}

// ---- points on a segment, smoke along a road -------------------------------------------

GetPointsArray::GetPointsArray(UnitPoint a, UnitPoint b, double d) : startPoint(a), endPoint(b), minDist(d) {}

// Leaves out the start and includes the end, with gaps no shorter than minDist. A length of 100
// with minDist 30 gives 3 points, at about 33.3, 66.7 and 100; a segment shorter than minDist
// gives none.
std::vector<UnitPoint> GetPointsArray::execute() const {
    std::vector<UnitPoint> out;
    // Written as a negation so that NaN is turned away along with zero and negatives.
    if (!(minDist > 0)) return out;
    const double len = std::sqrt(Utils::dist2(startPoint.x, startPoint.y, endPoint.x, endPoint.y));
    const double nf = std::floor(len / minDist);
    if (!std::isfinite(nf) || nf < 1) return out;
    // Capped while still a double, since casting a value too large for int is undefined.
    const int n = static_cast<int>(std::min(nf, 100000.0));
    for (int i = 1; i <= n; ++i)
        out.push_back({startPoint.x + (endPoint.x - startPoint.x) * i / n,
                       startPoint.y + (endPoint.y - startPoint.y) * i / n});
    return out;
}

// Takes every tenth point of the road and delays it by whole-number division: points 0, 10, 20 and
// 30 start after 0, 1, 3 and 5 steps. The point is copied into the timer, so the path need not
// outlive it.
void ShowWayCommand::execute() {
    const UnitPath& w = Way::getWay(GameData::get().CurrentLevel, line);
    for (size_t k = 0; k < w.size(); k += 10) {
        const int i = static_cast<int>(k) + 1;
        const UnitPoint p = w[k];
        GameTimersManager::addTimer(i / 6, [p] {
            EffectsEngine::createEffect(p.x * GameData::SCALE_CONST, p.y * GameData::SCALE_CONST, "effects/SmokeSmall");
        });
    }
}

// ---- white flash -------------------------------------------------------------------------

std::shared_ptr<ShowWhiteRectCommand> ShowWhiteRectCommand::create(double x, double y, double w, double h,
                                                                   const plat::GroupPtr& parent, Done onDone,
                                                                   std::vector<double> timings) {
    auto c = std::make_shared<ShowWhiteRectCommand>();
    c->x_ = x;
    c->y_ = y;
    c->w_ = w;
    c->h_ = h;
    c->parent_ = parent;
    c->onDone_ = std::move(onDone);
    // Three durations (fade in, hold, fade out), then the peak alpha. A list of another length is
    // replaced whole.
    if (timings.size() != 4) timings = {200, 300, 600, 1};
    c->timings_ = std::move(timings);
    return c;
}

void ShowWhiteRectCommand::execute() {
    auto parent = parent_.lock();
    rect = plat::newRect(parent ? parent.get() : nullptr, x_, y_, w_, h_);
    rect->fill = {1, 1, 1, 1};
    rect->alpha = timings_[3];
    phase(0);
}

// Phase 0 fades in, 1 holds by tweening to the alpha it already has, 2 fades out, and 3 ends the
// flash.
void ShowWhiteRectCommand::phase(int k) {
    if (ended_ || !rect) return;
    // The flash holds itself until it is over: its callers let go of it as
    // soon as it starts, and a rect left half faded would stay on for good.
    auto self = shared_from_this();
    if (k == 0) rect->alpha = 0;
    if (k > 2) {
        // Set before the callback, so a remove() from inside it returns at once and the rect is
        // taken down below.
        ended_ = true;
        Done done = std::move(onDone_);
        if (done) done(shared_from_this());
        if (rect) rect->removeSelf();
        rect.reset();
        return;
    }
    plat::Tween t;
    t.time = std::max(0.0, timings_[k]);
    t.alpha = k == 2 ? 0.0 : timings_[3];
    t.onComplete = [self, k] { self->phase(k + 1); };
    // A zero or negative duration jumps to its end value and goes on directly. With all three at
    // zero the whole flash, onDone included, is over before execute returns.
    if (t.time <= 0) {
        rect->alpha = *t.alpha;
        phase(k + 1);
        return;
    }
    tween_ = plat::transitionTo(rect, t);
}

// Cuts the flash short without calling onDone; after the end it does nothing.
void ShowWhiteRectCommand::remove() {
    if (ended_) return;
    ended_ = true;
    plat::cancelTransition(tween_);
    if (rect) rect->removeSelf();
    rect.reset();
}

// ---- delay -----------------------------------------------------------------------------------

TimeExecutor::TimeExecutor(CuePtr c, int s, Done d) : cue(std::move(c)), steps(s), onDone(std::move(d)) {}

// The timer gets its own copies of the cue and callback, so a temporary TimeExecutor will do.
// Negative steps count as 0, and with no cue the callback still runs, given null.
void TimeExecutor::execute() {
    CuePtr c = cue;
    Done d = onDone;
    GameTimersManager::addTimer(std::max(0, steps), [c, d] {
        if (c) c->execute();
        if (d) d(c);
    });
}

}  // namespace Cues
