// The display tree: every picture the game shows hangs from the stage.
// Objects are shared so that a callback holding one can never touch freed
// memory; once removed, an object ignores every operation that would show it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class DisplayObject;
class Group;
class ImageSheet;
class Sprite;
class Mask;
class StepClock;
using ObjectPtr = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;
using SpritePtr = std::shared_ptr<Sprite>;
using StepClockPtr = std::shared_ptr<StepClock>;

struct Point {
    double x = 0, y = 0;
};

struct Bounds {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct Color {
    double r = 1, g = 1, b = 1, a = 1;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Coordinates are content (stage) units of the 1024 by 768 logical screen.
struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    double x = 0, y = 0;
    double xStart = 0, yStart = 0;
    int id = 0;                        // one id per finger; the mouse is id 1
    DisplayObject* target = nullptr;   // the object the event is delivered to
    bool dispatched = false;           // true when sent by the program itself
};

// Answer true to consume the event; false passes it to the objects beneath.
using TouchListener = std::function<bool(const TouchEvent&)>;

enum class SpritePhase { Next, Loop };
struct SpriteEvent {
    SpritePhase phase = SpritePhase::Next;
    Sprite* target = nullptr;
};
using SpriteListener = std::function<void(const SpriteEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject();

    double x = 0, y = 0;
    double xScale = 1, yScale = 1;
    double rotation = 0;  // degrees, clockwise
    double alpha = 1;
    bool isVisible = true;
    // An invisible object (isVisible false or alpha 0) takes touches only
    // when this is set.
    bool isHitTestable = false;
    double anchorX = 0.5, anchorY = 0.5;  // ignored by groups without anchorChildren
    std::string name;                     // for diagnostics and tests

    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }
    // True when the object hangs, through its parents, from the stage.
    bool onStage() const;

    // Takes the object out of its parent and drops its listeners. Safe to call
    // from inside the object's own listener and more than once.
    void removeSelf();
    void toFront();
    void toBack();

    // Listener ids let an owner take off exactly the listener it added.
    int addTouchListener(TouchListener l);
    bool removeTouchListener(int id);
    bool hasTouchListeners() const;
    // Calls the listeners in the order added until one consumes the event.
    bool dispatchTouch(TouchEvent ev);

    // Masked hit testing: only where the mask image is opaque do touches hit.
    void setMask(std::shared_ptr<Mask> m) { mask_ = std::move(m); }
    const std::shared_ptr<Mask>& mask() const { return mask_; }
    double maskX = 0, maskY = 0;  // mask centre in local coordinates
    bool isHitTestMasked = true;

    // Local size before scaling (0 for empty groups).
    virtual double width() const { return 0; }
    virtual double height() const { return 0; }
    // Box in the object's own coordinates, anchor applied.
    virtual Bounds localBounds() const;
    Bounds contentBounds() const;
    Point localToContent(double lx, double ly) const;
    Point contentToLocal(double cx, double cy) const;

    // Hit test of a content point against this object alone (not children).
    virtual bool hitsSelf(double cx, double cy) const;

    virtual bool isGroup() const { return false; }

    // Internal.
    void setParentInternal(Group* p) { parent_ = p; }
    // Where the object stands in its parent's list (a hint a group checks).
    size_t slotInternal() const { return slot_; }
    void setSlotInternal(size_t s) { slot_ = s; }
    virtual void markRemovedInternal();
    struct ListenerEntry {
        int id;
        TouchListener fn;
    };
    const std::vector<ListenerEntry>& touchListenersInternal() const { return touchListeners_; }

protected:
    Group* parent_ = nullptr;
    size_t slot_ = 0;
    bool removed_ = false;
    std::vector<ListenerEntry> touchListeners_;
    std::shared_ptr<Mask> mask_;
    int nextListenerId_ = 1;
};

class Group : public DisplayObject {
public:
    ~Group() override;
    // When set, the group is placed by its anchor over its children's bounds.
    bool anchorChildren = false;

    void insert(const ObjectPtr& child);              // on top
    void insert(size_t index, const ObjectPtr& child);  // 0 = bottom
    void remove(DisplayObject* child);
    size_t numChildren() const {
        compact();
        return children_.size();
    }
    ObjectPtr child(size_t i) const {
        compact();
        return i < children_.size() ? children_[i] : nullptr;
    }
    // Bottom first. Valid until the group next changes.
    const std::vector<ObjectPtr>& children() const {
        compact();
        return children_;
    }
    int indexOf(const DisplayObject* child) const;

    double width() const override;
    double height() const override;
    Bounds localBounds() const override;
    bool hitsSelf(double, double) const override { return false; }
    bool isGroup() const override { return true; }

    // Removes every child (each gets removeSelf semantics).
    void clear();

    // Re-stacks the children as a stable sort by less(a, b) orders them, in
    // one pass over the list (no child leaves or rejoins the group).
    template <class Less>
    void sortChildren(Less less) {
        compact();
        auto by = [&less](const ObjectPtr& a, const ObjectPtr& b) { return less(*a, *b); };
        if (std::is_sorted(children_.begin(), children_.end(), by)) return;
        std::stable_sort(children_.begin(), children_.end(), by);
        renumberFrom(0);
    }

    // Internal: takes a child out without removing it (moves, removeSelf).
    void detachInternal(DisplayObject* child);
    void markRemovedInternal() override;

private:
    // A child taken out leaves an empty slot, and the slots are closed up in
    // one pass when the list is next read: thousands of sprites that end in
    // one frame then cost one pass, not one shift of the list each.
    void compact() const;
    void renumberFrom(size_t first) const;
    mutable std::vector<ObjectPtr> children_;
    mutable size_t holes_ = 0;
};

class Rect : public DisplayObject {
public:
    double w = 0, h = 0;
    Color fill{1, 1, 1, 1};
    Color stroke{0, 0, 0, 0};
    double strokeWidth = 0;
    double width() const override { return w; }
    double height() const override { return h; }
};

class Image : public DisplayObject {
public:
    std::string path;   // relative to the asset root
    double w = 0, h = 0;  // display size; the picture is scaled into it
    // Part of an image sheet instead of a whole file.
    std::shared_ptr<ImageSheet> sheet;
    int sheetFrame = 0;   // 1-based when sheet is set
    // Fill colour: multiplies every pixel of the picture (white leaves it as drawn).
    Color tint{1, 1, 1, 1};
    double width() const override { return w; }
    double height() const override { return h; }
};

enum class TextAlign { Left, Center, Right };

class Text : public DisplayObject {
public:
    std::string text;
    std::string font;   // a font id of the font table, e.g. "Baldur"
    double size = 20;
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    double wrapWidth = 0;  // 0 = one line
    double width() const override;
    double height() const override;

private:
    // Measuring text needs the font; remembered until a field changes.
    mutable std::string measuredKey_;
    mutable double measuredW_ = 0, measuredH_ = 0;
    void measure() const;
};

// One rectangle of an atlas. Trimmed frames carry the untrimmed source box.
struct SheetFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool trimmed = false;
    int sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
};

struct SheetLayout {
    std::vector<SheetFrame> frames;
    int sheetContentWidth = 0, sheetContentHeight = 0;
};

class ImageSheet {
public:
    // Never fails: a missing atlas is logged and draws as a visible
    // placeholder, so a bad file cannot take the game down.
    static std::shared_ptr<ImageSheet> create(const std::string& atlasPath, SheetLayout layout);
    const std::string& path() const { return path_; }
    const SheetLayout& layout() const { return layout_; }
    int frameCount() const { return static_cast<int>(layout_.frames.size()); }
    bool atlasMissing() const { return missing_; }

    ImageSheet(std::string path, SheetLayout layout, bool missing)
        : path_(std::move(path)), layout_(std::move(layout)), missing_(missing) {}

private:
    std::string path_;
    SheetLayout layout_;
    bool missing_ = false;
};

struct Sequence {
    std::string name;
    int start = 1;   // 1-based frame of the sheet
    int count = 1;
};

// Plays one sequence at a time, one sheet frame per display frame at time
// scale 1, looping until paused or given another sequence. A sprite given a
// step clock leaves the display loop: only that clock's ticks advance it.
class Sprite : public DisplayObject {
public:
    Sprite(std::shared_ptr<ImageSheet> sheet, std::vector<Sequence> seqs);

    void setSequence(const std::string& name);  // unknown name: logged, kept
    const std::string& sequence() const;
    void play();
    void pause();
    bool isPlaying() const { return playing_; }
    void setFrame(int frameInSequence);  // 1-based, clamped to the sequence
    int frame() const { return frame_; }  // 1-based within the sequence
    int numFrames() const;                // frames of the current sequence
    int sheetFrame() const;               // 1-based frame of the sheet shown
    double timeScale = 1;
    // Fill colour: multiplies every pixel of the frame (white leaves it as drawn).
    Color tint{1, 1, 1, 1};

    int addSpriteListener(SpriteListener l);
    bool removeSpriteListener(int id);

    // Null puts the sprite back on the display clock. Joining a clock puts
    // the sprite last in that clock's order; giving it the clock it is on
    // already changes nothing. A sprite whose clock was dropped stands still.
    void setClock(const StepClockPtr& clock);
    bool onStepClock() const { return clockTicket_ != 0; }
    StepClockPtr clock() const { return clock_.lock(); }
    // On a step clock: `frames` sheet frames every `ticks` ticks, counted in
    // whole ticks so a slowed sprite never drifts (1, 2 shows a new frame on
    // every second tick). Values below 1 are taken as 1. Choosing a frame or
    // a sequence starts the count again; the display clock ignores it.
    void setStepPace(int frames, int ticks);
    int stepPaceFrames() const { return paceFrames_; }
    int stepPaceTicks() const { return paceTicks_; }

    const std::shared_ptr<ImageSheet>& sheet() const { return sheet_; }
    const std::vector<Sequence>& sequences() const { return seqs_; }

    double width() const override;
    double height() const override;
    Bounds localBounds() const override;
    // What the current sequence draws, in the sprite's own unscaled
    // coordinates: a trimmed frame counts only its picture, so a figure in a
    // large cell measures as the figure, and the box holds every frame.
    Bounds sequencePictureBounds() const;

    // Advances by time scale; called by the runtime once per display frame.
    void advanceFrame();
    // Internal: a step clock's tick, its pace's worth of sheet frames (one
    // by default), time scale ignored.
    void stepFrameInternal();
    unsigned long clockTicketInternal() const { return clockTicket_; }
    // Internal: the runtime let go of its entry for this sprite.
    void unlistedInternal() { registeredIn_ = 0; }

private:
    void listOnDisplayClock();
    void emit(SpritePhase ph);
    // Wraps to frame 1 past the last one and tells listeners which it was.
    void nextFrame();
    std::shared_ptr<ImageSheet> sheet_;
    std::vector<Sequence> seqs_;
    size_t seq_ = 0;
    int frame_ = 1;
    double acc_ = 0;
    // The step clock's pace and the ticks' worth of frames not yet shown,
    // in units of 1 / paceTicks_ of a frame.
    int paceFrames_ = 1, paceTicks_ = 1;
    long long paceAcc_ = 0;
    bool playing_ = false;
    struct SL {
        int id;
        // Shared so an event holds a listener it calls by a count, not a
        // copy of the callable and everything it captured.
        std::shared_ptr<const SpriteListener> fn;
    };
    std::vector<SL> listeners_;
    int nextSpriteListener_ = 1;
    // Generation of the runtime's sprite registry this sprite is listed in.
    unsigned registeredIn_ = 0;
    // 0 on the display clock; else the ticket of its joining the clock, so
    // an entry a clock kept from an earlier stay can't advance it twice.
    unsigned long clockTicket_ = 0;
    std::weak_ptr<StepClock> clock_;
    // Listed among its clock's sprites that may be playing.
    bool clockAwake_ = false;
    friend class StepClock;
};

// A grey-level picture: white lets touches and pixels through, black not.
// Touches honour every pixel; drawing clips to the mask's box.
class Mask {
public:
    static std::shared_ptr<Mask> load(const std::string& path);  // null when missing
    static std::shared_ptr<Mask> fromPixels(int w, int h, std::vector<uint8_t> lum);
    int width() const { return w_; }
    int height() const { return h_; }
    // Local point relative to the mask centre.
    bool passes(double lx, double ly) const;

    Mask(int w, int h, std::vector<uint8_t> lum) : w_(w), h_(h), lum_(std::move(lum)) {}

private:
    int w_, h_;
    std::vector<uint8_t> lum_;
};

// Factories. Every object is inserted into the given parent (the stage when
// null) and centred on (x, y) unless said otherwise.
GroupPtr stage();
GroupPtr newGroup(Group* parent = nullptr);
std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h);
// A whole image file scaled to w by h; 0 keeps the file's own size.
std::shared_ptr<Image> newImage(Group* parent, const std::string& path, double x, double y,
                                double w = 0, double h = 0);
// One frame of an image sheet as a still image.
std::shared_ptr<Image> newSheetImage(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                                     int frame, double x, double y);
std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y,
                              const std::string& font, double size);
SpritePtr newSprite(Group* parent, const std::shared_ptr<ImageSheet>& sheet,
                    std::vector<Sequence> seqs);

// Size of an image file in pixels, or nullopt when it can't be read.
std::optional<Point> imageSize(const std::string& path);

// Top-most first: the objects under a content point that would receive a
// touch there (those with touch listeners; masks and visibility applied),
// for tests and the input dispatcher. The alert overlay comes first.
std::vector<DisplayObject*> hitTest(double cx, double cy);

}  // namespace plat
