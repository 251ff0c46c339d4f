// The display tree: ownership, placement, bounds and hit testing.
#include "Display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "Internal.h"
#include "Runtime.h"
#include "StepClock.h"
#include "Storage.h"

namespace plat {

namespace {

// Places, measures and hit-tests a tree of drawable objects that hangs from two roots, the stage
// and the overlay. Coordinates go outwards by composing each object's local transform with those
// of its parents; touches come back through the inverse of that same chain. A parent holds its
// children by shared pointer while a child holds a plain pointer to its parent, so each path that
// takes a child out must also clear that pointer. Removal marks a whole subtree, and code that
// calls listeners checks the mark again after each call. Sprites add frame counting, driven either
// by the display or by a step clock.
constexpr double kPi = 3.14159265358979323846;

struct DisplayState {
    GroupPtr stage;
    GroupPtr overlay;
    // An empty value is an answer too: a picture that could not be read is remembered as such and
    // not tried again until resetDisplay clears the map.
    std::map<std::string, std::optional<Point>> sizes;
    std::set<std::string> missingLogged;
};

DisplayState& ds() {
    static auto* s = new DisplayState;  // objects may still be dropped at exit
    return *s;
}

// Objects may be made before init: the roots come into being on first use.
Group* ensureRoots() {
    auto& s = ds();
    if (!s.stage) s.stage = std::make_shared<Group>();
    if (!s.overlay) s.overlay = std::make_shared<Group>();
    s.stage->name = "stage";
    s.overlay->name = "overlay";
    return s.stage.get();
}

// Shift, in the group's own units, that brings the anchor point of the children's box onto the
// group's origin. With children from 10 to 110 and anchorX 0.5 it is -(10 + 50) = -60, so their
// middle lands on the group's x.
double groupOffsetX(const DisplayObject& o, const Bounds& b) {
    return -(b.xMin + o.anchorX * (b.xMax - b.xMin));
}
double groupOffsetY(const DisplayObject& o, const Bounds& b) {
    return -(b.yMin + o.anchorY * (b.yMax - b.yMin));
}

Bounds unionOf(const Bounds& a, const Bounds& b) {
    return Bounds{std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax),
                  std::max(a.yMax, b.yMax)};
}

// All four corners are needed because a rotation can make any of them the extreme one. The result
// is an upright box, so for a turned object it is larger than the object itself.
Bounds boxOfCorners(const Affine2D& m, const Bounds& b) {
    Point c[4] = {m.apply(b.xMin, b.yMin), m.apply(b.xMax, b.yMin), m.apply(b.xMax, b.yMax),
                  m.apply(b.xMin, b.yMax)};
    Bounds r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) {
        r.xMin = std::min(r.xMin, p.x);
        r.yMin = std::min(r.yMin, p.y);
        r.xMax = std::max(r.xMax, p.x);
        r.yMax = std::max(r.yMax, p.y);
    }
    return r;
}

bool shown(const DisplayObject& o) { return o.isVisible && o.alpha > 0; }

// Whether touches at the point can reach the object at all: shown or
// hit-testable, and let through by its mask.
bool reachable(const DisplayObject& o, double cx, double cy) {
    if (o.removed()) return false;
    if (!shown(o) && !o.isHitTestable) return false;
    if (o.mask() && o.isHitTestMasked) {
        // The mask is placed by its centre in the object's local coordinates, so it moves, turns
        // and scales with the object. For a group this test comes before its children, which are
        // therefore masked along with it.
        Point l = o.contentToLocal(cx, cy);
        if (!o.mask()->passes(l.x - o.maskX, l.y - o.maskY)) return false;
    }
    return true;
}

// True when some reachable descendant covers the point, whether or not it
// listens to touches.
bool anyChildHit(const Group& g, double cx, double cy) {
    for (const auto& k : g.children()) {
        if (!k || !reachable(*k, cx, cy)) continue;
        // A group never hits by itself, so its answer comes from its descendants; a leaf answers
        // with its own box.
        if (k->isGroup() ? anyChildHit(static_cast<const Group&>(*k), cx, cy) : k->hitsSelf(cx, cy)) return true;
    }
    return false;
}

// Appends front-most objects first, as touches are offered in that order. An unreachable group
// ends the walk there, so a hidden parent also hides children that are visible themselves.
void collectHits(const ObjectPtr& o, double cx, double cy, std::vector<ObjectPtr>& out) {
    if (!o || !reachable(*o, cx, cy)) return;
    if (o->isGroup()) {
        auto g = std::static_pointer_cast<Group>(o);
        auto kids = g->children();  // a copy: hit testing must not see edits
        // Children are stored bottom first, hence the backward walk. The test comes before the
        // decrement, so an empty list never makes the unsigned index wrap into use.
        for (size_t i = kids.size(); i-- > 0;) collectHits(kids[i], cx, cy, out);
        // A group takes the touches of its children after they had their
        // turn, so a layer can catch what nothing inside it consumed.
        if (g->hasTouchListeners() && anyChildHit(*g, cx, cy)) out.push_back(o);
        return;
    }
    if (o->hasTouchListeners() && o->hitsSelf(cx, cy)) out.push_back(o);
}

}  // namespace

// ---- affine ----------------------------------------------------------------

Affine2D Affine2D::then(const Affine2D& outer) const {
    // outer ∘ this
    return Affine2D{outer.a * a + outer.c * b,
                    outer.b * a + outer.d * b,
                    outer.a * c + outer.c * d,
                    outer.b * c + outer.d * d,
                    outer.a * tx + outer.c * ty + outer.tx,
                    outer.b * tx + outer.d * ty + outer.ty};
}

// Undoes the 2 by 2 part first and then derives the shift from it: the inverse of p -> Mp + t is q
// -> Rq - Rt, with R the inverse of M.
std::optional<Affine2D> Affine2D::inverse() const {
    double det = a * d - b * c;
    // A flattened object, for instance with xScale 0, has no way back from content to local
    // coordinates. Very small scales count as flat too: 1e-7 on both axes gives a determinant of
    // 1e-14.
    if (std::fabs(det) < 1e-12) return std::nullopt;
    Affine2D r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

namespace detail {

// Scales first, then rotates, then moves. With rotation 90 and xScale 2, the local point (1, 0)
// ends up 2 units along the parent's y axis from the object's position.
Affine2D localToParent(const DisplayObject& o) {
    // Most objects stand upright; their cosine and sine are exactly 1 and 0.
    double cs = 1, sn = 0;
    if (o.rotation != 0) {
        const double rad = o.rotation * kPi / 180.0;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    Affine2D m{cs * o.xScale, sn * o.xScale, -sn * o.yScale, cs * o.yScale, o.x, o.y};
    if (o.isGroup() && static_cast<const Group&>(o).anchorChildren) {
        Bounds b = o.localBounds();
        double ox = groupOffsetX(o, b), oy = groupOffsetY(o, b);
        // The offset is measured in the group's own units, so it must pass through scale and
        // rotation before joining the position: an offset of -60 under xScale 2 moves the group by
        // -120.
        m.tx += m.a * ox + m.c * oy;
        m.ty += m.b * ox + m.d * oy;
    }
    return m;
}

// Starts with the object's own transform and wraps each parent's around it, nearest first. The
// root takes part as well, so moving or scaling the stage changes the content coordinates of what
// hangs from it.
Affine2D localToContentAffine(const DisplayObject& o) {
    Affine2D m = localToParent(o);
    for (const Group* p = o.parent(); p; p = p->parent()) m = m.then(localToParent(*p));
    return m;
}

GroupPtr overlay() {
    ensureRoots();
    return ds().overlay;
}

bool logMissingOnce(const std::string& what) {
    // The insertion itself tells whether the text is new. The exact string is the key, so a
    // message that contains varying numbers is logged once per variant.
    if (!ds().missingLogged.insert(what).second) return false;
    plat::log(what);
    return true;
}

// The roots are removed before they are released, because objects may still be held elsewhere:
// removeSelf marks them as removed, while merely dropping the roots would leave them looking
// alive. New roots come into being on the next call of ensureRoots.
void resetDisplay() {
    auto& s = ds();
    if (s.stage) s.stage->removeSelf();
    if (s.overlay) s.overlay->removeSelf();
    s.stage.reset();
    s.overlay.reset();
    s.sizes.clear();
    s.missingLogged.clear();
    resetImageCache();
}

}  // namespace detail

// ---- DisplayObject ---------------------------------------------------------

DisplayObject::~DisplayObject() = default;

// Climbs to the topmost ancestor and compares it with the two roots, so an object under the
// overlay counts as well, and so does a root itself. It does not create the roots.
bool DisplayObject::onStage() const {
    if (removed_) return false;
    const DisplayObject* o = this;
    while (o->parent()) o = o->parent();
    auto& s = ds();
    return (s.stage && o == s.stage.get()) || (s.overlay && o == s.overlay.get());
}

void DisplayObject::removeSelf() {
    if (removed_) return;
    auto keep = weak_from_this().lock();  // the parent may hold the last reference
    if (parent_) parent_->detachInternal(this);
    // This call is virtual: for a group it carries the mark down through the whole subtree.
    markRemovedInternal();
}

void DisplayObject::markRemovedInternal() {
    removed_ = true;
    // A dispatch may be running one of these listeners right now. It works on a copy of the
    // callable and looks at removed_ before the next one, so the list can be emptied here.
    touchListeners_.clear();
    mask_.reset();
}

void DisplayObject::toFront() {
    if (removed_ || !parent_) return;
    // Detaching may let go of the last reference, so one is held across the move. An object not
    // owned by a shared pointer can't be put back into a list and is left where it is.
    auto keep = weak_from_this().lock();
    if (!keep) return;
    // The parent is noted first because detachInternal clears parent_.
    Group* p = parent_;
    p->detachInternal(this);
    p->insert(keep);
}

void DisplayObject::toBack() {
    if (removed_ || !parent_) return;
    auto keep = weak_from_this().lock();
    if (!keep) return;
    Group* p = parent_;
    p->detachInternal(this);
    p->insert(0, keep);
}

int DisplayObject::addTouchListener(TouchListener l) {
    // Ids begin at 1, which leaves 0 free to tell the caller that nothing was added.
    if (removed_ || !l) return 0;
    int id = nextListenerId_++;
    touchListeners_.push_back({id, std::move(l)});
    return id;
}

bool DisplayObject::removeTouchListener(int id) {
    for (auto it = touchListeners_.begin(); it != touchListeners_.end(); ++it)
        if (it->id == id) {
            touchListeners_.erase(it);
            return true;
        }
    return false;
}

bool DisplayObject::hasTouchListeners() const { return !removed_ && !touchListeners_.empty(); }

bool DisplayObject::dispatchTouch(TouchEvent ev) {
    if (removed_) return false;
    auto keep = weak_from_this().lock();
    ev.target = this;
    // The ids are fixed before the first call, since a listener may change the list. One added
    // during the event waits for the next event, and one taken off before its turn is no longer
    // found and is skipped.
    std::vector<int> ids;
    for (auto& e : touchListeners_) ids.push_back(e.id);
    for (int id : ids) {
        // When a listener removes the object without consuming the event, the remaining listeners
        // are not called and the event passes on.
        if (removed_) return false;
        TouchListener fn;
        for (auto& e : touchListeners_)
            if (e.id == id) fn = e.fn;  // a copy: the listener may drop itself
        if (!fn) continue;
        if (fn(ev)) return true;
    }
    return false;
}

// The anchor is the fraction of the size that lies before the origin: a width of 100 with anchorX
// 0.5 spans -50 to 50, with anchorX 0 it spans 0 to 100.
Bounds DisplayObject::localBounds() const {
    double w = width(), h = height();
    return Bounds{-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

// For a group this joins the content boxes of its children instead of transforming the group's
// local box, which would grow the result under rotation. Visibility plays no part.
Bounds DisplayObject::contentBounds() const {
    if (isGroup()) {
        auto& kids = static_cast<const Group*>(this)->children();
        std::optional<Bounds> acc;
        for (auto& k : kids) {
            if (!k || k->removed()) continue;
            Bounds b = k->contentBounds();
            acc = acc ? unionOf(*acc, b) : b;
        }
        if (acc) return *acc;
        // A group without children shrinks to the point of its origin. Such a point still widens
        // the box of an outer group here, whereas Group::localBounds leaves childless groups out.
        Point p = localToContent(0, 0);
        return Bounds{p.x, p.y, p.x, p.y};
    }
    return boxOfCorners(detail::localToContentAffine(*this), localBounds());
}

Point DisplayObject::localToContent(double lx, double ly) const {
    return detail::localToContentAffine(*this).apply(lx, ly);
}

Point DisplayObject::contentToLocal(double cx, double cy) const {
    auto inv = detail::localToContentAffine(*this).inverse();
    // Not-a-number marks a point that has no local counterpart. hitsSelf and Mask::passes both
    // test for it and report a miss.
    if (!inv) {
        double nan = std::numeric_limits<double>::quiet_NaN();
        return Point{nan, nan};
    }
    return inv->apply(cx, cy);
}

bool DisplayObject::hitsSelf(double cx, double cy) const {
    if (removed_) return false;
    Point l = contentToLocal(cx, cy);
    if (std::isnan(l.x) || std::isnan(l.y)) return false;
    // Comparing in local coordinates makes the test exact for turned objects. The edges belong to
    // the box, so two objects that touch both hit on their shared border.
    Bounds b = localBounds();
    return l.x >= b.xMin && l.x <= b.xMax && l.y >= b.yMin && l.y <= b.yMax;
}

// ---- Group -------------------------------------------------------------------

Group::~Group() {
    // Children may outlive the group through other references, and their plain parent pointer
    // would then dangle. They become parentless but are not marked as removed.
    for (auto& c : children_)
        if (c && c->parent() == this) c->setParentInternal(nullptr);
}

void Group::insert(const ObjectPtr& child) { insert(children_.size(), child); }

// The index counts living children, not slots, and is applied after the child has left its old
// place. For A, B, C, inserting A at 1 first leaves B, C and then gives B, A, C.
void Group::insert(size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this) return;
    if (child->removed()) return;
    if (removed_) {
        // A child put into a dead group is as gone as the group.
        if (child->parent()) child->parent()->detachInternal(child.get());
        child->markRemovedInternal();
        return;
    }
    for (const Group* p = this; p; p = p->parent())
        if (p == child.get()) return;  // would make a loop
    // The reference passed in may be the very slot of the old parent that detachInternal empties,
    // so the child is held separately and placed through this copy.
    ObjectPtr keep = child;
    if (Group* old = child->parent()) old->detachInternal(child.get());
    keep->setParentInternal(this);
    // On top, the common case, leaves the empty slots where they are.
    if (index >= children_.size() - holes_) {
        keep->setSlotInternal(children_.size());
        children_.push_back(std::move(keep));
        return;
    }
    // Below the top the index must match a slot number, which holds only once the empty slots are
    // closed up.
    compact();
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(keep));
    // The new child and those above it have moved by one place; the slots below keep their
    // numbers.
    renumberFrom(index);
}

void Group::remove(DisplayObject* child) {
    if (child && child->parent() == this) child->removeSelf();
}

void Group::detachInternal(DisplayObject* child) {
    if (!child || child->parent() != this) return;
    const size_t at = child->slotInternal();
    // The slot number is only trusted if the child really stands there, as a wrong one would empty
    // a sibling's place.
    if (at >= children_.size() || children_[at].get() != child) return;
    // Moving the pointer out keeps the child alive until its parent pointer has been cleared. If
    // nobody else holds it, it is destroyed as this method returns, which is why callers that go
    // on using it take a reference first.
    ObjectPtr keep = std::move(children_[at]);
    if (at + 1 == children_.size()) children_.pop_back();
    else ++holes_;
    keep->setParentInternal(nullptr);
}

// Closes the empty slots while keeping the order. It is const because plain readers trigger it, so
// even a read can invalidate iterators into the list after a child was taken out.
void Group::compact() const {
    if (holes_ == 0) return;
    holes_ = 0;
    // Slots before the first hole keep their numbers, so work starts there: A, empty, B, empty, C
    // becomes A, B, C, and only B and C are renumbered, to 1 and 2.
    size_t first = 0;
    while (first < children_.size() && children_[first]) ++first;
    children_.erase(std::remove(children_.begin() + static_cast<std::ptrdiff_t>(first), children_.end(), nullptr),
                    children_.end());
    renumberFrom(first);
}

// Needs a list without empty slots from the given place on, since each one is followed without a
// check.
void Group::renumberFrom(size_t first) const {
    for (size_t i = first; i < children_.size(); ++i) children_[i]->setSlotInternal(i);
}

int Group::indexOf(const DisplayObject* child) const {
    if (!child || child->parent() != this) return -1;
    compact();
    return static_cast<int>(child->slotInternal());
}

// Applies only each child's own transform, which gives a box in this group's coordinates. It is
// worked out anew through the whole subtree on each call, and width and height call it separately.
Bounds Group::localBounds() const {
    std::optional<Bounds> acc;
    for (auto& c : children_) {
        // This loop reads the list without closing it up first, so empty slots must be passed
        // over.
        if (!c || c->removed()) continue;
        if (c->isGroup() && static_cast<const Group&>(*c).numChildren() == 0) continue;
        Bounds b = boxOfCorners(detail::localToParent(*c), c->localBounds());
        acc = acc ? unionOf(*acc, b) : b;
    }
    return acc ? *acc : Bounds{};
}

double Group::width() const {
    Bounds b = localBounds();
    return b.xMax - b.xMin;
}
double Group::height() const {
    Bounds b = localBounds();
    return b.yMax - b.yMin;
}

void Group::clear() {
    // A copy is walked because each removeSelf takes the child out of children_ and would disturb
    // a loop over it.
    auto kids = children_;
    for (auto& k : kids)
        if (k) k->removeSelf();
}

void Group::markRemovedInternal() {
    DisplayObject::markRemovedInternal();
    // The list is emptied before the children are visited, so the group already has none while
    // they are marked or destroyed.
    auto kids = std::move(children_);
    children_.clear();
    holes_ = 0;
    for (auto& k : kids) {
        if (!k) continue;
        k->setParentInternal(nullptr);
        k->markRemovedInternal();
    }
}

// ---- Text ------------------------------------------------------------------

void Text::measure() const {
    // The fields are public and can change without notice, so the key rebuilt from them decides
    // whether the measurement still holds. Sizes enter as rounded, just as they are measured: 20
    // and 20.4 share a key. The separator keeps a text ending from running into the font name.
    std::string key = text + '\x1f' + font + '\x1f' + std::to_string(std::lround(size)) + '\x1f' +
                      std::to_string(std::lround(wrapWidth)) + '\x1f' + std::to_string(static_cast<int>(align));
    if (key == measuredKey_) return;
    int w = 0, h = 0;
    detail::measureText(text, font, static_cast<int>(std::lround(size)), static_cast<int>(std::lround(wrapWidth)),
                        w, h);
    measuredKey_ = std::move(key);
    measuredW_ = w;
    measuredH_ = h;
}

double Text::width() const {
    measure();
    return measuredW_;
}
double Text::height() const {
    measure();
    return measuredH_;
}

// ---- ImageSheet -------------------------------------------------------------

std::shared_ptr<ImageSheet> ImageSheet::create(const std::string& atlasPath, SheetLayout layout) {
    // A missing atlas is logged once by the picture cache; frames then draw
    // as placeholders.
    bool missing = !imageSize(atlasPath).has_value();
    return std::make_shared<ImageSheet>(atlasPath, std::move(layout), missing);
}

// ---- Sprite ------------------------------------------------------------------

Sprite::Sprite(std::shared_ptr<ImageSheet> sheet, std::vector<Sequence> seqs)
    : sheet_(std::move(sheet)), seqs_(std::move(seqs)) {
    int frames = sheet_ ? sheet_->frameCount() : 0;
    // There is at least one sequence from here on, which lets the other methods index seqs_
    // without a check. The default one spans the whole sheet.
    if (seqs_.empty()) seqs_.push_back(Sequence{"default", 1, std::max(1, frames)});
    for (auto& s : seqs_) {
        if (s.count < 1) s.count = 1;
        if (s.start < 1) s.start = 1;
        // A sequence that starts at 5 with 8 frames ends at 12, too far for a sheet of 10. It is
        // kept as given; its extra frames find no sheet frame and measure as placeholders.
        if (frames > 0 && s.start + s.count - 1 > frames)
            detail::logMissingOnce("sprite: sequence '" + s.name + "' runs past the " + std::to_string(frames) +
                                   " frames of '" + (sheet_ ? sheet_->path() : std::string()) + "'");
    }
}

void Sprite::setSequence(const std::string& n) {
    if (removed_) return;
    for (size_t i = 0; i < seqs_.size(); ++i)
        if (seqs_[i].name == n) {
            // Choosing the sequence already shown restarts it too. Whether the sprite is playing
            // stays as it was.
            seq_ = i;
            frame_ = 1;
            acc_ = 0;
            paceAcc_ = 0;
            return;
        }
    detail::logMissingOnce("sprite: no sequence '" + n + "' in '" + (sheet_ ? sheet_->path() : std::string()) + "'");
}

const std::string& Sprite::sequence() const { return seqs_[seq_].name; }

void Sprite::play() {
    if (removed_) return;
    playing_ = true;
    // On a step clock the sprite has to be woken if the clock no longer lists it as awake. If the
    // clock is gone there is nothing to wake, and the sprite stands still although it counts as
    // playing.
    if (clockTicket_ != 0 && !clockAwake_)
        if (auto c = clock_.lock())
            if (auto self = std::static_pointer_cast<Sprite>(weak_from_this().lock())) c->wakeInternal(self, clockTicket_);
    if (clockTicket_ == 0) listOnDisplayClock();
}

// The runtime walks the sprites listed here every display frame; one on a
// step clock is left off it (a battle has thousands), and listed again, last,
// when it plays on the display clock once more.
void Sprite::listOnDisplayClock() {
    unsigned gen = detail::spriteRegistryGeneration();
    // The generation keeps the sprite from being listed twice in the same registry, yet lets it be
    // listed again once the registry has a new one.
    if (registeredIn_ != gen) {
        auto self = std::dynamic_pointer_cast<Sprite>(weak_from_this().lock());
        if (self) {
            registeredIn_ = gen;
            detail::registerSprite(self);
        }
    }
}

// Leaves the frame and the part of a frame already gathered alone, so play carries on from the
// same point.
void Sprite::pause() { playing_ = false; }

void Sprite::setFrame(int f) {
    if (removed_) return;
    // Sequences have at least one frame, so the range is valid: 0 becomes 1, and 99 in a sequence
    // of 8 becomes 8. Listeners are not told.
    frame_ = std::clamp(f, 1, numFrames());
    acc_ = 0;
    paceAcc_ = 0;
}

void Sprite::setStepPace(int frames, int ticks) {
    paceFrames_ = std::max(1, frames);
    paceTicks_ = std::max(1, ticks);
    paceAcc_ = 0;
}

int Sprite::numFrames() const { return seqs_[seq_].count; }
// Both numbers count from 1, so one is taken off: frame 3 of a sequence starting at 5 is sheet
// frame 7.
int Sprite::sheetFrame() const { return seqs_[seq_].start + frame_ - 1; }

int Sprite::addSpriteListener(SpriteListener l) {
    if (removed_ || !l) return 0;
    int id = nextSpriteListener_++;
    listeners_.push_back({id, std::make_shared<const SpriteListener>(std::move(l))});
    return id;
}

bool Sprite::removeSpriteListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

namespace {
// Turns a 1-based frame number into an entry of the layout. Null stands for no sheet or a number
// out of range, and callers then fall back to a placeholder or skip the frame.
const SheetFrame* frameOf(const std::shared_ptr<ImageSheet>& sheet, int f) {
    if (!sheet || f < 1 || f > sheet->frameCount()) return nullptr;
    return &sheet->layout().frames[static_cast<size_t>(f - 1)];
}
}  // namespace

double Sprite::width() const {
    const SheetFrame* f = frameOf(sheet_, sheetFrame());
    if (!f) return detail::kPlaceholderSize;
    // A trimmed frame reports its untrimmed size, so the anchor stays put when frames of one
    // animation were trimmed differently.
    return f->trimmed ? f->sourceWidth : f->width;
}

double Sprite::height() const {
    const SheetFrame* f = frameOf(sheet_, sheetFrame());
    if (!f) return detail::kPlaceholderSize;
    return f->trimmed ? f->sourceHeight : f->height;
}

Bounds Sprite::localBounds() const { return DisplayObject::localBounds(); }

Bounds Sprite::sequencePictureBounds() const {
    const Sequence& seq = seqs_[seq_];
    std::optional<Bounds> acc;
    for (int f = seq.start; f < seq.start + seq.count; ++f) {
        const SheetFrame* fr = frameOf(sheet_, f);
        if (!fr) continue;
        const double cellW = fr->trimmed ? fr->sourceWidth : fr->width;
        const double cellH = fr->trimmed ? fr->sourceHeight : fr->height;
        // In a cell 100 wide with anchorX 0.5, a picture 40 wide that starts at 30 spans -50 + 30
        // = -20 to 20.
        const double x0 = -anchorX * cellW + (fr->trimmed ? fr->sourceX : 0);
        const double y0 = -anchorY * cellH + (fr->trimmed ? fr->sourceY : 0);
        const Bounds b{x0, y0, x0 + fr->width, y0 + fr->height};
        acc = acc ? unionOf(*acc, b) : b;
    }
    return acc ? *acc : localBounds();
}

void Sprite::emit(SpritePhase ph) {
    if (listeners_.empty()) return;
    auto keep = weak_from_this().lock();
    SpriteEvent ev{ph, this};
    // The ids as the event began: listeners added meanwhile wait for the
    // next one, removed ones are skipped. Most sprites have one or two.
    constexpr size_t kFew = 4;
    int few[kFew];
    std::vector<int> many;
    const size_t n = listeners_.size();
    int* ids = few;
    if (n > kFew) {
        many.resize(n);
        ids = many.data();
    }
    for (size_t i = 0; i < n; ++i) ids[i] = listeners_[i].id;
    for (size_t k = 0; k < n; ++k) {
        const int id = ids[k];
        if (removed_) return;
        // The count held here keeps the callable alive while it runs, even if it takes itself off
        // the list.
        std::shared_ptr<const SpriteListener> fn;
        for (auto& l : listeners_)
            if (l.id == id) fn = l.fn;
        if (fn) (*fn)(ev);
    }
}

void Sprite::setClock(const StepClockPtr& c) {
    static unsigned long nextTicket = 1;
    if (!c) {
        clockTicket_ = 0;
        clock_.reset();
        // While on a step clock, play does not list the sprite for the display, so a playing one
        // must be listed now or nothing would advance it.
        if (playing_ && !removed_) listOnDisplayClock();
        return;
    }
    // A clock that has been dropped no longer compares equal, so the sprite can still join a new
    // one.
    if (clockTicket_ != 0 && clock_.lock() == c) return;
    if (removed_) return;
    auto self = std::dynamic_pointer_cast<Sprite>(weak_from_this().lock());
    if (!self) return;  // not owned by a shared pointer: nothing could tick it safely
    clockTicket_ = nextTicket++;
    clock_ = c;
    c->joinInternal(self, clockTicket_);
}

void Sprite::stepFrameInternal() {
    if (removed_ || !playing_) return;
    auto keep = weak_from_this().lock();
    acc_ = 0;
    // At 3 frames every 2 ticks, the first tick gathers 3, shows one frame and keeps 1; the second
    // gathers 4 and shows two. That makes exactly 3 frames with nothing left over.
    paceAcc_ += paceFrames_;
    // A listener called by nextFrame may pause or remove the sprite, so both are checked before
    // each further frame.
    while (paceAcc_ >= paceTicks_ && playing_ && !removed_) {
        paceAcc_ -= paceTicks_;
        nextFrame();
    }
}

void Sprite::nextFrame() {
    // The frame is changed before listeners are told, so they already see the new one. A sequence
    // of one frame reports a loop on each advance.
    if (frame_ >= numFrames()) {
        frame_ = 1;
        emit(SpritePhase::Loop);
    } else {
        ++frame_;
        emit(SpritePhase::Next);
    }
}

void Sprite::advanceFrame() {
    if (removed_ || !playing_ || clockTicket_ != 0) return;
    auto keep = weak_from_this().lock();
    // Part frames carry over: at time scale 0.5 a frame is shown on every second call, at 2.5 two
    // frames and then three.
    acc_ += timeScale;
    // A little slack so that three steps of 1/3 still make one frame.
    while (acc_ >= 1 - 1e-9 && playing_ && !removed_) {
        acc_ -= 1;
        // The slack can let the sum pass slightly below 1, and the tiny negative rest is dropped
        // so it does not build up.
        if (acc_ < 0) acc_ = 0;
        nextFrame();
    }
}

// ---- Mask ------------------------------------------------------------------

std::shared_ptr<Mask> Mask::load(const std::string& path) {
    auto full = assetPath(path);
    if (!full) {
        detail::logMissingOnce("mask: refused path '" + path + "'");
        return nullptr;
    }
    std::string err;
    SDL_Surface* s = detail::loadSurfaceRGBA(*full, err);
    if (!s) {
        detail::logMissingOnce("mask: " + err);
        return nullptr;
    }
    std::vector<uint8_t> lum(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y) {
        // Rows are reached through the pitch because a surface may pad them beyond width times 4
        // bytes.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* p = row + x * 4;
            // Transparent counts as black, as an unpainted mask should.
            double l = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) * p[3] / 255.0;
            lum[static_cast<size_t>(y) * static_cast<size_t>(s->w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::clamp(std::lround(l), 0L, 255L));
        }
    }
    // The size is read before the surface is freed, as fromPixels still needs it.
    int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    return fromPixels(w, h, std::move(lum));
}

std::shared_ptr<Mask> Mask::fromPixels(int w, int h, std::vector<uint8_t> lum) {
    // passes looks pixels up by width and height alone, so a list of any other length is refused
    // here.
    if (w <= 0 || h <= 0 || lum.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return nullptr;
    return std::make_shared<Mask>(w, h, std::move(lum));
}

bool Mask::passes(double lx, double ly) const {
    if (std::isnan(lx) || std::isnan(ly)) return false;
    // Moves the origin from the centre to the top left corner: for a width of 64, lx from -32 up
    // to but not including 32 gives columns 0 to 63. Rounding down matters, since cutting off the
    // fraction would turn -0.5 into column 0. The range is checked before the conversion to an
    // unsigned index.
    double fx = std::floor(lx + w_ / 2.0), fy = std::floor(ly + h_ / 2.0);
    if (fx < 0 || fy < 0 || fx >= w_ || fy >= h_) return false;  // outside the picture is masked
    size_t i = static_cast<size_t>(fy) * static_cast<size_t>(w_) + static_cast<size_t>(fx);
    // Grey is split at the middle: white at alpha 128 was stored as 128 and passes, at alpha 127
    // it does not.
    return lum_[i] >= 128;
}

// ---- factories ----------------------------------------------------------------

GroupPtr stage() {
    ensureRoots();
    return ds().stage;
}

namespace {
// Sets the position before inserting and returns the object in any case. If the parent was already
// removed, the object comes back marked as removed as well, so a caller gets a usable pointer but
// nothing on screen.
template <class T>
std::shared_ptr<T> place(Group* parent, std::shared_ptr<T> o, double x, double y) {
    o->x = x;
    o->y = y;
    (parent ? parent : ensureRoots())->insert(o);
    return o;
}
}  // namespace

GroupPtr newGroup(Group* parent) { return place(parent, std::make_shared<Group>(), 0, 0); }

std::shared_ptr<Rect> newRect(Group* parent, double x, double y, double w, double h) {
    auto r = std::make_shared<Rect>();
    r->w = w;
    r->h = h;
    return place(parent, r, x, y);
}

std::shared_ptr<Image> newImage(Group* parent, const std::string& path, double x, double y, double w, double h) {
    auto im = std::make_shared<Image>();
    im->path = path;
    // Each side is filled in on its own, so a width of 50 with height 0 gives 50 by the file's
    // full height; proportions are not kept.
    if (w <= 0 || h <= 0) {
        auto sz = imageSize(path);
        double fw = sz ? sz->x : detail::kPlaceholderSize, fh = sz ? sz->y : detail::kPlaceholderSize;
        if (w <= 0) w = fw;
        if (h <= 0) h = fh;
    }
    im->w = w;
    im->h = h;
    return place(parent, im, x, y);
}

std::shared_ptr<Image> newSheetImage(Group* parent, const std::shared_ptr<ImageSheet>& sheet, int frame, double x,
                                     double y) {
    auto im = std::make_shared<Image>();
    im->sheet = sheet;
    im->sheetFrame = frame;
    const SheetFrame* f = frameOf(sheet, frame);
    if (!f)
        detail::logMissingOnce("image: no frame " + std::to_string(frame) + " in sheet '" +
                               (sheet ? sheet->path() : std::string()) + "'");
    // The size is taken from the frame once. Changing sheetFrame later leaves w and h alone, and
    // the new frame is fitted into the old size.
    im->w = f ? (f->trimmed ? f->sourceWidth : f->width) : detail::kPlaceholderSize;
    im->h = f ? (f->trimmed ? f->sourceHeight : f->height) : detail::kPlaceholderSize;
    return place(parent, im, x, y);
}

std::shared_ptr<Text> newText(Group* parent, const std::string& text, double x, double y, const std::string& font,
                              double size) {
    auto t = std::make_shared<Text>();
    t->text = text;
    t->font = font;
    t->size = size;
    return place(parent, t, x, y);
}

SpritePtr newSprite(Group* parent, const std::shared_ptr<ImageSheet>& sheet, std::vector<Sequence> seqs) {
    auto s = std::make_shared<Sprite>(sheet, std::move(seqs));
    return place(parent, s, 0, 0);
}

namespace {

// A picture's size from its header: a headless battle asks the size of every
// sheet it creates and draws none of them, so decoding each picture for two
// numbers was most of its start.
std::optional<Point> headerSize(const std::string& rel) {
    auto full = assetPath(rel);
    if (!full) return std::nullopt;
    auto head = storage::readFileHead(*full, 24);
    if (head.status != storage::ReadStatus::Ok) return std::nullopt;
    const auto size = detail::pictureHeaderSize(head.data);
    // A size the game refuses: the picture cache says why, once.
    if (!size || !detail::pictureRefusal(*size).empty()) return std::nullopt;
    return Point{static_cast<double>(size->w), static_cast<double>(size->h)};
}

}  // namespace

std::optional<Point> imageSize(const std::string& path) {
    auto& cache = ds().sizes;
    auto it = cache.find(path);
    // Finding an entry is enough, even an empty one, so a failed read costs file access only once.
    if (it != cache.end()) return it->second;
    std::optional<Point> r = headerSize(path);
    // Not a PNG header we read, or one refused: the picture cache reads it
    // (and logs why it can't).
    if (!r)
        if (auto s = detail::cachedSurface(path)) r = Point{static_cast<double>(s->w), static_cast<double>(s->h)};
    cache[path] = r;
    return r;
}

// The references are let go on return, so these pointers last only as long as the tree or someone
// else holds the objects. Code that runs listeners between uses needs hitTestShared.
std::vector<DisplayObject*> hitTest(double cx, double cy) {
    std::vector<DisplayObject*> out;
    for (auto& o : detail::hitTestShared(cx, cy)) out.push_back(o.get());
    return out;
}

namespace detail {
std::vector<ObjectPtr> hitTestShared(double cx, double cy) {
    ensureRoots();
    std::vector<ObjectPtr> out;
    collectHits(ds().overlay, cx, cy, out);
    collectHits(ds().stage, cx, cy, out);
    return out;
}
}  // namespace detail

}  // namespace plat
