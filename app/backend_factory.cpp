#include "app/backend_factory.hpp"

#include "engine/backend/headless/headless_backend.hpp"
#include "engine/log.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeBackend(engine::World&, const Options& options) {
    if (!options.headless) engine::log::warning("no window backend in this build: running headless");
    return std::make_unique<engine::HeadlessBackend>();
}

int runWindowLoop(engine::World&, engine::Backend&, Driver&, const Options&) { return 0; }

}  // namespace app
