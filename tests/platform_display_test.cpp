// Display tree: hit order, masks, visibility, removal, transforms, sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/Display.h"
#include "platform/Runtime.h"

namespace {

// Builds small display trees, touches or animates them, and compares what the tree reports with a
// result worked out by hand or kept in a plain list. Objects made by box() write each touch they
// hear to log_, which shows who was asked and in what order, while names() turns a hit test into
// the same kind of readable list. Groups made by newGroup() without a parent stand on the stage
// and take part in hit tests, so tests that build several trees at one point remove each before
// the next.
class PlatformDisplay : public tv_test::HeadlessTest {
protected:
    // A rect that records its name in log_ and answers `consume`.
    std::shared_ptr<plat::Rect> box(plat::Group* parent, const std::string& name, double x, double y, double w,
                                    double h, bool consume) {
        // x and y are the centre: a box of 100 x 100 at 100, 100 covers 50 to 150 both ways.
        auto r = plat::newRect(parent, x, y, w, h);
        r->name = name;
        // The name is copied into the listener, because the parameter is only a reference and the
        // listener lives on after this call.
        r->addTouchListener([this, name, consume](const plat::TouchEvent& e) {
            // Logged before the answer is given, so a touch that is passed on shows up as well as
            // one that is consumed.
            log_.push_back(name + (e.phase == plat::TouchPhase::Began ? ":began" : e.phase == plat::TouchPhase::Moved ? ":moved" : e.phase == plat::TouchPhase::Ended ? ":ended" : ":cancelled"));
            return consume;
        });
        return r;
    }
    // Keeps the order it is given, which for a hit test is topmost first.
    static std::vector<std::string> names(const std::vector<plat::DisplayObject*>& v) {
        std::vector<std::string> out;
        for (auto* o : v) out.push_back(o->name);
        return out;
    }
    std::vector<std::string> log_;
};

TEST_F(PlatformDisplay, GroupsTakeTheTouchesTheirChildrenPassOn) {
    auto layer = plat::newGroup();
    layer->name = "layer";
    layer->addTouchListener([](const plat::TouchEvent&) { return true; });
    box(layer.get(), "unit", 100, 100, 40, 40, false);
    plat::newRect(layer.get(), 300, 300, 40, 40);  // listens to nothing, still counts as the layer's area

    // The unit comes before its group, though it will not consume the touch: a hit test lists who
    // would be asked, not who accepts.
    EXPECT_EQ(names(plat::hitTest(100, 100)), (std::vector<std::string>{"unit", "layer"}));
    EXPECT_EQ(names(plat::hitTest(300, 300)), (std::vector<std::string>{"layer"}));
    // The point lies between the two children, inside the box around both (80 to 320) but on
    // neither, so a group is hit only where a child is.
    EXPECT_TRUE(plat::hitTest(200, 200).empty());
}

TEST_F(PlatformDisplay, HitsTopMostFirstAndPassesUntilConsumed) {
    auto g = plat::newGroup();
    box(g.get(), "bottom", 100, 100, 100, 100, true);
    auto mid = box(g.get(), "mid", 100, 100, 100, 100, false);
    auto ghost = box(g.get(), "ghost", 100, 100, 100, 100, false);
    ghost->isVisible = false;
    // This alone keeps an invisible object in the hit test; hidden below lacks it and drops out.
    ghost->isHitTestable = true;
    auto hidden = box(g.get(), "hidden", 100, 100, 100, 100, true);
    hidden->alpha = 0;  // invisible and not hit-testable: must not swallow
    plat::newRect(g.get(), 100, 100, 100, 100);  // no listener: no part in it

    EXPECT_EQ(names(plat::hitTest(100, 100)), (std::vector<std::string>{"ghost", "mid", "bottom"}));
    EXPECT_TRUE(plat::hitTest(160, 100).empty());

    int stageCalls = 0;
    // Runs only when no object has consumed the touch, and gets no target. Here bottom consumes
    // the first touch, so the count stays 0 until the last part of the test.
    plat::addRuntimeTouchListener([&](const plat::TouchEvent& e) {
        EXPECT_EQ(e.target, nullptr);
        ++stageCalls;
        return true;
    });
    plat::injectTouch(plat::TouchPhase::Began, 120, 80);
    EXPECT_EQ(log_, (std::vector<std::string>{"ghost:began", "mid:began", "bottom:began"}));
    EXPECT_EQ(stageCalls, 0);

    // Order follows the children: the bottom one brought to the front is hit first.
    g->child(0)->toFront();
    EXPECT_EQ(names(plat::hitTest(100, 100)).front(), "bottom");
    // With bottom moved up, mid is already the lowest child, so this also covers toBack() on a
    // child that has nowhere to go.
    mid->toBack();
    EXPECT_EQ(names(plat::hitTest(100, 100)).back(), "mid");

    // Nothing consumes: the stage listener gets it last.
    log_.clear();
    // Takes the earlier group off the stage so that only the new box can answer. The runtime
    // listener is not part of the tree and stays.
    plat::stage()->clear();
    box(plat::stage().get(), "only", 500, 500, 10, 10, false);
    plat::injectTouch(plat::TouchPhase::Began, 500, 500);
    EXPECT_EQ(log_, std::vector<std::string>{"only:began"});
    EXPECT_EQ(stageCalls, 1);
}

TEST_F(PlatformDisplay, InvisibleGroupHidesItsChildrenFromTouches) {
    auto g = plat::newGroup();
    auto r = box(g.get(), "child", 50, 50, 20, 20, true);
    // The child's own flag does not help while its group is invisible; the group needs the flag
    // itself, as the next step shows.
    r->isHitTestable = true;
    g->isVisible = false;
    EXPECT_TRUE(plat::hitTest(50, 50).empty());
    g->isHitTestable = true;
    EXPECT_EQ(names(plat::hitTest(50, 50)), std::vector<std::string>{"child"});
    g->isVisible = true;
    // Alpha 0 counts as invisible, just as isVisible = false does.
    g->alpha = 0;
    g->isHitTestable = false;
    EXPECT_TRUE(plat::hitTest(50, 50).empty());
}

// Left half white: only touches on the left half of the mask's box hit.
std::shared_ptr<plat::Mask> leftHalfMask(int w, int h) {
    // One brightness value per pixel, row by row: 255 lets a touch through and 0 stops it. For an
    // odd width w / 2 rounds down, so the middle column stays black.
    std::vector<uint8_t> lum(static_cast<size_t>(w * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) lum[static_cast<size_t>(y * w + x)] = 255;
    return plat::Mask::fromPixels(w, h, lum);
}

TEST_F(PlatformDisplay, MasksLimitTouchesOfObjectsAndGroups) {
    auto r = box(plat::stage().get(), "masked", 200, 200, 100, 100, true);
    // The box spans x 150 to 250 and the mask passes 150 to 200, so 170 hits and 230 does not.
    r->setMask(leftHalfMask(100, 100));
    EXPECT_EQ(names(plat::hitTest(170, 200)), std::vector<std::string>{"masked"});
    EXPECT_TRUE(plat::hitTest(230, 200).empty());
    // Switches the mask off for touches only, and the right half hits again.
    r->isHitTestMasked = false;
    EXPECT_EQ(plat::hitTest(230, 200).size(), 1u);

    // A masked group: its children hit only where the group's mask passes,
    // and the mask follows the group's scale and its maskX.
    auto g = plat::newGroup();
    g->x = 600;
    g->y = 400;
    // A content x becomes local as (x - 600) / 2, so 618 is 9 and 630 is 15.
    g->xScale = g->yScale = 2;
    g->setMask(leftHalfMask(40, 40));
    g->maskX = 10;  // box spans local x -10..30, passing -10..10
    box(g.get(), "inner", 0, 0, 60, 10, true);  // content x 540..660
    EXPECT_EQ(plat::hitTest(590, 400).size(), 1u);   // local -5
    EXPECT_EQ(plat::hitTest(618, 400).size(), 1u);   // local 9
    EXPECT_TRUE(plat::hitTest(630, 400).empty());    // local 15: masked
    EXPECT_TRUE(plat::hitTest(570, 400).empty());    // local -15: outside the mask
}

TEST_F(PlatformDisplay, RemovalInsideOwnListenerAndAfterwards) {
    auto g = plat::newGroup();
    auto child = plat::newRect(g.get(), 10, 10, 20, 20);
    auto button = plat::newRect(plat::stage().get(), 300, 300, 50, 50);
    // Weak on purpose: a listener holding a shared pointer to its own button would keep the button
    // alive for ever, and the expired() check below could not hold.
    std::weak_ptr<plat::Rect> weakButton = button;
    int calls = 0, second = 0;
    button->addTouchListener([&](const plat::TouchEvent&) {
        ++calls;
        auto b = weakButton.lock();
        b->removeSelf();
        // The second call finds the button already removed and must do nothing.
        b->removeSelf();
        return false;  // passing on after removal must not reach our second listener
    });
    button->addTouchListener([&](const plat::TouchEvent&) { return ++second, true; });
    button.reset();  // the stage held the only owner
    plat::injectTouch(plat::TouchPhase::Began, 300, 300);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 0);
    // The touch has ended and nothing may still hold the button, neither the stage nor the
    // dispatch that was calling it.
    EXPECT_TRUE(weakButton.expired());

    // A removed group takes its children with it; they stay usable but dead.
    g->removeSelf();
    EXPECT_TRUE(child->removed());
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_FALSE(child->onStage());
    // A removed object refuses listeners and answers 0. The insert below is refused too, and the
    // last two calls have no expectation because they only have to do nothing.
    EXPECT_EQ(child->addTouchListener([](const plat::TouchEvent&) { return true; }), 0);
    plat::stage()->insert(child);
    EXPECT_EQ(plat::stage()->indexOf(child.get()), -1);
    child->toFront();
    child->removeSelf();

    // A child outliving its dropped parent no longer points at it.
    auto p = std::make_shared<plat::Group>();
    auto orphan = plat::newRect(p.get(), 0, 0, 5, 5);
    p.reset();
    EXPECT_EQ(orphan->parent(), nullptr);
}

TEST_F(PlatformDisplay, TransformsAnchorsAndBounds) {
    auto g = plat::newGroup();
    g->x = 100;
    g->y = 50;
    g->xScale = 2;
    g->yScale = 2;
    g->rotation = 90;  // clockwise on screen: local +x points down
    // Its centre is 10 along local x; scaled that is 20, and the turn makes it 20 down, so the
    // centre lands on 100, 70. The 20 x 10 rect becomes 40 x 20, and turned it spans 20 across (90
    // to 110) and 40 down (50 to 90).
    auto r = plat::newRect(g.get(), 10, 0, 20, 10);
    plat::Point c = r->localToContent(0, 0);
    EXPECT_NEAR(c.x, 100, 1e-9);
    EXPECT_NEAR(c.y, 70, 1e-9);
    plat::Point l = r->contentToLocal(c.x, c.y);
    EXPECT_NEAR(l.x, 0, 1e-9);
    EXPECT_NEAR(l.y, 0, 1e-9);
    plat::Bounds b = r->contentBounds();
    EXPECT_NEAR(b.xMin, 90, 1e-9);
    EXPECT_NEAR(b.xMax, 110, 1e-9);
    EXPECT_NEAR(b.yMin, 50, 1e-9);
    EXPECT_NEAR(b.yMax, 90, 1e-9);

    // Anchor 0 puts the object's top left on x, y.
    auto tl = plat::newRect(nullptr, 300, 300, 40, 20);
    // The far corner is then x and y plus the full size: 300 + 20 gives the yMax of 320.
    tl->anchorX = tl->anchorY = 0;
    b = tl->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 300);
    EXPECT_DOUBLE_EQ(b.yMax, 320);

    // A group places its origin at x, y; with anchorChildren it centres its children.
    auto ag = plat::newGroup();
    plat::newRect(ag.get(), 50, 50, 100, 100)->anchorX = 0;  // children span x 50..150, y 0..100
    ag->x = 500;
    ag->y = 500;
    b = ag->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 550);
    EXPECT_DOUBLE_EQ(ag->width(), 100);
    // The children no longer keep their offset of 50 from the origin: their 100 x 100 box is
    // centred on 500, 500 and starts at 450 both ways.
    ag->anchorChildren = true;
    b = ag->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 450);
    EXPECT_DOUBLE_EQ(b.yMin, 450);
}

// ---- sprites ----

plat::SheetLayout fourFrames() {
    // Four frames of 10 x 10 side by side, at x 0, 10, 20 and 30.
    plat::SheetLayout l;
    for (int i = 0; i < 4; ++i) {
        plat::SheetFrame f;
        f.x = i * 10;
        f.width = f.height = 10;
        l.frames.push_back(f);
    }
    return l;
}

TEST_F(PlatformDisplay, SpriteEventsAndTimeScale) {
    auto sheet = plat::ImageSheet::create("images/none/missing.png", fourFrames());
    EXPECT_TRUE(sheet->atlasMissing());
    // Each sequence is a name, its first sheet frame and its length, so walk uses sheet frames 1
    // to 3 and idle only 4. The missing picture does not matter, since the steps need just the
    // layout.
    auto s = plat::newSprite(nullptr, sheet, {{"walk", 1, 3}, {"idle", 4, 1}});
    std::weak_ptr<plat::ImageSheet> weakSheet = sheet;
    sheet.reset();  // the sprite keeps its sheet
    EXPECT_FALSE(weakSheet.expired());
    std::string events;
    s->addSpriteListener([&](const plat::SpriteEvent& e) {
        events += e.phase == plat::SpritePhase::Next ? 'N' : 'L';
        events += std::to_string(e.target->frame());
    });
    plat::runFrames(2);
    EXPECT_EQ(events, "");  // not playing yet
    s->play();
    plat::runFrames(4);
    // One step a frame at time scale 1. The step from the last frame back to frame 1 is reported
    // as a loop, not as a next.
    EXPECT_EQ(events, "N2N3L1N2");
    EXPECT_EQ(s->sheetFrame(), 2);

    events.clear();
    s->timeScale = 3;
    plat::runFrames(1);
    // Three steps fall into a single frame, and each still has its own event in order.
    EXPECT_EQ(events, "N3L1N2");

    events.clear();
    s->timeScale = 0.5;
    plat::runFrames(4);
    // Four frames at half speed make two steps, so the fraction has to carry over between frames.
    EXPECT_EQ(events, "N3L1");

    events.clear();
    // Three thirds must add up to one whole step; a sum left just short of 1 by rounding would
    // give no event.
    s->timeScale = 1.0 / 3;
    plat::runFrames(3);
    EXPECT_EQ(events, "N2");

    s->setSequence("idle");
    // frame() counts within the sequence and sheetFrame() within the sheet, so frame 1 of idle is
    // sheet frame 4.
    EXPECT_EQ(s->sheetFrame(), 4);
    s->setSequence("nope");  // kept
    EXPECT_EQ(s->sequence(), "idle");
    s->setSequence("walk");
    // Walk has three frames, so 9 is held to 3.
    s->setFrame(9);
    EXPECT_EQ(s->frame(), 3);

    // Off the stage it stands still.
    events.clear();
    s->timeScale = 1;
    // This group is not on the stage, and the insert moves the sprite off the stage with it.
    auto holder = std::make_shared<plat::Group>();
    holder->insert(s);
    plat::runFrames(3);
    EXPECT_EQ(events, "");
}

TEST_F(PlatformDisplay, SpriteMayRemoveItselfInItsEvent) {
    auto s = plat::newSprite(nullptr, plat::ImageSheet::create("images/none.png", fourFrames()), {{"a", 1, 2}});
    std::weak_ptr<plat::Sprite> weak = s;
    int events = 0;
    // The first step gives a next to frame 2, the second a loop back to 1, where the sprite
    // removes itself. The other three of the five steps must not be delivered, so the count stays
    // 2.
    s->addSpriteListener([&](const plat::SpriteEvent& e) {
        ++events;
        if (e.phase == plat::SpritePhase::Loop) e.target->removeSelf();
    });
    s->timeScale = 5;  // more steps are pending when it goes
    s->play();
    // Leaves the stage as the only owner, so the removal inside the event gives up the last
    // lasting reference to a sprite that is still being stepped.
    s.reset();
    plat::runFrames(3);
    EXPECT_EQ(events, 2);
    EXPECT_TRUE(weak.expired());
}

// Many children leaving one group in one frame (a burst of effects ending
// together), mixed with restacking and insertions: after each pattern the
// group's order, every child's index and the hit order are those of a plain
// list edited one step at a time.
TEST_F(PlatformDisplay, ManyRemovalsKeepOrderAndHitsOfAPlainList) {
    enum Kind { Remove, Front, Back, InsertAt, Read };
    struct Op {
        Kind kind;
        int a;  // a child's number (Remove, Front, Back) or an index (InsertAt)
    };
    constexpr int kN = 300;
    auto each = [](int from, int to, int step, Kind k) {
        std::vector<Op> ops;
        // The end is exclusive in both directions: from 299 to 149 by -1 yields 299 down to 150.
        for (int i = from; step > 0 ? i < to : i > to; i += step) ops.push_back({k, i});
        return ops;
    };
    auto join = [](std::vector<std::vector<Op>> parts) {
        std::vector<Op> ops;
        for (auto& p : parts) ops.insert(ops.end(), p.begin(), p.end());
        return ops;
    };
    std::vector<Op> scattered;
    // A fixed formula in place of random numbers, so each run removes the same children: 7, 270,
    // 101, 148 and so on. It comes round again after 60 steps, so the remaining 90 removals hit
    // children that are already gone.
    for (int i = 0, k = 7; i < kN / 2; ++i, k = (k * 37 + 11) % kN) scattered.push_back({Remove, k});
    const struct {
        const char* name;
        std::vector<Op> ops;
    } table[] = {
        {"every other", each(0, kN, 2, Remove)},
        {"the bottom half", each(0, kN / 2, 1, Remove)},
        {"the top half, from the top down", each(kN - 1, kN / 2 - 1, -1, Remove)},
        {"all but the last", each(0, kN - 1, 1, Remove)},
        {"all", each(0, kN, 1, Remove)},
        {"scattered, some twice", scattered},
        {"removals read between", join({each(0, 50, 1, Remove), {{Read, 0}}, each(100, 150, 1, Remove)})},
        {"restacked while others leave",
         join({each(0, 100, 3, Remove), each(1, 100, 3, Front), each(2, 100, 3, Back), each(150, 200, 1, Remove)})},
        {"new ones in the middle while others leave",
         join({each(0, 100, 1, Remove), {{InsertAt, 10}, {InsertAt, 0}}, each(200, 250, 1, Remove),
               {{InsertAt, 120}, {InsertAt, 10000}}, each(250, 300, 2, Remove)})},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        auto g = plat::newGroup();
        std::vector<std::shared_ptr<plat::Rect>> kids;
        // The model: names from bottom to top, edited alongside the group.
        std::vector<std::string> plain;
        for (int i = 0; i < kN; ++i) {
            kids.push_back(box(g.get(), "c" + std::to_string(i), 500, 400, 20, 20, false));
            plain.push_back(kids.back()->name);
        }
        int made = 0;
        for (const Op& op : row.ops) {
            auto at = [&](const std::string& n) { return std::find(plain.begin(), plain.end(), n); };
            // For InsertAt and Read the number is not a child's, and an index such as 10000 would
            // reach past the end of kids.
            const std::string n = op.kind == InsertAt || op.kind == Read ? std::string() : kids[op.a]->name;
            switch (op.kind) {
                case Remove:
                    kids[op.a]->removeSelf();
                    // A child removed twice is no longer in the list, and erasing at end() is not
                    // allowed.
                    if (at(n) != plain.end()) plain.erase(at(n));
                    break;
                case Front:
                    kids[op.a]->toFront();
                    if (at(n) != plain.end()) plain.erase(at(n)), plain.push_back(n);
                    break;
                case Back:
                    kids[op.a]->toBack();
                    if (at(n) != plain.end()) plain.erase(at(n)), plain.insert(plain.begin(), n);
                    break;
                case InsertAt: {
                    auto r = plat::newRect(nullptr, 500, 400, 20, 20);
                    r->name = "new" + std::to_string(made++);
                    r->addTouchListener([](const plat::TouchEvent&) { return false; });
                    g->insert(static_cast<size_t>(op.a), r);
                    // An index past the end, such as 10000, puts the new child on top.
                    plain.insert(plain.begin() + std::min<size_t>(op.a, plain.size()), r->name);
                    break;
                }
                case Read:
                    // The count must already leave out the children removed just before it.
                    EXPECT_EQ(g->numChildren(), plain.size());
                    break;
            }
        }
        // Three views of the group are compared with the model: its children in order, the index
        // it gives for each, and the hit order, which is the list reversed.
        std::vector<std::string> order;
        for (const auto& k : g->children()) order.push_back(k->name);
        EXPECT_EQ(order, plain);
        for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(g->indexOf(g->child(i).get()), static_cast<int>(i));
        for (const auto& k : kids) {
            // kids still owns the removed ones, so they can be asked about; none may be found at
            // an index.
            if (!k->removed()) continue;
            EXPECT_EQ(g->indexOf(k.get()), -1);
        }
        const std::vector<std::string> topFirst(plain.rbegin(), plain.rend());
        EXPECT_EQ(names(plat::hitTest(500, 400)), topFirst);
        // All rows use the same point, so a group left standing would show up in the next row's
        // hit test.
        g->removeSelf();
    }
}

// Children moving between groups, restacked at an index, sorted or cleared
// while slots emptied by earlier removals are still open, and groups removed
// while holding such slots: each row ends with both groups ordered, indexed
// and hit as two plain lists edited one step at a time.
TEST_F(PlatformDisplay, MovesSortsAndGroupRemovalsMatchPlainLists) {
    enum Kind { Remove, Move, Sort, Clear, Drop };
    struct Op {
        // Rows fill these fields by position, so a Sort, Clear or Drop carries a child number that
        // is not used: {Drop, 0, 1} drops group 1.
        Kind kind;
        int child = 0;   // Remove, Move
        int group = 0;   // Move's target, Sort, Clear, Drop: 0 or 1
        size_t at = 0;   // Move's index
    };
    constexpr int kN = 40;
    const struct {
        const char* name;
        std::vector<Op> ops;
    } table[] = {
        {"to the other group with slots open in both",
         {{Remove, 3}, {Remove, 5}, {Move, 7, 1, 0}, {Remove, 30}, {Move, 8, 1, 1}, {Move, 31, 0, 2}}},
        {"back and forth onto a pending slot",
         {{Remove, 0}, {Remove, 1}, {Move, 2, 1, 100}, {Move, 2, 0, 0}, {Move, 2, 1, 0}, {Move, 2, 0, 5}}},
        {"restacked within its group below, at and past open slots",
         {{Remove, 10}, {Remove, 11}, {Move, 12, 0, 10}, {Move, 4, 0, 30}, {Move, 19, 0, 17}, {Move, 0, 0, 10000}}},
        {"the last one moved while slots are open below it",
         {{Remove, 17}, {Move, 19, 0, 0}, {Move, 18, 1, 3}, {Remove, 16}, {Move, 15, 0, 15}}},
        {"sorted with slots open", {{Remove, 2}, {Remove, 9}, {Sort, 0, 0}, {Remove, 12}, {Move, 3, 0, 4}}},
        {"cleared with slots open", {{Remove, 2}, {Remove, 25}, {Clear, 0, 0}, {Move, 30, 0, 0}}},
        {"a group removed holding open slots", {{Remove, 21}, {Remove, 23}, {Move, 4, 1, 1}, {Drop, 0, 1}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        plat::GroupPtr g[2] = {plat::newGroup(), plat::newGroup()};
        std::vector<std::string> plain[2];
        std::vector<std::shared_ptr<plat::Rect>> kids;
        for (int i = 0; i < kN; ++i) {
            // Children 0 to 19 start in group 0 and 20 to 39 in group 1.
            const int in = i < kN / 2 ? 0 : 1;
            // Adding 100 gives all names three digits, so sorting them as text is sorting by
            // number.
            kids.push_back(box(g[in].get(), "c" + std::to_string(100 + i), 500, 400, 20, 20, false));
            plain[in].push_back(kids.back()->name);
        }
        auto take = [&](const std::string& n) {
            // Searches both lists, because an earlier move may have put the child in the other
            // group.
            for (auto& p : plain) p.erase(std::remove(p.begin(), p.end(), n), p.end());
        };
        for (const Op& op : row.ops) {
            const auto& kid = kids[static_cast<size_t>(op.child)];
            auto& list = plain[op.group];
            switch (op.kind) {
                case Remove:
                    kid->removeSelf();
                    take(kid->name);
                    break;
                case Move:
                    g[op.group]->insert(op.at, kid);
                    take(kid->name);
                    // The index counts places in the list after the child has been taken out. With
                    // 10 and 11 removed, child 12 stands at index 10; taken out and put back at
                    // 10, it stays where it was.
                    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(op.at, list.size())), kid->name);
                    break;
                case Sort:  // the highest name at the bottom
                    g[op.group]->sortChildren(
                        [](const plat::DisplayObject& a, const plat::DisplayObject& b) { return a.name > b.name; });
                    std::stable_sort(list.begin(), list.end(), std::greater<>());
                    break;
                case Clear:
                    g[op.group]->clear();
                    list.clear();
                    break;
                case Drop:
                    // The group takes along whatever it holds at that moment: child 4, moved in
                    // from group 0 one step before, is removed with it.
                    g[op.group]->removeSelf();
                    list.clear();
                    break;
            }
        }
        std::vector<std::string> topFirst;
        for (int in = 0; in < 2; ++in) {
            std::vector<std::string> order;
            for (const auto& k : g[in]->children()) order.push_back(k->name);
            EXPECT_EQ(order, plain[in]) << "group " << in;
            for (size_t i = 0; i < plain[in].size(); ++i)
                EXPECT_EQ(g[in]->indexOf(g[in]->child(i).get()), static_cast<int>(i)) << "group " << in;
            topFirst.insert(topFirst.end(), plain[in].begin(), plain[in].end());
        }
        // Group 1 was made later and stands above group 0. Joining the lists bottom first and
        // reversing them therefore gives the topmost child of group 1 first.
        std::reverse(topFirst.begin(), topFirst.end());
        EXPECT_EQ(names(plat::hitTest(500, 400)), topFirst);
        for (const auto& k : kids) {
            // Exactly one place in the two lists: a moved child must not be lost or be found
            // twice, and a child in neither list must count as removed.
            const bool listed = std::count(plain[0].begin(), plain[0].end(), k->name) +
                                    std::count(plain[1].begin(), plain[1].end(), k->name) ==
                                1;
            EXPECT_EQ(!k->removed(), listed) << k->name;
            if (k->removed()) {
                EXPECT_EQ(k->parent(), nullptr) << k->name;
            }
        }
        for (auto& grp : g) grp->removeSelf();
    }
}

// A listener that takes out children still waiting for the same touch, some
// below it in the same group and one in another: none of them hears it.
TEST_F(PlatformDisplay, ChildrenRemovedDuringATouchHearNothingOfIt) {
    auto g = plat::newGroup();
    std::vector<std::shared_ptr<plat::Rect>> kids;
    for (int i = 0; i < 6; ++i) kids.push_back(box(g.get(), "k" + std::to_string(i), 200, 200, 40, 40, false));
    auto other = plat::newGroup();
    // Puts this group below the first one, so its box is still waiting for the touch when k5 hears
    // it.
    other->toBack();
    auto under = box(other.get(), "under", 200, 200, 40, 40, false);
    // Added after the one from box(), which logs and passes the touch on, so k5 is in the log
    // before anything is removed.
    kids[5]->addTouchListener([&](const plat::TouchEvent&) {
        for (int i : {1, 3, 4}) kids[static_cast<size_t>(i)]->removeSelf();
        under->removeSelf();
        return false;
    });
    plat::injectTouch(plat::TouchPhase::Began, 200, 200);
    EXPECT_EQ(log_, (std::vector<std::string>{"k5:began", "k2:began", "k0:began"}));
    std::vector<std::string> order;
    for (const auto& k : g->children()) order.push_back(k->name);
    EXPECT_EQ(order, (std::vector<std::string>{"k0", "k2", "k5"}));
}

}  // namespace
