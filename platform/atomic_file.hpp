#pragma once

// Whole-file replacement that survives a crash at any moment: the new content goes to a
// temporary file beside the target, is flushed to disk, renamed over the target, and the
// directory is flushed so the rename itself is durable. A reader sees the old file or
// the new one, never a mix.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Writes `content` as the whole of `path` (mode 0600). On failure returns the reason and
// leaves the old file as it was.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// The whole of a file; nullopt with `error` set when it exists but cannot be read, and
// nullopt with `error` empty when it does not exist.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error);

// Moves a file aside as "<name>.<tag>-<n>" with the first free n, so earlier copies are
// kept. Returns the new path, or empty on failure.
std::filesystem::path moveAside(const std::filesystem::path& path, std::string_view tag);

// Told after each successful replacement (with the new content) and each move aside
// (null content: the file is gone). The web build keeps the data folder in the page's
// storage this way.
using FileObserver = std::function<void(const std::filesystem::path&, const std::string_view* content)>;
void setFileObserver(FileObserver observer);

}  // namespace platform
