#include "platform/Storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Runtime.h"

namespace plat::storage {

namespace fs = std::filesystem;

namespace {

std::string g_dir;
bool g_dirReady = false;
bool g_dirFailLogged = false;

std::string errnoText(int e) { return std::strerror(e); }

std::string defaultDocumentsDir() {
    // XDG asks that relative values be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/thornvale";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    }
    if (home.empty()) return "thornvale-data";
    return home + "/.local/share/thornvale";
}

std::string parentOf(const std::string& fullPath) {
    fs::path p = fs::path(fullPath).parent_path();
    return p.empty() ? std::string(".") : p.string();
}

bool writeAll(int fd, const std::string& data, int& e) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            e = errno;
            return false;
        }
        if (n == 0) {
            e = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Moves from to to only when to is free. Falls back to a check and a plain
// rename on file systems without the no-replace flag.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    return errno;
}

}  // namespace

const std::string& documentsDir() {
    if (g_dir.empty()) g_dir = defaultDocumentsDir();
    if (!g_dirReady) {
        std::error_code ec;
        fs::create_directories(g_dir, ec);
        if (fs::is_directory(g_dir, ec)) {
            g_dirReady = true;
        } else if (!g_dirFailLogged) {
            g_dirFailLogged = true;
            plat::log("storage: cannot create the data folder " + g_dir + (ec ? ": " + ec.message() : ""));
        }
    }
    return g_dir;
}

void setDocumentsDir(const std::string& dir) {
    g_dir = dir;
    g_dirReady = false;
    g_dirFailLogged = false;
}

std::optional<std::string> documentPath(const std::string& fileName) {
    if (fileName.empty() || fileName == "." || fileName.find('/') != std::string::npos ||
        fileName.find("..") != std::string::npos || fileName.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return documentsDir() + "/" + fileName;
}

std::optional<std::string> followLinks(const std::string& fullPath, std::string& err) {
    // As many links as the kernel itself follows before it gives up.
    constexpr int kMaxLinks = 40;
    std::string path = fullPath;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) {
            err = fullPath + ": cannot read the link " + path + (n < 0 ? ": " + errnoText(errno) : "");
            return std::nullopt;
        }
        const std::string target(buf.data(), static_cast<size_t>(n));
        path = target.front() == '/' ? target : parentOf(path) + "/" + target;
    }
    err = fullPath + ": " + errnoText(ELOOP);
    return std::nullopt;
}

LockStatus lockDocumentsDir(std::string& err) {
    // Kept open for the life of the process: closing it would drop the lock.
    static int lockFd = -1;
    if (lockFd >= 0) return LockStatus::Held;
    const std::string path = documentsDir() + "/" + kLockFile;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        err = path + ": " + errnoText(errno);
        return LockStatus::Failed;
    }
    int rc = 0;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int e = errno;
        ::close(fd);
        err = path + ": " + errnoText(e);
        return e == EWOULDBLOCK ? LockStatus::Busy : LockStatus::Failed;
    }
    lockFd = fd;
    return LockStatus::Held;
}

namespace {
ReadResult readGuarded(const std::string& fullPath, size_t maxBytes, bool headOnly) {
    ReadResult r;
    auto fail = [&](ReadStatus status, const std::string& why) {
        r.status = status;
        r.reason = why;
        r.error = fullPath + ": " + why;
        return r;
    };
    // Looked at before opening, so that opening never touches a device;
    // checked again on the open file, in case it was swapped in between.
    struct stat st {};
    if (::stat(fullPath.c_str(), &st) != 0) {
        const int e = errno;
        return fail(e == ENOENT || e == ENOTDIR ? ReadStatus::Missing : ReadStatus::Error, errnoText(e));
    }
    if (!S_ISREG(st.st_mode)) return fail(ReadStatus::Error, "not a regular file");
    if (!headOnly && static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail(ReadStatus::Error, "larger than " + std::to_string(maxBytes) + " bytes");
    // Non-blocking, so that a FIFO put in the file's place since answers
    // "not a regular file" instead of hanging the game.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        return fail(e == ENOENT || e == ENOTDIR ? ReadStatus::Missing : ReadStatus::Error, errnoText(e));
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadStatus::Error, "not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string data;
    std::vector<char> buf(64 * 1024);
    for (;;) {
        const size_t want = headOnly ? std::min(buf.size(), maxBytes - data.size()) : buf.size();
        if (want == 0) break;
        ssize_t n = ::read(fd, buf.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return fail(ReadStatus::Error, errnoText(e));
        }
        if (n == 0) break;
        data.append(buf.data(), static_cast<size_t>(n));
        // A file that grows while we read is held to the same cap.
        if (!headOnly && data.size() > maxBytes) {
            ::close(fd);
            return fail(ReadStatus::Error, "larger than " + std::to_string(maxBytes) + " bytes");
        }
    }
    ::close(fd);
    r.status = ReadStatus::Ok;
    r.data = std::move(data);
    return r;
}
}  // namespace

ReadResult readFile(const std::string& fullPath, size_t maxBytes) { return readGuarded(fullPath, maxBytes, false); }

ReadResult readFileHead(const std::string& fullPath, size_t maxBytes) { return readGuarded(fullPath, maxBytes, true); }

int removeStaleTemporaries(const std::string& linkOrFile) {
    // The temporaries lie where writes put them: beside a link's target.
    std::string err;
    const auto target = followLinks(linkOrFile, err);
    if (!target) return 0;
    const std::string& fullPath = *target;
    const std::string dir = parentOf(fullPath);
    const std::string prefix = "." + fs::path(fullPath).filename().string() + ".tmp-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // mkstemp's six characters, nothing else: never someone else's file.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::unlink(path.c_str()) == 0) {
            ++removed;
            plat::log("storage: removed " + path + ", left by a write that did not finish");
        }
    }
    ::closedir(d);
    return removed;
}

bool writeFileAtomic(const std::string& linkOrFile, const std::string& data, std::string& err) {
    if (linkOrFile.empty()) {
        err = "no file name given";
        return false;
    }
    // Renaming over a link would replace the link itself, and its target
    // would never see another save: write beside the target instead.
    const auto target = followLinks(linkOrFile, err);
    if (!target) return false;
    const std::string& fullPath = *target;
    const std::string dir = parentOf(fullPath);
    const std::string base = fs::path(fullPath).filename().string();
    if (base.empty()) {
        err = fullPath + ": not a file name";
        return false;
    }
    // mkstemp picks a name nobody else holds, so two writers never share
    // a temporary file.
    std::string tmpl = dir + "/." + base + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        err = fullPath + ": cannot create a temporary file in " + dir + ": " + errnoText(errno);
        return false;
    }
    const std::string tmp(name.data());
    auto fail = [&](const std::string& what, int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        err = fullPath + ": " + what + ": " + errnoText(e);
        return false;
    };

    // Keep the permissions the player's file already has.
    struct stat old {};
    if (::stat(fullPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    int e = 0;
    if (!writeAll(fd, data, e)) return fail("write failed", e);
    if (::fsync(fd) != 0) return fail("flush to disk failed", errno);
    int rc = ::close(fd);
    fd = -1;
    if (rc != 0) return fail("close failed", errno);
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) return fail("rename over the old file failed", errno);

    // The new name is in place; syncing the folder makes the rename itself
    // survive a power cut. A failure here no longer puts the old content at
    // risk, so it is logged rather than reported as a failed write.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) != 0 && errno != EINVAL && errno != EROFS) {
            plat::log("storage: syncing folder " + dir + " failed: " + errnoText(errno));
        }
        ::close(dfd);
    }
    return true;
}

namespace {
// Tries "<path>.<suffix>-<unix time>", then the same with -1, -2, ...: place
// answers 0 when it put the file there, EEXIST to try the next name, or
// another errno to give up. Answers the name used, or nullopt.
std::optional<std::string> placeAside(const std::string& fullPath, const std::string& suffix, const char* what,
                                      const std::function<int(const std::string&)>& place) {
    const std::string stem = fullPath + "." + suffix + "-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 0; n < 1000; ++n) {
        std::string target = n == 0 ? stem : stem + "-" + std::to_string(n);
        int e = place(target);
        if (e == 0) return target;
        if (e != EEXIST) {
            plat::log(std::string("storage: cannot ") + what + " " + fullPath + ": " + errnoText(e));
            return std::nullopt;
        }
    }
    plat::log(std::string("storage: cannot ") + what + " " + fullPath + ": every name is taken");
    return std::nullopt;
}
}  // namespace

std::optional<std::string> writeAside(const std::string& linkOrFile, const std::string& suffix, const std::string& data) {
    std::string why;
    const auto fullPath = followLinks(linkOrFile, why);
    if (!fullPath) {
        plat::log("storage: " + why);
        return std::nullopt;
    }
    return placeAside(*fullPath, suffix, "keep a copy of", [&data](const std::string& target) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) return EEXIST;
        std::string err;
        if (writeFileAtomic(target, data, err)) return 0;
        plat::log("storage: " + err);
        return EIO;
    });
}

std::optional<std::string> moveAside(const std::string& linkOrFile, const std::string& suffix) {
    std::string err;
    const auto target = linkOrFile.empty() ? std::nullopt : followLinks(linkOrFile, err);
    struct stat st {};
    if (!target || ::lstat(target->c_str(), &st) != 0) return std::nullopt;
    const std::string& fullPath = *target;
    return placeAside(fullPath, suffix, "move aside",
                      [&fullPath](const std::string& to) { return renameNoReplace(fullPath, to); });
}

}  // namespace plat::storage
