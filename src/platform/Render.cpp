// One renderer for both backends: walks the tree and draws every object as
// textured quads, so scale, rotation and nesting compose exactly.
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "Internal.h"
#include "Letterbox.h"

namespace plat::detail {

namespace {

struct TextKey {
    std::string text, font;
    int size, wrap, align;
    bool operator<(const TextKey& o) const {
        return std::tie(text, font, size, wrap, align) < std::tie(o.text, o.font, o.size, o.wrap, o.align);
    }
};

struct TextEntry {
    SDL_Surface* surf = nullptr;
    std::map<SDL_Renderer*, SDL_Texture*> tex;
    unsigned long long lastUse = 0;
};

struct RenderState {
    std::map<std::string, SDL_Surface*> surfaces;  // null: could not be read
    std::map<SDL_Renderer*, std::map<std::string, SDL_Texture*>> textures;
    std::map<TextKey, TextEntry> texts;
    unsigned long long renders = 0;
    SDL_Surface* shotSurface = nullptr;
    SDL_Renderer* shotRenderer = nullptr;
};

RenderState& rs() {
    static auto* s = new RenderState;  // outlives every backend, never destroyed
    return *s;
}

// Text pictures not drawn for this many renders are dropped: counters and
// timers would otherwise fill memory with every value they ever showed.
constexpr unsigned long long kTextKeepRenders = 90;

SDL_Color toSdl(const Color& c, double alpha) {
    auto u = [](double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    return SDL_Color{u(c.r), u(c.g), u(c.b), u(c.a * alpha)};
}

void quad(SDL_Renderer* r, const Affine2D& m, double x0, double y0, double x1, double y1, SDL_Color col,
          SDL_Texture* tex = nullptr, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    if (col.a == 0) return;
    if (m.b == 0 && m.c == 0) {
        // Unrotated: the renderer's copy and fill are blits, several times
        // faster than its triangle path, which the software renderer of
        // the headless backend walks pixel by pixel.
        const Point p0 = m.apply(x0, y0), p1 = m.apply(x1, y1);
        const SDL_FRect dst{static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y)),
                            static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
        if (!tex) {
            SDL_SetRenderDrawColor(r, col.r, col.g, col.b, col.a);
            SDL_RenderFillRectF(r, &dst);
            return;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                           static_cast<int>(std::lround((u1 - u0) * tw)), static_cast<int>(std::lround((v1 - v0) * th))};
        SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(tex, col.a);
        const int flip = ((p1.x < p0.x) ? SDL_FLIP_HORIZONTAL : 0) | ((p1.y < p0.y) ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0) SDL_RenderCopyF(r, tex, &src, &dst);
        else SDL_RenderCopyExF(r, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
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
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_RenderGeometry(r, tex, v, 4, idx, 6);
}

// Magenta and black quarters: impossible to mistake for real art.
void placeholder(SDL_Renderer* r, const Affine2D& m, const Bounds& b, double alpha) {
    double mx = (b.xMin + b.xMax) / 2, my = (b.yMin + b.yMax) / 2;
    SDL_Color mag = toSdl(Color{1, 0, 1, 1}, alpha), blk = toSdl(Color{0, 0, 0, 1}, alpha);
    quad(r, m, b.xMin, b.yMin, mx, my, mag);
    quad(r, m, mx, b.yMin, b.xMax, my, blk);
    quad(r, m, b.xMin, my, mx, b.yMax, blk);
    quad(r, m, mx, my, b.xMax, b.yMax, mag);
}

SDL_Texture* imageTexture(SDL_Renderer* r, const std::string& path) {
    auto& byPath = rs().textures[r];
    auto it = byPath.find(path);
    if (it != byPath.end()) return it->second;
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s = cachedSurface(path)) {
        t = SDL_CreateTextureFromSurface(r, s);
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        else logMissingOnce("render: can't make a texture of '" + path + "': " + SDL_GetError());
    }
    byPath[path] = t;
    return t;
}

void drawSheetFrame(SDL_Renderer* r, const Affine2D& m, const std::shared_ptr<ImageSheet>& sheet, int frame,
                    const Bounds& box, double alpha, const Color& tint) {
    const SheetFrame* f = nullptr;
    if (sheet && frame >= 1 && frame <= sheet->frameCount())
        f = &sheet->layout().frames[static_cast<size_t>(frame - 1)];
    SDL_Texture* t = (sheet && !sheet->atlasMissing() && f) ? imageTexture(r, sheet->path()) : nullptr;
    if (!t || !f || f->width <= 0 || f->height <= 0) {
        placeholder(r, m, box, alpha);
        return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    double srcW = f->trimmed ? f->sourceWidth : f->width;
    double srcH = f->trimmed ? f->sourceHeight : f->height;
    double sx = srcW > 0 ? (box.xMax - box.xMin) / srcW : 1, sy = srcH > 0 ? (box.yMax - box.yMin) / srcH : 1;
    double ox = f->trimmed ? f->sourceX : 0, oy = f->trimmed ? f->sourceY : 0;
    double x0 = box.xMin + ox * sx, y0 = box.yMin + oy * sy;
    quad(r, m, x0, y0, x0 + f->width * sx, y0 + f->height * sy, toSdl(tint, alpha), t,
         static_cast<float>(f->x) / tw, static_cast<float>(f->y) / th, static_cast<float>(f->x + f->width) / tw,
         static_cast<float>(f->y + f->height) / th);
}

SDL_Texture* textTexture(SDL_Renderer* r, const Text& t) {
    TextKey k{t.text, t.font, static_cast<int>(std::lround(t.size)), static_cast<int>(std::lround(t.wrapWidth)),
              static_cast<int>(t.align)};
    auto& e = rs().texts[k];
    e.lastUse = rs().renders;
    if (!e.surf) {
        e.surf = renderTextSurface(k.text, k.font, k.size, k.wrap, t.align);
        if (!e.surf) return nullptr;
    }
    auto it = e.tex.find(r);
    if (it != e.tex.end()) return it->second;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, e.surf);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    e.tex[r] = tex;
    return tex;
}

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

struct Clip {
    bool on = false;
    SDL_Rect rect{0, 0, kScreenW, kScreenH};
};

// Every drawn object states the clip it wants; only changes reach SDL.
Clip g_clipSet;
void setClip(SDL_Renderer* r, const Clip& c) {
    if (c.on == g_clipSet.on && (!c.on || SDL_RectEquals(&c.rect, &g_clipSet.rect))) return;
    g_clipSet = c;
    SDL_RenderSetClipRect(r, c.on ? &c.rect : nullptr);
}

void drawObject(SDL_Renderer* r, const ObjectPtr& o, const Affine2D& parentM, double parentAlpha, Clip clip) {
    if (!o || o->removed() || !o->isVisible) return;
    double alpha = parentAlpha * o->alpha;
    if (alpha <= 0) return;
    Affine2D m = localToParent(*o).then(parentM);

    if (o->mask()) {
        // The renderer clips to the mask's box; touches use its every pixel.
        const auto& mk = o->mask();
        Bounds b{o->maskX - mk->width() / 2.0, o->maskY - mk->height() / 2.0, o->maskX + mk->width() / 2.0,
                 o->maskY + mk->height() / 2.0};
        Point c[4] = {m.apply(b.xMin, b.yMin), m.apply(b.xMax, b.yMin), m.apply(b.xMax, b.yMax),
                      m.apply(b.xMin, b.yMax)};
        double x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
        for (auto& p : c) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        SDL_Rect mr{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
        mr.w = static_cast<int>(std::ceil(x1)) - mr.x;
        mr.h = static_cast<int>(std::ceil(y1)) - mr.y;
        SDL_Rect out;
        if (clip.on) {
            if (!SDL_IntersectRect(&clip.rect, &mr, &out)) return;
        } else {
            out = mr;
        }
        if (out.w <= 0 || out.h <= 0) return;
        clip.on = true;
        clip.rect = out;
    }
    if (o->isGroup()) {
        // Drawing changes no tree, so the children are walked in place.
        for (const auto& k : static_cast<const Group&>(*o).children()) drawObject(r, k, m, alpha, clip);
        return;
    }
    setClip(r, clip);
    Bounds b = o->localBounds();
    if (auto* rect = dynamic_cast<Rect*>(o.get())) {
        if (rect->fill.a > 0) quad(r, m, b.xMin, b.yMin, b.xMax, b.yMax, toSdl(rect->fill, alpha));
        double sw = rect->strokeWidth;
        if (sw > 0 && rect->stroke.a > 0) {
            SDL_Color sc = toSdl(rect->stroke, alpha);
            double h = sw / 2;
            quad(r, m, b.xMin - h, b.yMin - h, b.xMax + h, b.yMin + h, sc);
            quad(r, m, b.xMin - h, b.yMax - h, b.xMax + h, b.yMax + h, sc);
            quad(r, m, b.xMin - h, b.yMin + h, b.xMin + h, b.yMax - h, sc);
            quad(r, m, b.xMax - h, b.yMin + h, b.xMax + h, b.yMax - h, sc);
        }
    } else if (auto* im = dynamic_cast<Image*>(o.get())) {
        if (im->sheet) {
            drawSheetFrame(r, m, im->sheet, im->sheetFrame, b, alpha, im->tint);
        } else if (SDL_Texture* t = imageTexture(r, im->path)) {
            quad(r, m, b.xMin, b.yMin, b.xMax, b.yMax, toSdl(im->tint, alpha), t);
        } else {
            placeholder(r, m, b, alpha);
        }
    } else if (auto* sp = dynamic_cast<Sprite*>(o.get())) {
        drawSheetFrame(r, m, sp->sheet(), sp->sheetFrame(), b, alpha, sp->tint);
    } else if (auto* tx = dynamic_cast<Text*>(o.get())) {
        if (SDL_Texture* t = textTexture(r, *tx)) {
            int tw = 0, th = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
            // The box is the measured size; the picture fills it from the top left.
            quad(r, m, b.xMin, b.yMin, b.xMin + tw, b.yMin + th, toSdl(tx->color, alpha), t);
        }
    }
}

void destroyShotTarget() {
    auto& s = rs();
    if (s.shotRenderer) {
        dropTextures(s.shotRenderer);
        SDL_DestroyRenderer(s.shotRenderer);
        s.shotRenderer = nullptr;
    }
    if (s.shotSurface) {
        SDL_FreeSurface(s.shotSurface);
        s.shotSurface = nullptr;
    }
}

}  // namespace

SDL_Surface* cachedSurface(const std::string& assetRel) {
    auto& surfaces = rs().surfaces;
    auto it = surfaces.find(assetRel);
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
    std::vector<SDL_Renderer*> rends;
    for (auto& [r, m] : s.textures) rends.push_back(r);
    for (auto* r : rends) dropTextures(r);
    for (auto& [k, e] : s.texts) {
        for (auto& [r, t] : e.tex)
            if (t) SDL_DestroyTexture(t);
        if (e.surf) SDL_FreeSurface(e.surf);
    }
    s.texts.clear();
    for (auto& [p, surf] : s.surfaces)
        if (surf) SDL_FreeSurface(surf);
    s.surfaces.clear();
    s.renders = 0;
}

void renderTree(SDL_Renderer* r) {
    ++rs().renders;
    SDL_RenderSetClipRect(r, nullptr);
    g_clipSet = Clip{};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    Affine2D id;
    drawObject(r, stage(), id, 1.0, Clip{});
    drawObject(r, overlay(), id, 1.0, Clip{});
    SDL_RenderSetClipRect(r, nullptr);
    dropUnusedText();
}

bool renderOffscreen() {
    auto& s = rs();
    if (!s.shotRenderer) {
        s.shotSurface = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
        if (s.shotSurface) s.shotRenderer = SDL_CreateSoftwareRenderer(s.shotSurface);
        if (!s.shotRenderer) {
            plat::log(std::string("screenshot: no software renderer: ") + SDL_GetError());
            destroyShotTarget();
            return false;
        }
    }
    renderTree(s.shotRenderer);
    SDL_RenderFlush(s.shotRenderer);
    return true;
}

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

SideBars sideBars(int windowW, int windowH, int logicalW, int logicalH) {
    SideBars b;
    if (windowW <= 0 || windowH <= 0 || logicalW <= 0 || logicalH <= 0) return b;
    const double scale = std::min(static_cast<double>(windowW) / logicalW, static_cast<double>(windowH) / logicalH);
    const int shown = static_cast<int>(std::lround(logicalW * scale));
    const int left = (windowW - shown) / 2;
    if (left <= 0) return b;
    b.left = BarRect{0, 0, left, windowH};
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
    const double scale = static_cast<double>(oh) / lh;
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetClipRect(r, nullptr);
    // Each leaf picture holds its half of the closed gate; both together
    // cover the bar from top to bottom.
    for (const char* leaf : {"images/menu/gate2.png", "images/menu/gate1.png"}) {
        SDL_Texture* t = imageTexture(r, leaf);
        int tw = 0, th = 0;
        if (!t || SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw <= 0) continue;
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        auto strip = [&](const SDL_Rect& bar) {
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
