// Engine internals shared by the platform's own sources. Game code never
// includes this file: it is the one header here that pulls in SDL.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Affine.h"
#include "Display.h"
#include "Runtime.h"

namespace plat {

namespace detail {

// Size of the box drawn for a picture that can't be found.
constexpr double kPlaceholderSize = 64;

// ---- text and pictures (Text.cpp) ----
// SDL_ttf and SDL_image, started on first use so that tools can draw
// without a window or a video driver.
bool ensureTtf();
void ensureImg();
// A font of the font table at a pixel size; null (logged once) when the file
// can't be opened. Fonts stay open for the life of the process.
TTF_Font* font(const std::string& fontId, int size);
// Renders one or more lines of white text into a new RGBA32 surface.
// wrapWidth > 0 breaks at spaces; align places the shorter lines.
// Null for empty text or a missing font.
SDL_Surface* renderTextSurface(const std::string& text, const std::string& fontId, int size, int wrapWidth,
                               TextAlign align);
void measureText(const std::string& text, const std::string& fontId, int size, int wrapWidth, int& w, int& h);
// Loads a PNG or JPEG picture as an RGBA32 surface; null on failure. Its
// header's size is checked first: a picture past the limits below, or one
// whose size can't be read, is refused without being decoded.
SDL_Surface* loadSurfaceRGBA(const std::string& fullPath, std::string& err);

// ---- picture headers (PictureSize.cpp) ----
// Limits well above the largest picture of the game (2048 x 1024).
constexpr unsigned long kMaxPictureSide = 8192;
constexpr unsigned long long kMaxPicturePixels = 16ull << 20;
enum class PictureFormat { Png, Jpeg };
struct PictureSize {
    unsigned long w = 0, h = 0;
    PictureFormat format = PictureFormat::Png;
};
// The format of a PNG or JPEG file and the size its header claims; nullopt
// for other content or a header cut short.
std::optional<PictureSize> pictureHeaderSize(std::string_view bytes);
// Why a picture of this size can't be used; empty when it can.
std::string pictureRefusal(const PictureSize& s);

// ---- display (Display.cpp) ----
Affine2D localToParent(const DisplayObject& o);
Affine2D localToContentAffine(const DisplayObject& o);
GroupPtr overlay();  // drawn and hit above the stage: the alert lives here
std::vector<ObjectPtr> hitTestShared(double cx, double cy);
// Logs a line the first time it is seen; answers whether it logged.
bool logMissingOnce(const std::string& what);
void resetDisplay();

// ---- pictures and drawing (Render.cpp) ----
// The decoded picture of an asset path, loaded once; null (logged once)
// when it can't be read. Owned by the cache.
SDL_Surface* cachedSurface(const std::string& assetRel);
void resetImageCache();
// Draws the overlay-topped stage into the renderer's 1024x768 logical screen.
void renderTree(SDL_Renderer* r);
// Drops every texture made for this renderer (before destroying it).
void dropTextures(SDL_Renderer* r);
// Fills the side bars with the outer columns of the closed menu gate, so a
// wide window shows stonework there instead of black. Call after the tree
// is drawn; the renderer's logical size is left as it was.
void renderSideBars(SDL_Renderer* r);
// Renders the tree into a software surface and writes it as PNG.
bool renderToPng(const std::string& path);
bool renderOffscreen();

// ---- runtime (Runtime.cpp) ----
// One transition, on the display clock or on a step clock. The runtime
// lists every one (handles and cancelling work alike); a step clock also
// lists its own and is the only one to advance them.
struct TransitionState {
    int id = 0;
    std::weak_ptr<DisplayObject> obj;
    const DisplayObject* raw = nullptr;
    Tween tw;
    double startTime = 0;  // ms of its clock
    bool started = false, done = false;
    bool onStepClock = false;
    double sx = 0, sy = 0, sxs = 1, sys = 1, srot = 0, salpha = 1;
};
// Brings the transition to time now of its clock; ends it (calling back)
// when its time is up, or silently when its object went away.
void advanceTransition(TransitionState& tr, double now);
unsigned spriteRegistryGeneration();
void setMousePosition(double x, double y);
void registerSprite(const std::shared_ptr<Sprite>& s);

// ---- system (System.cpp) ----
void resetSystem();
void reapChildren();

// ---- backends ----
struct Backend {
    virtual ~Backend() = default;
    // Feeds the frame's input through inject*().
    virtual void pollEvents() {}
    // Shows the frame (window); nothing headless.
    virtual void present() {}
    virtual bool headless() const = 0;
    virtual void setFullscreen(bool) {}
    virtual void setCursorVisible(bool) {}
    // Sleeps until the next frame is due (window).
    virtual void waitFrame() {}
};
std::unique_ptr<Backend> makeHeadlessBackend(std::string& err);
std::unique_ptr<Backend> makeSdlBackend(std::string& err);
Backend* backend();  // null before init

}  // namespace detail
}  // namespace plat
