/*
 * makeBackend tests the headless flag before it tries a window and falls back to headless when no
 * window comes back, so its caller gets a backend on every path.
 */
#include "app/backend_factory.hpp"

#include "app/window_backend.hpp"
#include "engine/backend/headless/headless_backend.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeBackend(engine::World& world, const Options& options) {
    if (options.headless) return std::make_unique<engine::HeadlessBackend>();
    if (auto window = makeWindowBackend(world)) return window;
    return std::make_unique<engine::HeadlessBackend>();
}

FrontEnd windowFrontEnd() {
    FrontEnd f;
    f.makeBackend = makeBackend;
    return f;
}

}  // namespace app
