/*
 * Turns one call into a world object with a single SpriteRenderer whose sprite is left unset;
 * `local` places the object, while `size` goes to the renderer.
 */
#include "scenes/templates/shapes.hpp"

namespace game {

engine::GameObject& addShape(engine::World& w, std::string name, engine::GameObject* parent, engine::ShapeKind kind,
                             engine::Vec2 local, engine::Vec2 size, engine::Color color, int order) {
    auto& o = w.create(std::move(name), parent);
    o.localPosition = local;
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.shape = kind;
    r.size = size;
    r.color = color;
    r.sortingOrder = order;
    return o;
}

}  // namespace game
