#pragma once

#include "app/driver.hpp"
#include "app/options.hpp"
#include "engine/backend/backend.hpp"
#include "engine/world.hpp"

namespace app {

// The real-time loop of the window (with the port on stdin when --driver is given).
int runWindowLoop(engine::World& world, engine::Backend& backend, Driver& driver, const Options& options);

}  // namespace app
