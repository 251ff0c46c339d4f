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
    std::string error;
};
ReadResult readFile(const std::string& fullPath);

// Temporary file beside the target, written, flushed (fsync), renamed over
// the target, folder synced. False with a reason when any step failed; the
// old file is then untouched.
bool writeFileAtomic(const std::string& fullPath, const std::string& data, std::string& err);

// Renames the file to "<path>.<suffix>-<unix time>" (adding a counter when
// taken) and answers the new path, or nullopt.
std::optional<std::string> moveAside(const std::string& fullPath, const std::string& suffix);
// Writes data to a new file named as moveAside would name it, leaving the
// original in place; answers the new path, or nullopt.
std::optional<std::string> writeAside(const std::string& fullPath, const std::string& suffix, const std::string& data);

}  // namespace plat::storage
