#pragma once

// Where the game's product data (the match catalogue, art) is: found relative to the
// running binary, so a build tree and an installed tree both work from any folder.

#include <filesystem>

namespace engine {

// The first of these that is a folder:
//   $CRICKET_RESOURCES (when set: tests and tools point it elsewhere),
//   <folder of the binary or up to three folders above it>/share/cricket/resources
//   (the installed layout is <prefix>/bin next to <prefix>/share; the build tree has the
//   same folder at its top, linked to the sources).
// Empty when none is found.
std::filesystem::path resourcesDir();

// resourcesDir() / name, or just `name` when there is no resources folder (the caller's
// open then fails with the name in its message).
std::filesystem::path resourcePath(const std::filesystem::path& name);

}  // namespace engine
