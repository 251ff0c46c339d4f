// The window: a letterboxed 1024x768 logical screen at a fixed 30 frames a
// second, the mouse standing in for touch id 1.
#include <algorithm>
#include <cctype>

#include "Internal.h"
#include "System.h"

namespace plat::detail {

namespace {

// The Android-style back key gets the fixed name "back"; other keys take SDL's own name in lower
// case, so "Left Shift" becomes "left shift". A key SDL has no name for gives an empty string. The
// lambda takes unsigned char because tolower is undefined for the negative values that non-ASCII
// bytes would otherwise have.
std::string keyName(const SDL_Keysym& k) {
    if (k.sym == SDLK_AC_BACK) return "back";
    std::string n = SDL_GetKeyName(k.sym);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// Owns the window and renderer, and turns SDL events into the touches, keys and system events of
// the platform layer. The mouseDown flag pairs each Began with one Ended or Cancelled, and
// minimized pairs the window's suspends with its resumes.
struct SdlBackend : Backend {
    SDL_Window* win = nullptr;
    SDL_Renderer* ren = nullptr;
    bool mouseDown = false;
    bool minimized = false;
    // Deadline of the current frame in performance-counter ticks, not milliseconds; freq is the
    // number of ticks per second.
    Uint64 nextTick = 0;
    Uint64 freq = 1;

    bool open(std::string& err) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            err = std::string("can't start the video system: ") + SDL_GetError();
            return false;
        }
        // SDL reads this hint when a texture is created, so it has to be set before any texture is
        // made.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        win = SDL_CreateWindow("Thornvale Defense", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW, kScreenH,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!win) {
            err = std::string("can't open a window: ") + SDL_GetError();
            return false;
        }
        // Machines without a usable graphics driver fall back to the software renderer; only when
        // both fail does open() give up.
        ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
        if (!ren) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
        if (!ren) {
            err = std::string("can't draw in the window: ") + SDL_GetError();
            return false;
        }
        // Besides scaling and letterboxing the drawing, this makes SDL convert mouse event
        // positions to logical coordinates, which pollEvents relies on.
        SDL_RenderSetLogicalSize(ren, kScreenW, kScreenH);
        freq = SDL_GetPerformanceFrequency();
        // waitFrame adds a step before it compares, so the first deadline lies one frame after
        // this moment.
        nextTick = SDL_GetPerformanceCounter();
        return true;
    }

    // Also cleans up after an open() that stopped halfway, hence the null checks. The order
    // matters: textures belong to the renderer and must go before it, and the renderer goes before
    // its window.
    ~SdlBackend() override {
        if (ren) {
            dropTextures(ren);
            SDL_DestroyRenderer(ren);
        }
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool headless() const override { return false; }

    void pollEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                sys::requestExit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Coordinates arrive already in the logical screen.
                setMousePosition(e.button.x, e.button.y);
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown) {
                    mouseDown = true;
                    injectTouch(TouchPhase::Began, e.button.x, e.button.y, 1);
                }
                break;
            case SDL_MOUSEMOTION:
                setMousePosition(e.motion.x, e.motion.y);
                // Motion with the button up only moves the pointer; there is no touch to report.
                if (mouseDown) injectTouch(TouchPhase::Moved, e.motion.x, e.motion.y, 1);
                break;
            case SDL_MOUSEBUTTONUP:
                setMousePosition(e.button.x, e.button.y);
                // A release counts only if its press is still open. After a focus loss has
                // cancelled the touch, a late button-up sends nothing.
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    injectTouch(TouchPhase::Ended, e.button.x, e.button.y, 1);
                }
                break;
            case SDL_KEYDOWN:
                // Auto-repeat is dropped, so holding a key gives one Down and later one Up.
                if (!e.key.repeat) injectKey(keyName(e.key.keysym), KeyPhase::Down);
                break;
            case SDL_KEYUP:
                injectKey(keyName(e.key.keysym), KeyPhase::Up);
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e.window);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                injectSystemEvent(SystemEventType::ApplicationSuspend);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                injectSystemEvent(SystemEventType::ApplicationResume);
                break;
            case SDL_APP_TERMINATING:
                injectSystemEvent(SystemEventType::ApplicationExit);
                break;
            default:
                break;
            }
        }
    }

    void windowEvent(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (mouseDown) {
                // The button may come up outside our window: end the touch now.
                mouseDown = false;
                Point p = mousePosition();
                injectTouch(TouchPhase::Cancelled, p.x, p.y, 1);
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimized) {
                minimized = true;
                injectSystemEvent(SystemEventType::ApplicationSuspend);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Restored also arrives when a maximized window goes back to normal size. Without the
            // flag that would send a resume with no suspend before it.
            if (minimized) {
                minimized = false;
                injectSystemEvent(SystemEventType::ApplicationResume);
            }
            break;
        default:
            break;
        }
    }

    void present() override {
        // The side bars are drawn after the tree, so they cover whatever sticks out past its
        // edges.
        renderTree(ren);
        renderSideBars(ren);
        SDL_RenderPresent(ren);
    }

    void waitFrame() override {
        const Uint64 step = freq / kFps;
        // The deadline moves by a fixed step instead of being set from the current time, so short
        // oversleeps and rounding don't add up. With 10,000,000 ticks a second and 30 frames, a
        // step is 333,333 ticks; a frame that took 10 ms leaves 233,333, which becomes a 23 ms
        // delay. A frame up to five steps late isn't delayed, and the next ones run shorter until
        // the schedule is met.
        nextTick += step;
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < nextTick) {
            Uint64 ms = (nextTick - now) * 1000 / freq;
            if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
        } else if (now - nextTick > step * 5) {
            nextTick = now;  // far behind (a debugger, a slow load): don't race to catch up
        }
    }

    void setFullscreen(bool on) override {
        // Desktop fullscreen keeps the monitor's current mode and lets the logical size do the
        // scaling. A failure is only logged, and the game goes on in the mode it had.
        if (SDL_SetWindowFullscreen(win, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            plat::log(std::string("window: can't change the window mode: ") + SDL_GetError());
    }

    void setCursorVisible(bool v) override { SDL_ShowCursor(v ? SDL_ENABLE : SDL_DISABLE); }
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(std::string& err) {
    auto b = std::make_unique<SdlBackend>();
    // On failure err holds the reason, and the destructor releases whatever open() had already
    // created.
    if (!b->open(err)) return nullptr;
    return b;
}

}  // namespace plat::detail
