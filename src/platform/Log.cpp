// Diagnostics and the asset root: needed by every other part of the engine,
// tools included, so kept free of the runtime's state.
#include <cstdio>
#include <iostream>
#include <mutex>

#include "Runtime.h"
#include "Storage.h"

namespace plat {

namespace {
// Held through the whole of log, setLogFile and setLogToStderr, so lines from two threads don't
// mix and the file isn't closed in the middle of a write.
std::mutex g_logMutex;
// Opened close-on-exec ("e"): a browser started from the game must not keep
// the log of the save folder open after the game has gone.
std::FILE* g_logFile = nullptr;
std::string g_assetRoot = ".";
bool g_logToStderr = true;
}  // namespace

void log(const std::string& line) {
    std::lock_guard<std::mutex> lk(g_logMutex);
    if (g_logToStderr) std::cerr << line << '\n';
    if (g_logFile) {
        std::fwrite(line.data(), 1, line.size(), g_logFile);
        std::fputc('\n', g_logFile);
        // Flushed line by line, so what was logged just before a crash has already left the
        // process.
        std::fflush(g_logFile);
    }
}

// An empty path just closes the current file. A path that can't be opened leaves file logging off,
// as the old file is closed by then.
void setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lk(g_logMutex);
    if (g_logFile) std::fclose(g_logFile);
    g_logFile = nullptr;
    if (path.empty()) return;
    g_logFile = std::fopen(path.c_str(), "ae");
    // Straight to stderr: log would wait for the mutex that is already held here.
    if (!g_logFile) std::cerr << "log: can't open " << path << '\n';
}

void setLogToStderr(bool on) {
    std::lock_guard<std::mutex> lk(g_logMutex);
    g_logToStderr = on;
}

// The limit is tested before each byte, so an escape may run past it: with maxBytes 5, "ab" and
// two newlines give ab\x0a and then the dots. A backslash is escaped too, which keeps it distinct
// from the escapes made here.
std::string printable(const std::string& text, size_t maxBytes) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (out.size() >= maxBytes) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void setAssetRoot(const std::string& dir) { g_assetRoot = dir.empty() ? std::string(".") : dir; }
const std::string& assetRoot() { return g_assetRoot; }

bool isSafeRelativePath(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.back() == '/') return false;
    if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) return false;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t next = rel.find('/', pos);
        if (next == std::string::npos) next = rel.size();
        const std::string seg = rel.substr(pos, next - pos);
        if (seg.empty() || seg == "." || seg == "..") return false;
        // After the last segment next is the size, so pos goes past it and the loop ends.
        pos = next + 1;
    }
    return true;
}

bool readAssetText(const std::string& rel, std::string& out, std::string& err) {
    auto full = assetPath(rel);
    if (!full) {
        err = printable(rel) + ": not a plain path under the asset folder";
        return false;
    }
    auto r = storage::readFile(*full, kMaxAssetTextBytes);
    if (r.status != storage::ReadStatus::Ok) {
        err = rel + ": " + (r.status == storage::ReadStatus::Missing ? "missing (" + *full + ")" : r.error);
        return false;
    }
    out = std::move(r.data);
    return true;
}

std::optional<std::string> assetPath(const std::string& rel) {
    if (!isSafeRelativePath(rel)) return std::nullopt;
    std::string root = g_assetRoot;
    // A root of "data/" gives "data/x.png"; a root of "/" becomes empty here and still gives
    // "/x.png".
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/" + rel;
}

}  // namespace plat
