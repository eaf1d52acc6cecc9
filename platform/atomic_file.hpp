#pragma once

// Whole-file replacement that survives a crash at any moment: the new content goes to a
// temporary file beside the target (a fresh name, created exclusively, never through a
// link), is flushed to disk, renamed over the target, and the
// directory is flushed so the rename itself is durable. A reader sees the old file or
// the new one, never a mix.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How far a write is made to last. Both replace the file atomically, so a killed process
// leaves the old content or the new. Synced also flushes the file and the rename to disk
// before it returns, to survive a power cut; Deferred leaves that to a later syncFile,
// so that many writes in a row pay for one flush.
enum class Durability { Synced, Deferred };

// Writes `content` as the whole of `path` (mode 0600). On failure returns the reason and
// leaves the old file as it was.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                                               Durability durability = Durability::Synced);

// Flushes `path` and its directory entry to disk (what a Deferred write left undone).
// On failure returns the reason.
std::optional<std::string> syncFile(const std::filesystem::path& path);

struct ReadLimits {
    std::uintmax_t maxBytes = 1 << 20;
    // Files of the data folder are never read through a symbolic link.
    bool followLinks = false;
};

// The whole of a regular file of at most `limits.maxBytes`; nullopt with `error` set when
// it exists but cannot be read (not a regular file, a link when links are not followed,
// too large), and nullopt with `error` empty when it does not exist. Never blocks on a
// FIFO or a device.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error, ReadLimits limits = {});

// Moves a file aside as "<name>.<tag>-<n>" with the first free n, so earlier copies are
// kept. Returns the new path, or empty on failure.
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag);

// Told after each successful replacement (with the new content) and each move aside
// (null content: the file is gone). The web build keeps the data folder in the page's
// storage this way.
using FileObserver = std::function<void(const std::filesystem::path&, const std::string_view* content)>;
void setFileObserver(FileObserver observer);

}  // namespace platform
