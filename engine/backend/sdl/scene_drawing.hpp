#pragma once

// What the window shows of a World: the world's sprites seen by the fixed camera, then
// every canvas by sort order, each in hierarchy order (later siblings over earlier ones,
// the order the UI raycast uses, so what is drawn on top is what takes the tap).

#include "engine/backend/sdl/painter.hpp"
#include "engine/world.hpp"

namespace engine {

void drawWorld(World& world, Painter& painter);
void drawCanvases(World& world, Painter& painter, const GameObject* focusedField);

}  // namespace engine
