#pragma once

// Small builders for the drawn content: everything in the game is made of shapes.

#include <string>

#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game {

// A child object drawn as one shape, `size` in world units at `local` position.
engine::GameObject& addShape(engine::World& w, std::string name, engine::GameObject* parent, engine::ShapeKind kind,
                             engine::Vec2 local, engine::Vec2 size, engine::Color color, int order = 0);

}  // namespace game
