// Diagnostics and the asset root: needed by every other part of the engine,
// tools included, so kept free of the runtime's state.
#include <cstdio>
#include <fstream>
#include <sstream>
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

bool isSafeRelativePath(const std::string& rel) {
    if (rel.empty() || rel.front() == '/' || rel.back() == '/') return false;
    if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) return false;
    size_t pos = 0;
    while (pos <= rel.size()) {
        size_t next = rel.find('/', pos);
        if (next == std::string::npos) next = rel.size();
        const std::string seg = rel.substr(pos, next - pos);
        if (seg.empty() || seg == "." || seg == "..") return false;
        pos = next + 1;
    }
    return true;
}

bool readAssetText(const std::string& rel, std::string& out, std::string& err) {
    auto full = assetPath(rel);
    if (!full) {
        err = rel + ": not a plain path under the asset folder";
        return false;
    }
    std::ifstream in(*full, std::ios::binary);
    if (!in) {
        err = rel + ": cannot be opened (" + *full + ")";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        err = rel + ": cannot be read (" + *full + ")";
        return false;
    }
    out = ss.str();
    return true;
}

std::optional<std::string> assetPath(const std::string& rel) {
    if (!isSafeRelativePath(rel)) return std::nullopt;
    std::string root = g_assetRoot;
    if (!root.empty() && root.back() == '/') root.pop_back();
    return root + "/" + rel;
}

}  // namespace plat
