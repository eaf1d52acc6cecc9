#pragma once

// Building canvas buttons: captioned buttons, icon buttons and the decorations of a team
// button (its logo and its selection marker).

#include <functional>
#include <string>

#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

// Drawn: the game's button drawing (white and greys) tinted with the button's colour,
// the plain shape as its stand-in. Plain: the shape in the button's colour.
enum class ButtonLook { Drawn, Plain };

// A button with its caption in the child "Text"; `onClick` may be empty (a button whose
// handler comes later).
engine::GameObject& addButton(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                              engine::Vec2 size, std::string caption, engine::Color color,
                              std::function<void()> onClick = {}, engine::ShapeKind shape = engine::ShapeKind::Rect,
                              ButtonLook look = ButtonLook::Drawn);
// A round button showing `icon`: the picture is the image on child 0, as the sound
// buttons need.
engine::GameObject& addIconButton(engine::World& w, std::string name, engine::GameObject& parent, engine::Vec2 pos,
                                  float size, engine::SpriteRef icon);
void onClick(engine::GameObject& o, std::function<void()> fn);

// The logo of team `team` on a team button.
engine::GameObject& addTeamBadge(engine::World& w, engine::GameObject& button, int team, engine::Vec2 logoPos,
                                 float logoSize);
// The child "selected" of a team button: a gold frame with a tick, hidden.
engine::GameObject& addSelectedMarker(engine::World& w, engine::GameObject& button, engine::Vec2 size);

}  // namespace game
