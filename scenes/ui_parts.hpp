#pragma once

// Builders for canvas UI: panels, labels and buttons in canvas units (1280 x 720,
// origin at the centre, y up).

#include <functional>
#include <string>

#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

engine::GameObject& makeCanvas(engine::World& w, std::string name, int sortOrder);
engine::GameObject& addImage(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                             engine::Vec2 size, engine::Color color, engine::ShapeKind shape = engine::ShapeKind::Rect);
engine::Text& addLabel(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                       engine::Vec2 size, std::string text, float fontSize = 28.0f,
                       engine::Color color = engine::Color::white(),
                       engine::TextAlign align = engine::TextAlign::Center);
// A button with a caption child; `onClick` may be empty (a button whose handler comes later).
engine::GameObject& addButton(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                              engine::Vec2 size, std::string caption, engine::Color color,
                              std::function<void()> onClick = {}, engine::ShapeKind shape = engine::ShapeKind::Rect);

}  // namespace game
