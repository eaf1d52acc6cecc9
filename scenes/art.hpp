#pragma once

// Sprites that name the game's drawings (resources/art/NAME.svg). The window draws the
// drawing when its atlas holds it; otherwise, and headless, the sprite's shapes are
// drawn, so each one carries a plain stand-in of the same size and colour.

#include <string>
#include <vector>

#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game::art {

// The drawing `name`, with `fallback` as its stand-in (shapes in the unit square).
// One sprite per name: asking again returns the same one.
engine::SpriteRef image(const std::string& name, std::vector<engine::Shape> fallback);
// The drawing `name` with a stand-in that fills the unit square with one shape.
engine::SpriteRef image(const std::string& name, engine::ShapeKind kind = engine::ShapeKind::Rect,
                        engine::Color fallback = engine::Color::white());

// A child object drawing `sprite` over `size` world units at `local`, tinted by `tint`.
engine::GameObject& addDrawing(engine::World& w, std::string objectName, engine::GameObject* parent,
                               engine::SpriteRef sprite, engine::Vec2 local, engine::Vec2 size, int order,
                               engine::Color tint = engine::Color::white());

}  // namespace game::art
