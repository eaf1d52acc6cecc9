#pragma once

// The order a World is drawn in, the same for every backend: the world's sprites seen by
// the fixed camera (by sorting order, creation order breaking ties), then every canvas
// by sort order, each in hierarchy order (later siblings over earlier ones, the order
// the UI raycast uses, so what is drawn on top is what takes the tap). Whatever lies
// wholly outside the view is skipped. A backend caches the renderers under static
// layers its own way, so the walk hands them over apart from the rest.

#include <vector>

#include "engine/render/scene_painter.hpp"
#include "engine/render/static_layer.hpp"
#include "engine/world.hpp"

namespace engine {

struct WorldItem {
    int order;
    const SpriteRenderer* renderer;
};

struct WorldDrawList {
    std::vector<WorldItem> items;            // in drawing order
    std::vector<WorldItem> layered;          // under enabled static layers, in drawing order
    std::vector<const StaticLayer*> layers;  // the enabled static layers, in creation order
};

// The active world renderers (none under a canvas). `splitLayers` false: all in `items`.
WorldDrawList collectWorld(World& world, bool splitLayers);

// Where a world renderer is drawn in a view.
Placement placementOf(const SpriteRenderer& renderer, const Camera& camera, const Letterbox& box);

void drawItems(const std::vector<WorldItem>& items, const Camera& camera, ScenePainter& painter);
// Every enabled canvas by sort order; `focusedField` shows a blinking caret.
void drawCanvases(World& world, ScenePainter& painter, const GameObject* focusedField);

}  // namespace engine
