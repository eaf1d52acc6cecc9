/*
 * Searches for the resources folder on first use and builds paths inside it; a failed search is
 * kept too, as an empty path.
 */
#include "engine/resources/resources_dir.hpp"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

std::filesystem::path find() {
    std::error_code ec;
    if (const char* given = std::getenv("CRICKET_RESOURCES"); given && *given) {
        // A set but wrong override ends the search instead of falling back to the binary's
        // folders.
        if (std::filesystem::is_directory(given, ec)) return given;
        return {};
    }
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path dir = self.parent_path();
    // Step 0 is the binary's own folder: /a/b/c/d/game tries /a/b/c/d, /a/b/c, /a/b, then /a.
    for (int up = 0; up <= 3 && !dir.empty(); ++up) {
        std::filesystem::path candidate = dir / "share" / "cricket" / "resources";
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
        // The root is its own parent, so climbing further would only repeat it.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return {};
}

}  // namespace

std::filesystem::path resourcesDir() {
    // Looked up once: the binary does not move while it runs.
    static const std::filesystem::path dir = find();
    return dir;
}

std::filesystem::path resourcePath(const std::filesystem::path& name) {
    std::filesystem::path dir = resourcesDir();
    return dir.empty() ? name : dir / name;
}

}  // namespace engine
