// Fonts and text pictures, shared by the canvas and the renderer.
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Canvas.h"
#include "Internal.h"
#include "Storage.h"
#include "Runtime.h"

namespace plat {

std::string fontFile(const std::string& fontId) {
    // Free fonts stand in for the faces the art was designed with; the ids
    // stay the designers' names so data and code keep reading naturally.
    // Each id lists its choices best first: the display face for titles and
    // a clear text face where they are installed, the older files where not.
    static const std::map<std::string, std::string> table = [] {
        const std::map<std::string, std::vector<std::string>> choices = {
            {"Baldur", {"/usr/share/fonts/truetype/adf/OldaniaADFStd-Bold.otf",
                        "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"}},
            {"DigitalStrip", {"/usr/share/fonts/truetype/lato/Lato-Bold.ttf",
                              "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"}},
            {"Maiandra GD", {"/usr/share/fonts/truetype/lato/Lato-Semibold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
            {"Comic Sans MS", {"/usr/share/fonts/truetype/lato/Lato-Medium.ttf",
                               "/usr/share/fonts/truetype/freefont/FreeSans.ttf"}},
        };
        std::map<std::string, std::string> out;
        for (const auto& [id, files] : choices) {
            out[id] = files.back();
            for (const auto& f : files) {
                std::error_code ec;
                if (std::filesystem::is_regular_file(f, ec)) {
                    out[id] = f;
                    break;
                }
            }
        }
        return out;
    }();
    auto it = table.find(fontId);
    if (it != table.end()) return it->second;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace detail {

namespace {

std::recursive_mutex& fontMutex() {
    static std::recursive_mutex m;
    return m;
}

struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    std::set<std::string> failed;
    ~FontCache() {
        // The library itself is left running: other statics may still draw.
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
    }
};

FontCache& cache() {
    static FontCache c;
    return c;
}

std::vector<std::string> splitLines(TTF_Font* f, const std::string& text, int wrapWidth) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0) {
            out.push_back(para);
        } else {
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                if (sp == std::string::npos) sp = para.size();
                std::string word = para.substr(i, sp - i);
                std::string cand = line.empty() ? word : line + " " + word;
                int w = 0, h = 0;
                TTF_SizeUTF8(f, cand.c_str(), &w, &h);
                if (w > wrapWidth && !line.empty()) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = cand;
                }
                i = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// The display face draws its zero slashed, which reads as a letter in
// money and lives counters; its round capital O reads as the zero players
// expect.
std::string faceText(const std::string& fontId, const std::string& text) {
    if (fontFile(fontId).find("Oldania") == std::string::npos) return text;
    std::string out = text;
    for (char& ch : out)
        if (ch == '0') ch = 'O';
    return out;
}

}  // namespace

bool ensureTtf() {
    std::lock_guard<std::recursive_mutex> lk(fontMutex());
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        static bool logged = false;
        if (!logged) plat::log(std::string("text: TTF_Init failed: ") + TTF_GetError());
        logged = true;
        return false;
    }
    return true;
}

void ensureImg() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

TTF_Font* font(const std::string& fontId, int size) {
    std::lock_guard<std::recursive_mutex> lk(fontMutex());
    if (size < 1) size = 1;
    if (size > 500) size = 500;
    if (!ensureTtf()) return nullptr;
    std::string file = fontFile(fontId);
    auto key = std::make_pair(file, size);
    auto& c = cache();
    auto it = c.fonts.find(key);
    if (it != c.fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f && c.failed.insert(file).second)
        plat::log("text: can't open font " + file + ": " + TTF_GetError());
    c.fonts[key] = f;
    return f;
}

void measureText(const std::string& original, const std::string& fontId, int size, int wrapWidth,
                 int& w, int& h) {
    std::lock_guard<std::recursive_mutex> lk(fontMutex());
    w = h = 0;
    if (original.empty()) return;
    const std::string text = faceText(fontId, original);
    TTF_Font* f = font(fontId, size);
    if (!f) {
        // No font: a fair guess keeps layouts sane.
        w = static_cast<int>(text.size() * size * 0.55);
        h = size;
        return;
    }
    auto lines = splitLines(f, text, wrapWidth);
    int skip = TTF_FontLineSkip(f);
    for (auto& l : lines) {
        int lw = 0, lh = 0;
        if (!l.empty()) TTF_SizeUTF8(f, l.c_str(), &lw, &lh);
        if (lw > w) w = lw;
    }
    h = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(f);
    if (wrapWidth > 0 && w < wrapWidth) w = wrapWidth;
}

SDL_Surface* renderTextSurface(const std::string& original, const std::string& fontId, int size,
                               int wrapWidth, TextAlign align) {
    std::lock_guard<std::recursive_mutex> lk(fontMutex());
    if (original.empty()) return nullptr;
    TTF_Font* f = font(fontId, size);
    if (!f) return nullptr;
    const std::string text = faceText(fontId, original);
    auto lines = splitLines(f, text, wrapWidth);
    int w = 0, h = 0;
    measureText(original, fontId, size, wrapWidth, w, h);
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    int skip = TTF_FontLineSkip(f);
    SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        SDL_Surface* ls = TTF_RenderUTF8_Blended(f, lines[i].c_str(), white);
        if (!ls) continue;
        SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_NONE);
        SDL_Rect dst{0, static_cast<int>(i) * skip, ls->w, ls->h};
        if (align == TextAlign::Center) dst.x = (w - ls->w) / 2;
        else if (align == TextAlign::Right) dst.x = w - ls->w;
        SDL_BlitSurface(ls, nullptr, out, &dst);
        SDL_FreeSurface(ls);
    }
    return out;
}

SDL_Surface* loadSurfaceRGBA(const std::string& fullPath, std::string& err) {
    ensureImg();
    // Through the storage reader: a FIFO or device in the picture's place
    // is refused at once instead of blocking the game.
    auto file = storage::readFile(fullPath);
    if (file.status != storage::ReadStatus::Ok) {
        err = "can't read " + (file.status == storage::ReadStatus::Missing ? fullPath + ": missing" : file.error);
        return nullptr;
    }
    const auto size = pictureHeaderSize(file.data);
    const std::string refusal = size ? pictureRefusal(*size) : std::string("is not a PNG or JPEG picture");
    if (!refusal.empty()) {
        err = "refused " + fullPath + ": it " + refusal;
        return nullptr;
    }
    // Decoded as the format its header was checked for: left to guess, the
    // decoder would take a file that also reads as another format (a JPEG
    // whose first segment holds an svg document) for that one, at whatever
    // size it claims there.
    SDL_RWops* rw = SDL_RWFromConstMem(file.data.data(), static_cast<int>(file.data.size()));
    SDL_Surface* s = !rw ? nullptr : size->format == PictureFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    if (rw) SDL_RWclose(rw);
    if (!s) {
        err = "can't read " + fullPath + ": " + IMG_GetError();
        return nullptr;
    }
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) err = "can't convert image " + fullPath + ": " + SDL_GetError();
    return c;
}

}  // namespace detail
}  // namespace plat
