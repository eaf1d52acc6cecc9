#pragma once

// What the page shows of a World, in the shared drawing order (engine/render/scene_walk):
// the renderers under static layers from the painter's cached layer canvas, the other
// world renderers over them, then every canvas.

#include "engine/backend/web/web_painter.hpp"
#include "engine/render/scene_walk.hpp"
#include "engine/world.hpp"

namespace engine {

void drawWorld(World& world, WebPainter& painter);

}  // namespace engine
