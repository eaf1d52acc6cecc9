#pragma once

// Building the canvas panels that cover the screen.

#include <string>

#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game {

// The menus' floodlit backdrop (the plain background colour where there is no art).
engine::SpriteRef backdrop();
// A drawn card (rounded, shaded; resources/art/ART.svg) tinted by `tint`; without the
// art, a rectangle of `fallback` times `tint`. It takes no clicks.
engine::GameObject& addCard(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                            engine::Vec2 size, engine::Color tint, const std::string& art = "card",
                            engine::Color fallback = engine::Color::white());
// Gives an image object the drawing `art` (a card by default), tinted by the image's
// colour; its plain shape stands in where there is no art.
engine::GameObject& dressImage(engine::GameObject& o, const std::string& art = "card");
// A menu screen: a full-canvas backdrop that takes the clicks meant for the screens below
// it, with its title at the top when `title` is given.
engine::GameObject& addScreen(engine::World& w, std::string name, engine::GameObject& parent, const char* title,
                              bool active);

}  // namespace game
