#pragma once

// Building canvas UI: canvas roots, plain nodes and images, in canvas units (1280 x 720,
// origin at the centre, y up).

#include <string>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

// A root object holding a canvas that covers the screen, drawn in `sortOrder`.
engine::GameObject& makeCanvas(engine::World& w, std::string name, int sortOrder);
// An empty object under `parent`: a place for children, or a rectangle a component fills.
engine::GameObject& addNode(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                            engine::Vec2 size);
// An image in one colour and shape; it takes the clicks that land on it.
engine::GameObject& addImage(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                             engine::Vec2 size, engine::Color color, engine::ShapeKind shape = engine::ShapeKind::Rect);

engine::Image& imageOf(engine::GameObject& o);
// Lets the clicks on the object's image through to what lies below it.
engine::GameObject& noRaycast(engine::GameObject& o);

}  // namespace game
