// The sheet cache and the effects service.
#include <cmath>
#include <set>

#include "core/Config.h"
#include "core/Utils.h"
#include "core_sprites_fixture.h"

using namespace sprites_test;
using UnitsLoader::FrameRange;
using UnitsLoader::FrameRanges;

namespace {

// Lists a sprite's sequence names in the order they were defined, to compare with move1, move2 and
// so on.
std::vector<std::string> seqNames(const plat::SpritePtr& s) {
    std::vector<std::string> out;
    for (const auto& q : s->sequences()) out.push_back(q.name);
    return out;
}

// Both suites use the same fixture and differ in name only, so that cache tests and effect tests
// are reported apart.
class SheetCache : public SpritesFixture {};
class Effects : public SpritesFixture {};

}  // namespace

TEST_F(SheetCache, UnitTypeAsNumberAndTextIsOneKey) {
    writeSheet(tempDir(), "images/units/unit67", {12});
    int asked = 0;
    // Supplies the frame ranges of a unit type. It counts its calls because the cache should ask
    // once per sheet, not once per sprite, and it sees the type as text even when the caller
    // passed a number.
    UnitsLoader::setAnimArrayProvider([&](const std::string& type) -> std::optional<FrameRanges> {
        ++asked;
        EXPECT_EQ(type, "67");
        // Pairs of start and count over the 12 frames: 1 to 4, 5 to 10, and 11 to 12.
        return FrameRanges{{1, 4}, {5, 6}, {11, 2}};
    });
    auto a = UnitsLoader::getUnitSprite(67);
    auto b = UnitsLoader::getUnitSprite("67");
    // Counts sheets read, not requests: two sprites were made from one load.
    EXPECT_EQ(UnitsLoader::loadCount(), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(UnitsLoader::loadOrder(), std::vector<std::string>{"67"});
    // The sprites are separate objects with their own playback, while the sheet behind them is
    // shared.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->sheet(), b->sheet());
    EXPECT_EQ(seqNames(a), (std::vector<std::string>{"move1", "move2", "move3"}));
    EXPECT_EQ(a->sequences()[1].start, 5);
    EXPECT_EQ(a->sequences()[1].count, 6);
    EXPECT_EQ(a->sheet()->path(), "images/units/unit67.png");
    // A new sprite stands still on the first frame of its first sequence until play is called.
    EXPECT_FALSE(a->isPlaying());
    EXPECT_EQ(a->sequence(), "move1");
    EXPECT_EQ(a->frame(), 1);
}

TEST_F(SheetCache, EffectSheetHasOneAnimOverEveryPosition) {
    struct Case {
        const char* name;
        // The last case has 41 positions over 17 rectangles, so frame 18 shows the same rectangle
        // as frame 1. The animation must cover all 41 positions and not stop at 17.
        int frames, distinct;
    } cases[] = {{"one", 1, 0}, {"five", 5, 0}, {"market", 41, 17}};
    for (const auto& c : cases) {
        effect(c.name, c.frames, c.distinct);
        auto s = UnitsLoader::getEffectSprite(c.name);
        ASSERT_EQ(s->sequences().size(), 1u) << c.name;
        EXPECT_EQ(s->sequences()[0].name, "anim");
        EXPECT_EQ(s->sequences()[0].start, 1);
        EXPECT_EQ(s->sequences()[0].count, c.frames) << c.name;
        EXPECT_EQ(s->sheet()->frameCount(), c.frames);
    }
}

TEST_F(SheetCache, TrimmedAndUntrimmedFramesShareTheCell) {
    // Frame 1 is stored as a 16 by 16 rectangle offset by 2 inside its 20 by 20 cell; the other
    // two fill their cells.
    writeEffect(tempDir(), "trim", {3, 0, 20, true});
    auto s = UnitsLoader::getEffectSprite("trim");
    const auto& f = s->sheet()->layout().frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(f[0].trimmed);
    EXPECT_EQ(f[0].sourceWidth, 20);
    EXPECT_FALSE(f[1].trimmed);
    EXPECT_EQ(s->width(), 20);  // frame 1: its cell, not its trimmed rectangle
    s->setFrame(2);
    // The width stays at 20 from a trimmed to an untrimmed frame, so a sprite does not change size
    // while it animates.
    EXPECT_EQ(s->width(), 20);
}

TEST_F(SheetCache, FirstLoadWins) {
    effect("buttons/a", 6);
    effect("buttons/b", 6);
    auto first = UnitsLoader::getObjectSprite("buttons/a", {{1, 2}, {3, 4}});
    // The name is already cached, so these ranges are ignored and the sequences of the first call
    // stand: move2 still starts at 3.
    auto again = UnitsLoader::getObjectSprite("buttons/a", {{5, 1}});
    EXPECT_EQ(seqNames(again), (std::vector<std::string>{"move1", "move2"}));
    EXPECT_EQ(again->sequences()[1].start, 3);
    // Effects and objects share one key per name. An effect request for a sheet first loaded as an
    // object gets move1 and move2, not anim.
    auto asEffect = UnitsLoader::getEffectSprite("buttons/a");
    EXPECT_EQ(seqNames(asEffect), (std::vector<std::string>{"move1", "move2"}));

    // The same rule the other way round: loaded first as an effect, the sheet keeps its single
    // anim sequence.
    UnitsLoader::getEffectSprite("buttons/b");
    auto asObject = UnitsLoader::getObjectSprite("buttons/b", {{1, 1}, {2, 1}});
    EXPECT_EQ(seqNames(asObject), std::vector<std::string>{"anim"});
    // Five requests for two names make two loads.
    EXPECT_EQ(UnitsLoader::loadCount(), 2);
}

TEST_F(SheetCache, PreloadsLoadEachNameOnce) {
    effect("x", 2);
    effect("y", 2);
    // The repeated name within the list is skipped as well, not just names cached by earlier
    // calls.
    UnitsLoader::loadEffects({"x", "y", "x"});
    UnitsLoader::loadEffect("y");
    EXPECT_EQ(UnitsLoader::loadCount(), 2);
    EXPECT_EQ(UnitsLoader::loadOrder(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(SheetCache, TrimDropsUnkeptSheetsAndSpritesKeepTheirAtlas) {
    effect("keep", 3);
    effect("drop", 3);
    UnitsLoader::loadEffect("keep");
    auto s = UnitsLoader::getEffectSprite("drop");
    s->play();
    // Holding the sheet here keeps its address in use, which makes the later comparison with the
    // reloaded sheet meaningful.
    auto sheet = s->sheet();
    // The argument is the list of names to keep. A sheet left out of it goes from the cache even
    // while a sprite is showing it.
    UnitsLoader::unloadTrash({"keep"});
    EXPECT_TRUE(UnitsLoader::isCached("keep"));  // kept though no sprite shows it
    EXPECT_FALSE(UnitsLoader::isCached("drop"));
    EXPECT_EQ(UnitsLoader::loadOrder(), std::vector<std::string>{"keep"});

    UnitsLoader::unloadTrash({});
    EXPECT_TRUE(UnitsLoader::loadOrder().empty());
    // The sprite still holds its atlas and animates on.
    plat::runFrames(2);
    EXPECT_EQ(s->sheet(), sheet);
    EXPECT_FALSE(s->sheet()->atlasMissing());
    // Two frames on from frame 1, although the sheet is no longer cached.
    EXPECT_EQ(s->frame(), 3);

    auto again = UnitsLoader::getEffectSprite("drop");
    // The count covers keep, drop and drop again. Unloading does not lower it.
    EXPECT_EQ(UnitsLoader::loadCount(), 3);
    EXPECT_NE(again->sheet(), sheet);  // a fresh image sheet
    UnitsLoader::unloadEffect("not-there");  // only a log line
}

TEST_F(SheetCache, NestedNamesMapToModuleAndImagePaths) {
    EXPECT_EQ(UnitsLoader::changeString("manEffects/hero2/Totem"), "manEffects.hero2.Totem");
    EXPECT_EQ(UnitsLoader::modulePath("images.Effects.manEffects.hero2.Totem"),
              "images/Effects/manEffects/hero2/Totem.json");
    // A dotted name with an empty part, or one that already contains a slash, gives no path at
    // all, so malformed names are turned away before a file is looked for.
    EXPECT_EQ(UnitsLoader::modulePath("images..Effects"), std::nullopt);
    EXPECT_EQ(UnitsLoader::modulePath("images/x"), std::nullopt);
    effect("manEffects/hero2/Totem", 4);
    auto s = UnitsLoader::getEffectSprite("manEffects/hero2/Totem");
    EXPECT_EQ(s->sheet()->path(), "images/Effects/manEffects/hero2/Totem.png");
    EXPECT_EQ(s->sequences()[0].count, 4);
}

TEST_F(SheetCache, BrokenOrMissingSheetsGivePlaceholdersNotCrashes) {
    std::filesystem::create_directories(tempDir() / "images/Effects");
    // JSON cut off in the middle, so parsing itself fails.
    std::ofstream(tempDir() / "images/Effects/bad.json") << "{\"sheet\": {\"frames\": [";
    std::ofstream(tempDir() / "images/Effects/outside.json")
        << R"({"sheet":{"frames":[{"x":60,"y":2,"width":10,"height":10}],"sheetContentWidth":64,"sheetContentHeight":64}})";
    // The last argument leaves out the picture and writes the descriptor alone.
    writeSheet(tempDir(), "images/Effects/noimage", {2}, false);
    // The first name has no file, the second does not parse, and the third parses but has a frame
    // reaching to x = 70 on a sheet 64 wide. The remaining three are refused as names.
    for (const char* name : {"absent", "bad", "outside", "../escape", "/abs", "a//b"}) {
        EXPECT_EQ(UnitsLoader::findEffect(name), nullptr) << name;
        auto s = UnitsLoader::getEffectSprite(name);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->sequences()[0].name, "anim");
        EXPECT_TRUE(s->sheet()->atlasMissing()) << name;
        // A placeholder takes on the ranges it is asked for, so code that selects move3 and plays
        // it works without knowing that the sheet is absent.
        auto o = UnitsLoader::getObjectSprite(name, {{1, 5}, {6, 2}, {9, 1}});
        EXPECT_EQ(seqNames(o), (std::vector<std::string>{"move1", "move2", "move3"}));
        o->setSequence("move3");
        o->play();
        // A placeholder does not count as a cached sheet, whichever way it was asked for.
        EXPECT_FALSE(UnitsLoader::isCached(name));
    }
    auto u = UnitsLoader::getUnitSprite(999);
    EXPECT_TRUE(u->sheet()->atlasMissing());
    // A descriptor without its image: the sheet loads, the atlas draws as a
    // placeholder.
    auto n = UnitsLoader::getEffectSprite("noimage");
    EXPECT_TRUE(UnitsLoader::isCached("noimage"));
    EXPECT_TRUE(n->sheet()->atlasMissing());
    // Of all the names tried, noimage is the one whose descriptor could be used, so it alone
    // counts as a load.
    EXPECT_EQ(UnitsLoader::loadCount(), 1);
    // Runs some frames with placeholder sprites still alive, to show that they do no harm there.
    plat::runFrames(3);

    // A sheet that failed is remembered as failed, not read again on every
    // use: mending the file shows only after the cache is reset.
    writeSheet(tempDir(), "images/Effects/bad", {2});
    EXPECT_EQ(UnitsLoader::findEffect("bad"), nullptr);
    UnitsLoader::reset();
    EXPECT_NE(UnitsLoader::findEffect("bad"), nullptr);
}

TEST_F(SheetCache, RangesPastTheSheetAreCutToIt) {
    effect("buttons/mapMenu/btnGoblinMarket", 2);
    effect("buttons/shopMenu/btnGetGold", 1);
    auto market = UnitsLoader::getObjectSprite("buttons/mapMenu/btnGoblinMarket",
                                               Button::frameTable("buttons/mapMenu/btnGoblinMarket"));
    // The third sequence asks for more than the two frames there are. It is cut to frame 2 alone
    // instead of running off the sheet.
    const auto& released = market->sequences()[2];
    EXPECT_EQ(released.start, 2);
    EXPECT_EQ(released.count, 1);
    auto gold = UnitsLoader::getObjectSprite("buttons/shopMenu/btnGetGold",
                                             Button::frameTable("buttons/shopMenu/btnGetGold"));
    // On a one-frame sheet every sequence of the table shrinks to start 1, count 1. It keeps its
    // name, so a button can still switch states.
    for (const auto& q : gold->sequences()) {
        EXPECT_EQ(q.start, 1) << q.name;
        EXPECT_EQ(q.count, 1) << q.name;
    }
}

// ---- effects service -----------------------------------------------------

TEST_F(Effects, ShortNamesGetTheEffectPrefix) {
    // Names of two and three characters, 25 and abc, get the prefix; abcd with four is used as it
    // stands. A short name passed without the prefix therefore has to have its sheet stored under
    // the prefixed one.
    effect("Effect25", 2);
    effect("Effectabc", 2);
    effect("abcd", 2);
    auto a = EffectsEngine::createBitmapEffect(0, 0, 25);
    auto b = EffectsEngine::createAnimation(0, 0, "abc");
    auto c = EffectsEngine::createSprite(0, 0, "abcd");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->type, "Effect25");
    EXPECT_EQ(b->type, "Effectabc");
    EXPECT_EQ(c->type, "abcd");
    // Objects take their name as it stands.
    effect("ab", 2);
    auto o = EffectsEngine::createObject(0, 0, "ab", nullptr, {{1, 1}});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->type, "ab");
}

TEST_F(Effects, OneShotRemovesItselfAtTheEndOfItsPass) {
    effect("single", 1);
    effect("three", 3);
    auto parent = plat::newGroup();
    auto a = EffectsEngine::createEffect(0, 0, "single", {}, {}, {}, parent);
    auto b = EffectsEngine::createEffect(0, 0, "three", {}, {}, {}, parent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(EffectsEngine::effectsArray().size(), 2u);
    // A one-frame sheet has finished its pass after a single frame, while the three-frame one has
    // moved to frame 2.
    plat::runFrames(1);
    EXPECT_FALSE(EffectsEngine::isRegistered(a.get()));
    EXPECT_EQ(a->parent(), nullptr);
    plat::runFrames(1);
    EXPECT_TRUE(EffectsEngine::isRegistered(b.get()));
    // Frame 3 is shown for its full time: the effect is removed on the advance that would go past
    // it, not on reaching it.
    EXPECT_EQ(b->frame(), 3);
    plat::runFrames(1);
    EXPECT_FALSE(EffectsEngine::isRegistered(b.get()));
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
}

TEST_F(Effects, RemovalsKeepTheRestInCreationOrder) {
    effect("loop", 4);
    auto parent = plat::newGroup();
    std::vector<EffectSpritePtr> made;
    // The x position doubles as the creation index, so order() can show which sprites remain.
    for (int i = 0; i < 9; ++i) made.push_back(EffectsEngine::createAnimation(i, 0, "loop", parent));
    auto order = [] {
        std::vector<double> xs;
        for (const auto& e : EffectsEngine::effectsArray()) xs.push_back(e->x);
        return xs;
    };
    EffectsEngine::removeAnimation(made[1]);
    EffectsEngine::removeAnimation(made[1]);  // twice is harmless
    EffectsEngine::removeAnimation(made[4]);
    EXPECT_FALSE(EffectsEngine::isRegistered(made[4].get()));
    EXPECT_TRUE(EffectsEngine::isRegistered(made[5].get()));
    EXPECT_EQ(made[4]->parent(), nullptr);
    // Sprites 1 and 4 are gone and the rest have kept their order; the second removal of sprite 1
    // did not take a neighbour with it.
    EXPECT_EQ(order(), (std::vector<double>{0, 2, 3, 5, 6, 7, 8}));
    // Enough removals to close up the list, then one made after them.
    for (int i : {0, 2, 3, 6, 8}) EffectsEngine::removeAnimation(made[static_cast<size_t>(i)]);
    auto late = EffectsEngine::createAnimation(9, 0, "loop", parent);
    // Of the seven that were left, 0, 2, 3, 6 and 8 went, so 5 and 7 remain, with the new one at
    // the end.
    EXPECT_EQ(order(), (std::vector<double>{5, 7, 9}));
    // Sprite 7 now stands at another place in the list than when it was made. Removing by a
    // remembered old place would take out the wrong sprite, such as the late one.
    EffectsEngine::removeAnimation(made[7]);
    EXPECT_TRUE(EffectsEngine::isRegistered(late.get()));
    EXPECT_EQ(order(), (std::vector<double>{5, 9}));
}

TEST_F(Effects, MissingSheetMakesNothing) {
    EXPECT_EQ(EffectsEngine::createEffect(0, 0, "nothing/here"), nullptr);
    EXPECT_EQ(EffectsEngine::createUnitAnimation(0, 0, 12345), nullptr);
    // The delayed form returns nothing to check, so a missing sheet shows up only when the timer
    // fires. That is why a game step has to run first.
    EffectsEngine::tCreateBitmapEffect(0, 0, "nothing/here", {}, {}, {}, nullptr, 0, "alpha");
    gameStep();
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
}

TEST_F(Effects, ParentRules) {
    effect("loop", 4);
    // setStage makes this the group that effects fall back to when their own parent cannot be
    // used.
    auto def = plat::newGroup();
    EffectsEngine::setStage(def);
    auto detached = std::make_shared<plat::Group>();  // in no group
    // An animation does not accept a parent that is in no group itself, and goes to the default
    // one. The 2.0 is the horizontal scale; the vertical one is left out and stays 1.
    auto a = EffectsEngine::createAnimation(5, 6, "loop", detached, 90.0, 2.0);
    EXPECT_EQ(a->parent(), def.get());
    EXPECT_EQ(a->rotation, 90);
    EXPECT_EQ(a->xScale, 2);
    EXPECT_EQ(a->yScale, 1);
    EXPECT_TRUE(a->isPlaying());
    // Objects are more lenient: a group that stands outside the display is accepted, so an object
    // can be put into a group before that group is shown.
    auto o = EffectsEngine::createObject(0, 0, "loop", detached, {{1, 2}});
    EXPECT_EQ(o->parent(), detached.get());
    EXPECT_FALSE(o->isPlaying());
    auto dead = plat::newGroup();
    dead->removeSelf();
    // A group that was taken down is a different case from one not yet added, and here objects
    // fall back to the default as well.
    EXPECT_EQ(EffectsEngine::createObject(0, 0, "loop", dead, {{1, 2}})->parent(), def.get());
    // The default parent itself taken down: the stage takes over.
    def->removeSelf();
    EXPECT_EQ(EffectsEngine::createAnimation(0, 0, "loop")->parent(), plat::stage().get());
}

TEST_F(Effects, StillsStayPausedThroughResume) {
    effect("still", 5);
    auto s = EffectsEngine::createSprite(0, 0, "still");
    // The last argument picks the frame the still shows; without it the still shows frame 1.
    auto t = EffectsEngine::createSprite(0, 0, "still", nullptr, 4);
    auto o = EffectsEngine::createObject(0, 0, "still", nullptr, {{1, 5}});
    EXPECT_EQ(s->frame(), 1);
    EXPECT_EQ(t->frame(), 4);
    EXPECT_TRUE(s->isPaused);
    // Resuming passes over sprites whose isPaused flag is set. Stills carry that flag from their
    // creation, so they hold their frame.
    EffectsEngine::pauseAnimations(false);
    plat::runFrames(3);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->frame(), 1);
    EXPECT_TRUE(o->isPlaying());  // resuming also starts objects never started
}

TEST_F(Effects, PauseDropsDetachedSpritesAndPausesTheRest) {
    effect("loop", 4);
    auto a = EffectsEngine::createAnimation(0, 0, "loop");
    auto b = EffectsEngine::createAnimation(0, 0, "loop");
    // Taken off the display directly, not through the service, so the sprite is still registered
    // until pauseAnimations sweeps the list.
    b->removeSelf();
    EffectsEngine::pauseAnimations(true);
    EXPECT_EQ(EffectsEngine::effectsArray().size(), 1u);
    EXPECT_FALSE(a->isPlaying());
    plat::runFrames(2);
    // Stays at the first frame for the two frames run under pause; the same two frames after
    // resuming bring it to 3.
    EXPECT_EQ(a->frame(), 1);
    EffectsEngine::pauseAnimations(false);
    plat::runFrames(2);
    EXPECT_EQ(a->frame(), 3);
}

TEST_F(Effects, SpeedScalesRegisteredSpritesOnly) {
    effect("loop", 9);
    auto a = EffectsEngine::createAnimation(0, 0, "loop");
    a->timeScale = 0.5;  // its own speed
    // Made by the cache and not by the service, so it is not registered and speed changes pass it
    // by.
    auto plain = UnitsLoader::getEffectSprite("loop");
    EffectsEngine::updateAnimationSpeed(3);
    // Setting the same speed again must not multiply twice: the sprite's own 0.5 times 3 is 1.5,
    // not 4.5.
    EffectsEngine::updateAnimationSpeed(3);
    EXPECT_DOUBLE_EQ(a->timeScale, 1.5);
    auto b = EffectsEngine::createAnimation(0, 0, "loop");
    // A sprite made while the speed is raised starts with it, without waiting for the next change.
    EXPECT_DOUBLE_EQ(b->timeScale, 3);
    EXPECT_DOUBLE_EQ(plain->timeScale, 1);
    EffectsEngine::updateAnimationSpeed(1);
    // The sprite's own 0.5 comes back, so the service changes speed relative to it and does not
    // overwrite it with the factor.
    EXPECT_DOUBLE_EQ(a->timeScale, 0.5);
    EXPECT_DOUBLE_EQ(b->timeScale, 1);
    EffectsEngine::updateAnimationSpeed(0);  // ignored, no division by zero later
    EXPECT_DOUBLE_EQ(EffectsEngine::speedFactor(), 1);
}

TEST_F(Effects, BattleSpritesKeepPaceWithTheStepsAndMenuSpritesWithTheDisplay) {
    effect("loop", 9);
    effect("three", 3);
    auto clock = plat::makeStepClock();
    auto world = plat::newGroup();  // the battle's world group
    // Nested one level down on purpose: the scope has to cover groups inside the world and not
    // just its direct children.
    auto units = plat::newGroup(world.get());
    auto menu = plat::newGroup();  // a panel over the battle
    // From here on, sprites created under the world group advance with clock->step(), and others,
    // like the panel, with the display.
    EffectsEngine::setStepClock(clock, world);
    EXPECT_EQ(EffectsEngine::stepClock(), clock);
    auto unit = EffectsEngine::createAnimation(0, 0, "loop", units);
    auto fx = EffectsEngine::createEffect(0, 0, "three", {}, {}, {}, world);
    auto panel = EffectsEngine::createAnimation(0, 0, "loop", menu);
    ASSERT_TRUE(unit && fx && panel);
    EXPECT_EQ(unit->clock(), clock);
    EXPECT_FALSE(panel->onStepClock());

    // Fast-forward: three steps a frame, each moving battle sprites once.
    EffectsEngine::updateAnimationSpeed(3);
    // Battle sprites keep a scale of 1 because fast-forward reaches them as more steps. Scaling
    // them too would apply the speed twice.
    EXPECT_DOUBLE_EQ(unit->timeScale, 1);
    EXPECT_DOUBLE_EQ(panel->timeScale, 3);
    for (int i = 0; i < 2; ++i) clock->step();
    // The two steps have taken the battle sprites from frame 1 to 3, and this display frame leaves
    // them there. The panel moves three frames at once, from 1 to 4.
    plat::runFrames(1);
    EXPECT_EQ(unit->frame(), 3);
    EXPECT_EQ(fx->frame(), 3);
    EXPECT_EQ(panel->frame(), 4);
    clock->step();  // the one-shot ends inside the step
    // Checked with no display frame in between: the pass ends and the effect is unregistered
    // within the step itself.
    EXPECT_FALSE(EffectsEngine::isRegistered(fx.get()));
    EXPECT_EQ(fx->parent(), nullptr);

    // Paused, the battle's steps move none of its sprites.
    EffectsEngine::pauseAnimations(true);
    clock->step();
    // Frame 4 was reached by the three steps before the pause; the step made under pause added
    // nothing.
    EXPECT_EQ(unit->frame(), 4);
    EffectsEngine::pauseAnimations(false);
    clock->step();
    EXPECT_EQ(unit->frame(), 5);

    // A delayed fade-in made in the battle fades on its steps.
    EffectsEngine::tCreateBitmapEffect(0, 0, "loop", {}, {}, {}, world, 0, "alpha");
    GameTimersManager::doStep();
    // The animations of unit and panel plus the new effect. The one-shot is already gone.
    ASSERT_EQ(EffectsEngine::effectsArray().size(), 3u);
    auto faded = EffectsEngine::effectsArray().back();
    EXPECT_TRUE(faded->onStepClock());
    // Display frames alone must leave the fade untouched, or it would drift from the battle during
    // a pause or fast-forward.
    plat::runFrames(5);
    EXPECT_EQ(faded->alpha, 0);
    for (int i = 0; i < 3; ++i) clock->step();  // 9 frames x 10 ms: three steps
    EXPECT_NEAR(faded->alpha, 0.9, 1e-9);

    // The battle's end: later sprites are the display's again, and those on
    // the clock are let go with the effects.
    EffectsEngine::setStepClock(nullptr);
    auto after = EffectsEngine::createAnimation(0, 0, "loop", units);
    EXPECT_FALSE(after->onStepClock());
    // Created after the clock was taken away, so it takes the speed factor again like any display
    // sprite.
    EXPECT_DOUBLE_EQ(after->timeScale, 3);
    EffectsEngine::updateAnimationSpeed(1);
    EXPECT_DOUBLE_EQ(unit->timeScale, 1);
    EXPECT_DOUBLE_EQ(after->timeScale, 1);
    EffectsEngine::clearAllEffects();
    clock->step();
    // Looked at after a step, by which time the clock has let go of the sprites that were cleared.
    EXPECT_EQ(clock->spriteCount(), 0u);

    // Without a scope every sprite goes on the clock; a clock its owner
    // dropped is no clock.
    EffectsEngine::setStepClock(clock);
    // The menu group lies outside the earlier scope, so being on the clock here shows that the old
    // scope was dropped too.
    EXPECT_TRUE(EffectsEngine::createAnimation(0, 0, "loop", menu)->onStepClock());
    clock.reset();
    EXPECT_FALSE(EffectsEngine::createAnimation(0, 0, "loop", menu)->onStepClock());
}

TEST_F(Effects, LiteEffectsComeOnGameStepsWithinTheirSpread) {
    // No display frame runs in this test, so none of the one-shots can finish and the counts can
    // only grow.
    effect("spark", 30);
    // A fixed seed makes the random offsets the same on each run. It is set before reseedLooks.
    Config::setSeed(7);
    Utils::reseedLooks();
    EffectsEngine::createLiteEffects(100, 200, "spark", nullptr, 3, 3, "", 30, 30);
    // Even the first effect, with a delay of 0, waits for a game step and is not made inside the
    // call.
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
    std::vector<size_t> counts;
    for (int i = 0; i < 8; ++i) {
        GameTimersManager::doStep();
        counts.push_back(EffectsEngine::effectsArray().size());
    }
    // Delays 0, 3 and 6 steps: the 1st, 4th and 7th pass.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 2, 2, 2, 3, 3}));
    std::set<std::pair<double, double>> spots;
    for (const auto& e : EffectsEngine::effectsArray()) {
        // The spread reaches to both sides of the point: with 30 around x = 100, positions from 70
        // to 130 are accepted.
        EXPECT_LE(std::abs(e->x - 100), 30);
        EXPECT_LE(std::abs(e->y - 200), 30);
        EXPECT_EQ(e->x, std::floor(e->x));
        spots.insert({e->x, e->y});
    }
    // Guards against all the effects landing on one spot, which the range checks above would
    // accept.
    EXPECT_GT(spots.size(), 1u);
}

TEST_F(Effects, DelayedEffectOutlivesItsParent) {
    effect("puff", 10);
    auto def = plat::newGroup();
    EffectsEngine::setStage(def);
    auto parent = plat::newGroup();
    // The parent is taken down and released before the delay of 2 runs out, so the pending effect
    // must cope with a parent that no longer exists.
    EffectsEngine::tCreateBitmapEffect(1, 2, "puff", {}, {}, {}, parent, 2, "alpha");
    parent->removeSelf();
    parent.reset();
    // With a delay of 2 the effect appears on the third step.
    for (int i = 0; i < 3; ++i) GameTimersManager::doStep();
    ASSERT_EQ(EffectsEngine::effectsArray().size(), 1u);
    auto e = EffectsEngine::effectsArray()[0];
    // With its parent gone, the effect is still made and goes to the default group.
    EXPECT_EQ(e->parent(), def.get());
    EXPECT_EQ(e->alpha, 0);  // "alpha" fades in
    // Four frames are about 133 ms, enough for the fade. The ten-frame sheet has only reached
    // frame 5 by then, so the effect is still there to be looked at.
    plat::runFrames(4);      // past 100 ms = its 10 frames × 10 ms
    EXPECT_NEAR(e->alpha, 0.9, 1e-6);
}

TEST_F(Effects, ClearAndTrimFollowTheRegistry) {
    EffectsEngine::clearAllEffects();  // empty: nothing happens
    effect("alpha", 3);
    effect("beta", 3);
    effect("buttons/btnX", 2);
    writeSheet(tempDir(), "images/units/unit67", {4});
    // Unit sheets take their frame ranges from this provider, here two sequences over the four
    // frames written above.
    UnitsLoader::setAnimArrayProvider([](const std::string&) { return std::optional<FrameRanges>({{1, 2}, {3, 2}}); });
    auto g = plat::newGroup();
    EffectsEngine::createAnimation(0, 0, "alpha", g);
    EffectsEngine::createUnitAnimation(0, 0, 67, g);
    EffectsEngine::createAnimation(0, 0, "beta", g);
    auto btn = Button::create("buttons/btnX", nullptr, nullptr);
    // Registered effects come first, in creation order and with the unit under its type number,
    // and then the sheet of the live button, which is not in effectsArray.
    EXPECT_EQ(EffectsEngine::sheetsInUse(), (std::vector<std::string>{"alpha", "67", "beta", "buttons/btnX"}));
    // The group goes first, so clearAllEffects meets sprites that have already lost their place on
    // the display.
    g->removeSelf();
    EffectsEngine::clearAllEffects();
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
    EffectsEngine::unloadTrash();
    // The effect and unit sheets are dropped because nothing registered uses them. The button was
    // not touched by clearAllEffects, so its sheet stays.
    EXPECT_EQ(UnitsLoader::loadOrder(), std::vector<std::string>{"buttons/btnX"});
    // Once the button is taken down its sheet counts as unused, and the next trim empties the
    // cache.
    btn->removeSelf();
    EffectsEngine::unloadTrash();
    EXPECT_TRUE(UnitsLoader::loadOrder().empty());
}

TEST_F(Effects, RemoveAnimationOfAnUnregisteredSpriteTakesItDown) {
    effect("alpha", 3);
    auto s = UnitsLoader::getEffectSprite("alpha");
    // The service does not know this sprite, yet it is taken off the display all the same, so a
    // caller need not check isRegistered first.
    EffectsEngine::removeAnimation(s);
    EXPECT_EQ(s->parent(), nullptr);
    auto e = EffectsEngine::createEffect(0, 0, "alpha");
    EffectsEngine::removeAnimation(e);
    // The second call finds the effect already unregistered and detached, and changes nothing.
    EffectsEngine::removeAnimation(e);
    plat::runFrames(5);  // its one-shot listener went with it
    EXPECT_TRUE(EffectsEngine::effectsArray().empty());
}
