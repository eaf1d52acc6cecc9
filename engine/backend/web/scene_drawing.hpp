#pragma once

// What the page shows of a World, in the same order as the window: the world's sprites
// seen by the fixed camera, then every canvas by sort order, each in hierarchy order.

#include "engine/backend/web/web_painter.hpp"
#include "engine/world.hpp"

namespace engine {

void drawWorld(World& world, WebPainter& painter);
void drawCanvases(World& world, WebPainter& painter, const GameObject* focusedField);

}  // namespace engine
