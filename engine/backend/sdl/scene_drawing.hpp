#pragma once

// What the window shows of a World, in the shared drawing order (engine/render/scene_walk):
// the world's sprites, those under static layers from the backdrop's cached texture
// below the rest, then every canvas.

#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/static_backdrop.hpp"
#include "engine/render/scene_walk.hpp"
#include "engine/world.hpp"

namespace engine {

// `backdrop` null: static layers are drawn every frame like the rest.
void drawWorld(World& world, Painter& painter, StaticBackdrop* backdrop = nullptr,
               SDL_Color background = {0, 0, 0, 255}, std::uint64_t artGeneration = 0);

}  // namespace engine
