#include "engine/backend/web/scene_drawing.hpp"

#include <cstdint>

namespace engine {

void drawWorld(World& world, WebPainter& painter) {
    WorldDrawList list = collectWorld(world, true);
    // What the layers' canvas was drawn for: the view's size and every layer's version.
    std::uint64_t key =
        static_cast<std::uint64_t>(painter.box().width) * 1000003u + static_cast<std::uint64_t>(painter.box().height);
    for (const StaticLayer* layer : list.layers)
        key = key * 1099511628211u + reinterpret_cast<std::uintptr_t>(layer) * 31u + layer->version();
    key = key * 31u + painter.artGeneration();  // new art: the layers drawn again with it
    const Camera& cam = world.camera();
    if (!list.layered.empty()) painter.staticLayers(key, [&] { drawItems(list.layered, cam, painter); });
    drawItems(list.items, cam, painter);
}

}  // namespace engine
