// One renderer for both backends: walks the tree and draws every object as
// textured quads, so scale, rotation and nesting compose exactly. The window
// draws through its SDL renderer; the off-screen surface through the
// software compositor of SoftDraw.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "Internal.h"
#include "Letterbox.h"
#include "SoftDraw.h"

namespace plat::detail {

namespace {

// Holds what shapes the rendered text. Colour is left out because the text is rendered white and
// tinted when drawn, so a colour change reuses the same picture.
struct TextKey {
    std::string text, font;
    int size, wrap, align;
    // A field added to the key must be added on both sides here, or texts that differ only in it
    // would share one picture.
    bool operator<(const TextKey& o) const {
        return std::tie(text, font, size, wrap, align) < std::tie(o.text, o.font, o.size, o.wrap, o.align);
    }
};

// The entry owns its surface and textures as raw SDL handles, so whoever erases it frees them
// first. Textures are kept per renderer because SDL ties a texture to the renderer that made it.
struct TextEntry {
    SDL_Surface* surf = nullptr;
    std::unique_ptr<SoftPixels> soft;
    std::map<SDL_Renderer*, SDL_Texture*> tex;
    // The value of RenderState::renders when the text was last drawn.
    unsigned long long lastUse = 0;
};

// The decoded surfaces are the source; textures and premultiplied copies are made from them on
// demand. Null results are stored as well, so a bad picture isn't tried again each frame.
struct RenderState {
    std::map<std::string, SDL_Surface*> surfaces;  // null: could not be read
    // Looked up by path for every picture of every frame: hashed, not ordered.
    std::map<SDL_Renderer*, std::unordered_map<std::string, SDL_Texture*>> textures;
    std::map<TextKey, TextEntry> texts;
    // Premultiplied copies for the compositor; null: could not be made.
    std::unordered_map<std::string, std::unique_ptr<SoftPixels>> softImages;
    // Counts window and off-screen renders alike; it is the clock by which text pictures age.
    unsigned long long renders = 0;
    SDL_Surface* shotSurface = nullptr;
};

// Where a draw goes: a renderer (the window) or the compositor's surface,
// through the list its quads are recorded in.
struct Out {
    // Either r is set, or soft and list together. The drawing code tests soft first and touches
    // the renderer only when it is null.
    SDL_Renderer* r = nullptr;
    SoftTarget* soft = nullptr;
    SoftList* list = nullptr;
};

// A picture of either kind, with its size.
struct Pic {
    SDL_Texture* tex = nullptr;
    const SoftPixels* soft = nullptr;
    int w = 0, h = 0;
    explicit operator bool() const { return tex || soft; }
};

RenderState& rs() {
    static auto* s = new RenderState;  // outlives every backend, never destroyed
    return *s;
}

// Text pictures not drawn for this many renders are dropped: counters and
// timers would otherwise fill memory with every value they ever showed.
constexpr unsigned long long kTextKeepRenders = 90;

// Only the alpha takes the inherited opacity. Channels are rounded and clamped, so 0.5 becomes 128
// and values outside 0 to 1 can't wrap in a byte.
SDL_Color toSdl(const Color& c, double alpha) {
    auto u = [](double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    return SDL_Color{u(c.r), u(c.g), u(c.b), u(c.a * alpha)};
}

Rgba8 toRgba(SDL_Color c) { return Rgba8{c.r, c.g, c.b, c.a}; }

// Draws the box x0..x1, y0..y1, given in the object's own space, through m. The u and v values are
// fractions of the picture, and col tints it; without a picture col is the fill.
void quad(const Out& out, const Affine2D& m, double x0, double y0, double x1, double y1, SDL_Color col,
          const Pic* pic = nullptr, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    if (col.a == 0) return;
    if (out.soft) {
        // Nothing is painted yet: the quad joins the list that renderOffscreen replays.
        out.list->add(*out.soft, m, x0, y0, x1, y1, toRgba(col), pic ? pic->soft : nullptr, u0, v0, u1, v1);
        return;
    }
    SDL_Renderer* r = out.r;
    SDL_Texture* tex = pic ? pic->tex : nullptr;
    if (m.b == 0 && m.c == 0) {
        // Unrotated: the renderer's copy and fill are blits, several times
        // faster than its triangle path.
        const Point p0 = m.apply(x0, y0), p1 = m.apply(x1, y1);
        // A negative scale swaps the corners, so the box is put in order here and the mirroring is
        // left to the flip flags below. With x scale -1, 0..10 maps to 0..-10, which gives x -10,
        // width 10 and a horizontal flip.
        const SDL_FRect dst{static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y)),
                            static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
        if (!tex) {
            SDL_SetRenderDrawColor(r, col.r, col.g, col.b, col.a);
            SDL_RenderFillRectF(r, &dst);
            return;
        }
        const int tw = pic->w, th = pic->h;
        // The blit takes whole source pixels: u0 of 0.25 in a picture 256 wide starts at column
        // 64.
        const SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                           static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        // Modulation stays on the texture, which other objects may share, so it is set again for
        // each draw.
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        const int flip = ((p1.x < p0.x) ? SDL_FLIP_HORIZONTAL : 0) | ((p1.y < p0.y) ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0) SDL_RenderCopyF(r, tex, &src, &dst);
        else SDL_RenderCopyExF(r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Corners go round the box from the top left, and the two triangles 0-1-2 and 0-2-3 share a
    // diagonal. us and vs must follow the same order.
    Point p[4] = {m.apply(x0, y0), m.apply(x1, y0), m.apply(x1, y1), m.apply(x0, y1)};
    float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{static_cast<float>(p[i].x), static_cast<float>(p[i].y)};
        v[i].color = col;
        v[i].tex_coord = SDL_FPoint{us[i], vs[i]};
    }
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    if (tex) {
        // The tint travels in the vertices here, so what an earlier blit left on the texture is
        // cleared to keep it from tinting twice.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(r, tex, v, 4, idx, 6);
}

// Magenta and black quarters: impossible to mistake for real art.
void placeholder(const Out& out, const Affine2D& m, const Bounds& b, double alpha) {
    double mx = (b.xMin + b.xMax) / 2, my = (b.yMin + b.yMax) / 2;
    SDL_Color mag = toSdl(Color{1, 0, 1, 1}, alpha), blk = toSdl(Color{0, 0, 0, 1}, alpha);
    quad(out, m, b.xMin, b.yMin, mx, my, mag);
    quad(out, m, mx, b.yMin, b.xMax, my, blk);
    quad(out, m, b.xMin, my, mx, b.yMax, blk);
    quad(out, m, mx, my, b.xMax, b.yMax, mag);
}

// The premultiplied copy of a decoded picture; null when it can't be made.
std::unique_ptr<SoftPixels> softCopy(SDL_Surface* s) {
    if (!s || s->w <= 0 || s->h <= 0) return nullptr;
    // In this format a pixel read as a 32-bit number has alpha in its top byte, whatever the
    // source layout was; the shifts below rely on that.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    auto p = std::make_unique<SoftPixels>();
    p->w = argb->w;
    p->h = argb->h;
    p->px.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    // Computes c * a / 255, rounded, without a division: 200 at alpha 128 gives 25728, then 25828
    // >> 8 = 100.
    auto mul = [](std::uint32_t c, std::uint32_t a) { return (c * a + 128 + ((c * a + 128) >> 8)) >> 8; };
    for (int y = 0; y < argb->h; ++y) {
        // Source rows are stepped by the pitch, which may include padding; the copy is packed at
        // exactly w pixels a row.
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 static_cast<size_t>(y) * static_cast<size_t>(argb->pitch));
        std::uint32_t* out = p->px.data() + static_cast<size_t>(y) * static_cast<size_t>(argb->w);
        for (int x = 0; x < argb->w; ++x) {
            const std::uint32_t v = in[x], a = v >> 24;
            // Opaque pixels need no scaling. Fully transparent ones become 0, so colour hidden
            // under them is dropped.
            out[x] = a == 255 ? v
                     : a == 0 ? 0
                              : (a << 24) | (mul((v >> 16) & 0xff, a) << 16) | (mul((v >> 8) & 0xff, a) << 8) |
                                    mul(v & 0xff, a);
        }
    }
    SDL_FreeSurface(argb);
    return p;
}

// Finds or makes the picture in the form the target needs. An empty Pic means it couldn't be had,
// and the caller then decides what to draw instead.
Pic imagePic(const Out& out, const std::string& path) {
    Pic pic;
    if (out.soft) {
        auto& byPath = rs().softImages;
        auto it = byPath.find(path);
        if (it == byPath.end()) it = byPath.emplace(path, softCopy(cachedSurface(path))).first;
        if (it->second) {
            pic.soft = it->second.get();
            pic.w = pic.soft->w;
            pic.h = pic.soft->h;
        }
        return pic;
    }
    SDL_Renderer* r = out.r;
    auto& byPath = rs().textures[r];
    auto it = byPath.find(path);
    if (it == byPath.end()) {
        SDL_Texture* t = nullptr;
        if (SDL_Surface* s = cachedSurface(path)) {
            t = SDL_CreateTextureFromSurface(r, s);
            if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            else logMissingOnce("render: can't make a texture of '" + path + "': " + SDL_GetError());
        }
        // Stored even when null, so a failed picture costs one attempt per renderer rather than
        // one per frame.
        it = byPath.emplace(path, t).first;
    }
    pic.tex = it->second;
    if (pic.tex) SDL_QueryTexture(pic.tex, nullptr, nullptr, &pic.w, &pic.h);
    return pic;
}

// Draws one frame, counted from 1, so that the whole untrimmed cell would fill box. A missing
// sheet or atlas, a frame out of range or an empty frame gives the placeholder over the full box.
void drawSheetFrame(const Out& out, const Affine2D& m, const std::shared_ptr<ImageSheet>& sheet, int frame,
                    const Bounds& box, double alpha, const Color& tint) {
    const SheetFrame* f = nullptr;
    if (sheet && frame >= 1 && frame <= sheet->frameCount())
        f = &sheet->layout().frames[static_cast<size_t>(frame - 1)];
    const Pic t = (sheet && !sheet->atlasMissing() && f) ? imagePic(out, sheet->path()) : Pic{};
    if (!t || !f || f->width <= 0 || f->height <= 0 || t.w <= 0 || t.h <= 0) {
        placeholder(out, m, box, alpha);
        return;
    }
    const int tw = t.w, th = t.h;
    double srcW = f->trimmed ? f->sourceWidth : f->width;
    double srcH = f->trimmed ? f->sourceHeight : f->height;
    // Box units per cell pixel. A 40 x 20 frame trimmed from (10, 5) of a 100 x 100 cell, in a box
    // from -50 to 50, is drawn from (-40, -45) to (0, -25), so trimming doesn't shift the picture.
    double sx = srcW > 0 ? (box.xMax - box.xMin) / srcW : 1, sy = srcH > 0 ? (box.yMax - box.yMin) / srcH : 1;
    double ox = f->trimmed ? f->sourceX : 0, oy = f->trimmed ? f->sourceY : 0;
    double x0 = box.xMin + ox * sx, y0 = box.yMin + oy * sy;
    quad(out, m, x0, y0, x0 + f->width * sx, y0 + f->height * sy, toSdl(tint, alpha), &t,
         static_cast<float>(f->x) / tw, static_cast<float>(f->y) / th, static_cast<float>(f->x + f->width) / tw,
         static_cast<float>(f->y + f->height) / th);
}

// Size and wrap width are rounded to whole pixels for the key, so tiny changes of either don't
// each make a new picture.
Pic textPic(const Out& out, const Text& t) {
    TextKey k{t.text, t.font, static_cast<int>(std::lround(t.size)), static_cast<int>(std::lround(t.wrapWidth)),
              static_cast<int>(t.align)};
    auto& e = rs().texts[k];
    // Marked before anything can fail, so an entry without a surface ages like the others.
    e.lastUse = rs().renders;
    if (!e.surf) {
        e.surf = renderTextSurface(k.text, k.font, k.size, k.wrap, t.align);
        // Empty text or a missing font ends here; the entry stays, and the next draw asks again.
        if (!e.surf) return Pic{};
    }
    Pic pic;
    pic.w = e.surf->w;
    pic.h = e.surf->h;
    if (out.soft) {
        // Made on the first off-screen draw, so text shown just in the window never pays for the
        // copy.
        if (!e.soft) e.soft = softCopy(e.surf);
        pic.soft = e.soft.get();
        return pic;
    }
    auto it = e.tex.find(out.r);
    if (it == e.tex.end()) {
        SDL_Texture* tex = SDL_CreateTextureFromSurface(out.r, e.surf);
        if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        it = e.tex.emplace(out.r, tex).first;
    }
    pic.tex = it->second;
    return pic;
}

// Runs after the tree is drawn, when texts on screen have age 0. One last drawn in render 10
// survives render 100 and goes in render 101.
void dropUnusedText() {
    auto& texts = rs().texts;
    for (auto it = texts.begin(); it != texts.end();) {
        if (rs().renders - it->second.lastUse > kTextKeepRenders) {
            for (auto& [rr, tex] : it->second.tex)
                if (tex) SDL_DestroyTexture(tex);
            if (it->second.surf) SDL_FreeSurface(it->second.surf);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

// Passed by value down the tree, so a mask narrows its own subtree and leaves the siblings alone.
struct Clip {
    bool on = false;
    SDL_Rect rect{0, 0, kScreenW, kScreenH};
};

// Every drawn object states the clip it wants; only changes reach SDL.
Clip g_clipSet;
// For a renderer, g_clipSet must match what SDL holds, or a needed change would be skipped;
// renderTree brings both to a known state first.
void setClip(const Out& out, const Clip& c) {
    if (out.soft) {
        SoftTarget& t = *out.soft;
        // The edges are kept inside the surface: a clip at x -20, 100 wide, becomes columns 0 to
        // 79.
        t.clipX0 = c.on ? std::max(0, c.rect.x) : 0;
        t.clipY0 = c.on ? std::max(0, c.rect.y) : 0;
        t.clipX1 = c.on ? std::min(t.w, c.rect.x + c.rect.w) : t.w;
        t.clipY1 = c.on ? std::min(t.h, c.rect.y + c.rect.h) : t.h;
        return;
    }
    if (c.on == g_clipSet.on && (!c.on || SDL_RectEquals(&c.rect, &g_clipSet.rect))) return;
    g_clipSet = c;
    SDL_RenderSetClipRect(out.r, c.on ? &c.rect : nullptr);
}

// Draws an object and then its subtree, with position, opacity and clip inherited from the parent.
// Children go in list order, so later ones cover earlier ones. A hidden, removed or fully
// transparent object ends its whole branch.
void drawObject(const Out& out, const ObjectPtr& o, const Affine2D& parentM, double parentAlpha, Clip clip) {
    if (!o || o->removed() || !o->isVisible) return;
    double alpha = parentAlpha * o->alpha;
    if (alpha <= 0) return;
    Affine2D m = localToParent(*o).then(parentM);

    if (o->mask()) {
        // The renderer clips to the mask's box; touches use its every pixel.
        const auto& mk = o->mask();
        // The mask is centred on maskX, maskY in the object's own space, so it moves, turns and
        // scales with the object.
        Bounds b{o->maskX - mk->width() / 2.0, o->maskY - mk->height() / 2.0, o->maskX + mk->width() / 2.0,
                 o->maskY + mk->height() / 2.0};
        // All four corners are needed, because under rotation any of them can be the outermost.
        // The clip is the upright box around them.
        Point c[4] = {m.apply(b.xMin, b.yMin), m.apply(b.xMax, b.yMin), m.apply(b.xMax, b.yMax),
                      m.apply(b.xMin, b.yMax)};
        double x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        // Rounded outwards so that partly covered pixels stay in: edges at 10.2 and 20.6 give x 10
        // and width 11.
        SDL_Rect mr{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
        mr.w = static_cast<int>(std::ceil(x1)) - mr.x;
        mr.h = static_cast<int>(std::ceil(y1)) - mr.y;
        SDL_Rect clipped;
        if (clip.on) {
            // Nested masks intersect, so an inner one can shrink the area but never widen it. With
            // no overlap the branch is skipped.
            if (!SDL_IntersectRect(&clip.rect, &mr, &clipped)) return;
        } else {
            clipped = mr;
        }
        if (clipped.w <= 0 || clipped.h <= 0) return;
        clip.on = true;
        clip.rect = clipped;
    }
    if (o->isGroup()) {
        // Drawing changes no tree, so the children are walked in place.
        for (const auto& k : static_cast<const Group&>(*o).children()) drawObject(out, k, m, alpha, clip);
        return;
    }
    // Set just before a leaf draws; groups draw nothing themselves and merely hand their clip on.
    setClip(out, clip);
    Bounds b = o->localBounds();
    if (auto* rect = dynamic_cast<Rect*>(o.get())) {
        if (rect->fill.a > 0) quad(out, m, b.xMin, b.yMin, b.xMax, b.yMax, toSdl(rect->fill, alpha));
        double sw = rect->strokeWidth;
        if (sw > 0 && rect->stroke.a > 0) {
            SDL_Color sc = toSdl(rect->stroke, alpha);
            // The stroke straddles the edge. With width 4 on a box from 0 to 100 the top bar
            // covers -2 to 2 and the side bars run from 2 to 98; they stop short of the corners,
            // which a translucent stroke would otherwise paint twice.
            double h = sw / 2;
            quad(out, m, b.xMin - h, b.yMin - h, b.xMax + h, b.yMin + h, sc);
            quad(out, m, b.xMin - h, b.yMax - h, b.xMax + h, b.yMax + h, sc);
            quad(out, m, b.xMin - h, b.yMin + h, b.xMin + h, b.yMax - h, sc);
            quad(out, m, b.xMax - h, b.yMin + h, b.xMax + h, b.yMax - h, sc);
        }
    } else if (auto* im = dynamic_cast<Image*>(o.get())) {
        if (im->sheet) {
            drawSheetFrame(out, m, im->sheet, im->sheetFrame, b, alpha, im->tint);
        } else if (const Pic t = imagePic(out, im->path)) {
            quad(out, m, b.xMin, b.yMin, b.xMax, b.yMax, toSdl(im->tint, alpha), &t);
        } else {
            placeholder(out, m, b, alpha);
        }
    } else if (auto* sp = dynamic_cast<Sprite*>(o.get())) {
        drawSheetFrame(out, m, sp->sheet(), sp->sheetFrame(), b, alpha, sp->tint);
    } else if (auto* tx = dynamic_cast<Text*>(o.get())) {
        // Text without a picture draws nothing, not a placeholder, since empty text is an ordinary
        // case.
        if (const Pic t = textPic(out, *tx)) {
            // The box is the measured size; the picture fills it from the top left.
            quad(out, m, b.xMin, b.yMin, b.xMin + t.w, b.yMin + t.h, toSdl(tx->color, alpha), &t);
        }
    }
}

void destroyShotTarget() {
    auto& s = rs();
    if (s.shotSurface) {
        SDL_FreeSurface(s.shotSurface);
        s.shotSurface = nullptr;
    }
}

// The overlay goes second so that it covers the stage. Both start from the identity, full opacity
// and no clip.
void drawTree(const Out& out) {
    Affine2D id;
    drawObject(out, stage(), id, 1.0, Clip{});
    drawObject(out, overlay(), id, 1.0, Clip{});
}

}  // namespace

// Callers must not free the result, and it stays valid until resetImageCache.
SDL_Surface* cachedSurface(const std::string& assetRel) {
    auto& surfaces = rs().surfaces;
    auto it = surfaces.find(assetRel);
    // A stored null counts as found: the file isn't read again until the cache is reset.
    if (it != surfaces.end()) return it->second;
    SDL_Surface* s = nullptr;
    auto full = assetPath(assetRel);
    if (!full) {
        logMissingOnce("image: refused path '" + assetRel + "'");
    } else {
        std::string err;
        s = loadSurfaceRGBA(*full, err);
        if (!s) logMissingOnce("image: " + err);
    }
    surfaces[assetRel] = s;
    return s;
}

// Must run while the renderer is still alive, as SDL frees a renderer's textures along with it.
// Surfaces and premultiplied copies stay, so the next renderer gets its textures without decoding
// again.
void dropTextures(SDL_Renderer* r) {
    auto& s = rs();
    auto it = s.textures.find(r);
    if (it != s.textures.end()) {
        for (auto& [p, t] : it->second)
            if (t) SDL_DestroyTexture(t);
        s.textures.erase(it);
    }
    for (auto& [k, e] : s.texts) {
        auto ti = e.tex.find(r);
        if (ti != e.tex.end()) {
            if (ti->second) SDL_DestroyTexture(ti->second);
            e.tex.erase(ti);
        }
    }
}

void resetImageCache() {
    destroyShotTarget();
    auto& s = rs();
    // Listed first because dropTextures erases from the map that would otherwise be being walked.
    std::vector<SDL_Renderer*> rends;
    for (auto& [r, m] : s.textures) rends.push_back(r);
    for (auto* r : rends) dropTextures(r);
    // Catches the textures of a renderer that has drawn text but no pictures, which has no entry
    // in the map above.
    for (auto& [k, e] : s.texts) {
        for (auto& [r, t] : e.tex)
            if (t) SDL_DestroyTexture(t);
        if (e.surf) SDL_FreeSurface(e.surf);
    }
    s.texts.clear();
    s.softImages.clear();
    for (auto& [p, surf] : s.surfaces)
        if (surf) SDL_FreeSurface(surf);
    s.surfaces.clear();
    // Reset together with the texts: a surviving lastUse above the counter would make the unsigned
    // age in dropUnusedText wrap to a huge number.
    s.renders = 0;
}

void renderTree(SDL_Renderer* r) {
    ++rs().renders;
    SDL_RenderSetClipRect(r, nullptr);
    // Reset along with SDL's own clip, because setClip skips a change it believes is already in
    // place.
    g_clipSet = Clip{};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // Needed by the plain fills, which take the renderer's blend mode; textures carry their own.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    drawTree(Out{r, nullptr});
    // The last object's clip would otherwise stay on the renderer for whatever is drawn next.
    SDL_RenderSetClipRect(r, nullptr);
    dropUnusedText();
}

// Draws a frame into shotSurface, which is made once and kept until resetImageCache. The window's
// renderer plays no part, so this works without one.
bool renderOffscreen() {
    auto& s = rs();
    if (!s.shotSurface) {
        s.shotSurface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s.shotSurface) {
            plat::log(std::string("screenshot: no surface to draw into: ") + SDL_GetError());
            return false;
        }
    }
    ++s.renders;
    SDL_Surface* surf = s.shotSurface;
    SoftTarget t;
    t.px = static_cast<std::uint32_t*>(surf->pixels);
    t.w = surf->w;
    t.h = surf->h;
    // SDL gives the pitch in bytes, while px steps in 4-byte pixels: 4096 bytes are 1024 pixels.
    t.pitch = surf->pitch / 4;
    // Opened to the whole surface before the clear is recorded, as no object has set a clip yet.
    t.clipX1 = t.w;
    t.clipY1 = t.h;
    static SoftList list;  // keeps its room from frame to frame
    // The clear is the first quad, so the bands clear their own rows.
    list.add(t, Affine2D{}, 0, 0, t.w, t.h, Rgba8{0, 0, 0, 255}, nullptr, 0, 0, 1, 1);
    drawTree(Out{nullptr, &t, &list});
    // Comes before the trimming below, because the quads were recorded with pointers into the
    // picture caches.
    list.replay(t);
    dropUnusedText();
    return true;
}

// Draws a fresh frame rather than saving the last one, so each call also ages the text pictures by
// one render.
bool renderToPng(const std::string& path) {
    if (!renderOffscreen()) return false;
    auto& s = rs();
    ensureImg();
    if (IMG_SavePNG(s.shotSurface, path.c_str()) != 0) {
        plat::log("screenshot: can't write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace plat::detail

namespace plat {

// For a 1920 x 1080 window and a 1024 x 768 screen the scale is 1.40625, so 1440 columns are shown
// and each bar is 240 wide, the right one starting at 1680. Sizes of zero or less give empty bars.
SideBars sideBars(int windowW, int windowH, int logicalW, int logicalH) {
    SideBars b;
    if (windowW <= 0 || windowH <= 0 || logicalW <= 0 || logicalH <= 0) return b;
    const double scale = std::min(static_cast<double>(windowW) / logicalW, static_cast<double>(windowH) / logicalH);
    const int shown = static_cast<int>(std::lround(logicalW * scale));
    const int left = (windowW - shown) / 2;
    // A single spare column halves to 0 and counts as no bar.
    if (left <= 0) return b;
    b.left = BarRect{0, 0, left, windowH};
    // Takes the odd column: 3 spare ones are split into 1 on the left and 2 on the right.
    b.right = BarRect{left + shown, 0, windowW - left - shown, windowH};
    return b;
}

}  // namespace plat

namespace plat::detail {

void renderSideBars(SDL_Renderer* r) {
    int lw = 0, lh = 0, ow = 0, oh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    if (lw <= 0 || lh <= 0 || SDL_GetRendererOutputSize(r, &ow, &oh) != 0) return;
    const SideBars bars = sideBars(ow, oh, lw, lh);
    if (bars.left.w <= 0) return;
    const SDL_Rect left{bars.left.x, bars.left.y, bars.left.w, bars.left.h};
    const SDL_Rect right{bars.right.x, bars.right.y, bars.right.w, bars.right.h};
    // Side bars exist only where the height limits the screen, so the height alone gives the
    // scale.
    const double scale = static_cast<double>(oh) / lh;
    // The bars lie outside the logical screen and are measured in window pixels, so logical
    // scaling is off until the end.
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetClipRect(r, nullptr);
    // Each leaf picture holds its half of the closed gate; both together
    // cover the bar from top to bottom.
    for (const char* leaf : {"images/menu/gate2.png", "images/menu/gate1.png"}) {
        SDL_Texture* t = imagePic(Out{r, nullptr}, leaf).tex;
        int tw = 0, th = 0;
        // A leaf that can't be loaded is skipped and the other is still drawn.
        if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0) continue;
        // The tree may have drawn this same cached texture faded or tinted.
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        auto strip = [&](const SDL_Rect& bar) {
            // Turns bar width into picture columns through logical units: 240 window pixels at
            // scale 1.40625 are about 170.7 logical ones, or 171 columns of a picture 1024 wide.
            // At least one column is taken and at most the whole picture.
            return std::clamp(static_cast<int>(std::lround(bar.w / scale * tw / lw)), 1, tw);
        };
        const SDL_Rect fromLeft{0, 0, strip(left), th};
        const SDL_Rect fromRight{tw - strip(right), 0, strip(right), th};
        SDL_RenderCopy(r, t, &fromLeft, &left);
        SDL_RenderCopy(r, t, &fromRight, &right);
    }
    SDL_RenderSetLogicalSize(r, lw, lh);
}

}  // namespace plat::detail
