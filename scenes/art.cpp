/*
 * Hands out shared sprites from one process-wide table keyed by name, and builds the objects that
 * draw them. The table keeps its own reference, so a sprite outlives the objects and worlds using
 * it.
 */
#include "scenes/art.hpp"

#include <map>
#include <memory>

namespace game::art {

namespace {
std::map<std::string, engine::SpriteRef, std::less<>>& made() {
    static std::map<std::string, engine::SpriteRef, std::less<>> m;
    return m;
}
}  // namespace

engine::SpriteRef image(const std::string& name, std::vector<engine::Shape> fallback) {
    auto& s = made()[name];
    // A new name has just been inserted as null and is filled here. For a known name the given
    // fallback is ignored: the first one stays.
    if (!s) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = name;
        sprite->image = name;
        sprite->shapes = std::move(fallback);
        s = sprite;
    }
    return s;
}

engine::SpriteRef image(const std::string& name, engine::ShapeKind kind, engine::Color fallback) {
    if (auto it = made().find(name); it != made().end()) return it->second;
    return image(name, {{kind, {0, 0}, {1, 1}, fallback, {}}});
}

engine::GameObject& addDrawing(engine::World& w, std::string objectName, engine::GameObject* parent,
                               engine::SpriteRef sprite, engine::Vec2 local, engine::Vec2 size, int order,
                               engine::Color tint) {
    auto& o = w.create(std::move(objectName), parent);
    o.localPosition = local;
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.sprite = std::move(sprite);
    // Size and tint belong to the renderer, so objects sharing a sprite can differ.
    r.size = size;
    r.color = tint;
    r.sortingOrder = order;
    return o;
}

}  // namespace game::art
