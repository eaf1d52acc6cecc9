#pragma once

// What the window shows of a World: the world's sprites seen by the fixed camera (those
// under static layers from the backdrop's cached texture, below the rest), then every
// canvas by sort order, each in hierarchy order (later siblings over earlier ones, the
// order the UI raycast uses, so what is drawn on top is what takes the tap). Whatever
// lies wholly outside the view is skipped.

#include "engine/backend/sdl/painter.hpp"
#include "engine/backend/sdl/static_backdrop.hpp"
#include "engine/world.hpp"

namespace engine {

// `backdrop` null: static layers are drawn every frame like the rest.
void drawWorld(World& world, Painter& painter, StaticBackdrop* backdrop = nullptr,
               SDL_Color background = {0, 0, 0, 255}, std::uint64_t artGeneration = 0);
void drawCanvases(World& world, Painter& painter, const GameObject* focusedField);

}  // namespace engine
