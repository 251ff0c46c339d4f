// Files in the player's data folder. Writes are atomic: the old content
// stays whole until the new content is on disk.
#pragma once

#include <optional>
#include <string>

namespace plat::storage {

// $XDG_DATA_HOME/thornvale (default ~/.local/share/thornvale), or the
// folder set with setDocumentsDir (an empty one goes back to the default).
// Created with its parents on first use.
const std::string& documentsDir();
void setDocumentsDir(const std::string& dir);

// A file name inside the documents folder; names with "/" or ".." or that
// are empty are refused (nullopt).
std::optional<std::string> documentPath(const std::string& fileName);

enum class ReadStatus { Ok, Missing, Error };
struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string data;
    std::string error;   // "<path>: <reason>"
    std::string reason;  // the reason alone
};
// Far above any file of ours (the largest is a few megabytes of music), so
// hitting it means something is wrong with the file.
constexpr size_t kMaxReadBytes = 64u << 20;
// Reads a whole regular file. Anything else in its place (a FIFO, a device,
// a folder, a link to one) is an Error at once, never a blocking read, and
// so is a file larger than maxBytes. Every file the game reads goes through
// here: the save file, the local service files and every asset.
ReadResult readFile(const std::string& fullPath, size_t maxBytes = kMaxReadBytes);
// The same guards, but reads only the first maxBytes bytes (file headers).
ReadResult readFileHead(const std::string& fullPath, size_t maxBytes);

// Temporary file beside the target, written, flushed (fsync), renamed over
// the target, folder synced. False with a reason when any step failed; the
// old file is then untouched. A path that is a symbolic link (a file kept in
// a synced folder) is written through: the link's target gets the content
// and the link stays a link.
bool writeFileAtomic(const std::string& fullPath, const std::string& data, std::string& err);

// Removes the temporary files that writeFileAtomic leaves beside fullPath
// when the process is killed mid-write; answers how many went.
int removeStaleTemporaries(const std::string& fullPath);

// The file a path names once its symbolic links are followed (the path
// itself when it is none); the last target need not exist yet. nullopt
// (with the reason) for a loop of links.
std::optional<std::string> followLinks(const std::string& fullPath, std::string& err);

// One game owns a data folder at a time: an advisory lock (flock) on
// "thornvale.lock" in the documents folder, held until the process ends,
// however it ends; the kernel drops it, so no stale lock is ever left.
// Busy when another process holds it; Failed (with the reason) when the
// lock could not be taken for another reason.
enum class LockStatus { Held, Busy, Failed };
inline constexpr const char* kLockFile = "thornvale.lock";
LockStatus lockDocumentsDir(std::string& err);

// Renames the file to "<path>.<suffix>-<unix time>" (adding a counter when
// taken) and answers the new path, or nullopt. Both go beside a link's
// target, as writes do.
std::optional<std::string> moveAside(const std::string& fullPath, const std::string& suffix);
// Writes data to a new file named as moveAside would name it, leaving the
// original in place; answers the new path, or nullopt.
std::optional<std::string> writeAside(const std::string& fullPath, const std::string& suffix, const std::string& data);

}  // namespace plat::storage
