#pragma once

// Building canvas text: labels, and hidden labels that park a value for a button.

#include <string>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

engine::Text& addLabel(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                       engine::Vec2 size, std::string text, float fontSize = 28.0f,
                       engine::Color color = engine::Color::white(),
                       engine::TextAlign align = engine::TextAlign::Center);
// A hidden label holding a value that a button reads back.
engine::Text& addHiddenLabel(engine::World& w, std::string name, engine::GameObject& parent, std::string value);

}  // namespace game
