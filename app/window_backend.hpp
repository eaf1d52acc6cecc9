#pragma once

// The window front end (only in cricket-window and the window tests): opens the SDL
// window with the platform's overlays, clipboard and URL opener wired in. Null, with the
// reason logged, when no window can be opened (no display).

#include <memory>

#include "engine/backend/backend.hpp"
#include "engine/world.hpp"

namespace app {

std::unique_ptr<engine::Backend> makeWindowBackend(engine::World& world);

}  // namespace app
