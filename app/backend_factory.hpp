#pragma once

// The seam between the app and its front ends: the headless backend is always there;
// the window backend is built when SDL2 is available.

#include <memory>

#include "app/driver.hpp"
#include "app/options.hpp"
#include "engine/backend/backend.hpp"
#include "engine/world.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeBackend(engine::World& world, const Options& options);

// The real-time loop of the window (with the port on stdin when --driver is given).
int runWindowLoop(engine::World& world, engine::Backend& backend, Driver& driver, const Options& options);

}  // namespace app
