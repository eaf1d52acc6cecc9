#pragma once

// The window front end: the SDL window when a display is there, the headless backend
// otherwise or when --headless is given. Only `cricket-window` links it, so the plain
// `cricket` binary never loads the SDL libraries.

#include <memory>

#include "app/front_end.hpp"
#include "app/options.hpp"
#include "app/window_loop.hpp"
#include "engine/backend/backend.hpp"
#include "engine/world.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeBackend(engine::World& world, const Options& options);

FrontEnd windowFrontEnd();

}  // namespace app
