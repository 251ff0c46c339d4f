// Diagnostics and the asset root: needed by every other part of the engine,
// tools included, so kept free of the runtime's state.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

#include "Runtime.h"

namespace plat {

namespace {
std::mutex g_logMutex;
std::ofstream g_logFile;
std::string g_assetRoot = ".";
}  // namespace

void log(const std::string& line) {
    std::lock_guard<std::mutex> lk(g_logMutex);
    std::cerr << line << '\n';
    if (g_logFile.is_open()) {
        g_logFile << line << '\n';
        g_logFile.flush();
    }
}

void setLogFile(const std::string& path) {
    std::lock_guard<std::mutex> lk(g_logMutex);
    if (g_logFile.is_open()) g_logFile.close();
    if (path.empty()) return;
    g_logFile.open(path, std::ios::app);
    if (!g_logFile) std::cerr << "log: can't open " << path << '\n';
}

void setAssetRoot(const std::string& dir) { g_assetRoot = dir.empty() ? std::string(".") : dir; }
const std::string& assetRoot() { return g_assetRoot; }

std::optional<std::string> assetPath(const std::string& rel) {
    if (rel.empty() || rel[0] == '/' || rel[0] == '\\') return std::nullopt;
    for (char ch : rel)
        if (ch == '\0' || ch == '\\') return std::nullopt;
    // Refuse any ".." component, wherever it sits.
    size_t start = 0;
    while (start <= rel.size()) {
        size_t slash = rel.find('/', start);
        std::string part = rel.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string root = g_assetRoot;
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/" + rel;
}

}  // namespace plat
