/*
 * Builds UI objects in layers: addNode creates and places the object, addImage puts an Image on
 * it, and the other builders start from these two. The functions return the object by reference,
 * so calls can be nested.
 */
#include "scenes/canvas/images.hpp"

#include <utility>

namespace game {

engine::GameObject& makeCanvas(engine::World& w, std::string name, int sortOrder) {
    auto& o = w.create(std::move(name));
    o.size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    o.addComponent<engine::Canvas>().sortOrder = sortOrder;
    return o;
}

engine::GameObject& addNode(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                            engine::Vec2 size) {
    auto& o = w.create(std::move(name), &parent);
    o.localPosition = pos;
    o.size = size;
    return o;
}

engine::GameObject& addImage(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                             engine::Vec2 size, engine::Color color, engine::ShapeKind shape) {
    auto& o = addNode(w, std::move(name), parent, pos, size);
    auto& img = o.addComponent<engine::Image>();
    img.color = color;
    img.shape = shape;
    return o;
}

// The object must carry an Image, since the pointer is dereferenced unchecked. noRaycast relies on
// this too, so neither may be given a plain node.
engine::Image& imageOf(engine::GameObject& o) { return *o.getComponent<engine::Image>(); }

engine::GameObject& noRaycast(engine::GameObject& o) {
    imageOf(o).raycastTarget = false;
    return o;
}

}  // namespace game
