/*
 * Supplies the front end of the headless binary. Its prepare step tries to replace the process
 * with the window binary found next to the running one; whenever that does not happen, control
 * simply returns and makeBackend gives the headless backend.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/front_end.hpp"
#include "engine/backend/headless/headless_backend.hpp"
#include "engine/log.hpp"

namespace app {

namespace {

std::filesystem::path windowBinary() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty path tells the caller that the link could not be read, and it then runs headless.
    if (ec) return {};
    return self.parent_path() / "cricket-window";
}

void handToTheWindow(const Options& options, char** argv) {
    if (options.headless) return;
    std::filesystem::path window = windowBinary();
    if (window.empty() || ::access(window.c_str(), X_OK) != 0) {
        engine::log::warning("no window backend in this build: running headless");
        return;
    }
    // Only the program name changes; the other arguments pass through as they came, up to the null
    // pointer that execv needs at the end.
    argv[0] = const_cast<char*>(window.c_str());
    ::execv(window.c_str(), argv);
    // Only reached when the exec failed.
    engine::log::warning("cannot start " + window.string() + " (" + std::strerror(errno) + "): running headless");
}

}  // namespace

FrontEnd headlessFrontEnd() {
    FrontEnd f;
    f.prepare = handToTheWindow;
    f.makeBackend = [](engine::World&, const Options&) -> std::unique_ptr<engine::Backend> {
        return std::make_unique<engine::HeadlessBackend>();
    };
    return f;
}

}  // namespace app
