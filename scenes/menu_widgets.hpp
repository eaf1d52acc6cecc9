#pragma once

// The menu's building blocks: its colours, full-canvas screens, icon buttons, hidden
// value labels, team badges and selection markers.

#include <functional>
#include <string>

#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace game {

inline constexpr engine::Color kBackground = engine::Color::rgb(14, 70, 44);
inline constexpr engine::Color kPanel = engine::Color::rgb(16, 30, 66, 240);
inline constexpr engine::Color kButton = engine::Color::rgb(30, 110, 200);
inline constexpr engine::Color kGold = engine::Color::rgb(250, 200, 40);
inline constexpr engine::Color kBack = engine::Color::rgb(90, 95, 120);
inline constexpr engine::Color kPlay = engine::Color::rgb(40, 170, 80);

// A screen: a full-canvas backdrop that takes the clicks meant for the screens below it.
engine::GameObject& addScreen(engine::World& w, const char* name, engine::GameObject& parent, const char* title,
                              bool active);
engine::Image& imageOf(engine::GameObject& o);
void noRaycast(engine::GameObject& o);
// An icon button: the picture is the image on child 0, as the sound buttons need.
engine::GameObject& addIconButton(engine::World& w, const char* name, engine::GameObject& parent, engine::Vec2 pos,
                                  float size, engine::SpriteRef icon);
void onClick(engine::GameObject& o, std::function<void()> fn);
// A hidden label holding a value that a button reads back.
engine::Text& addHiddenLabel(engine::World& w, const char* name, engine::GameObject& parent, std::string value);
// The logo of team `team` on a team button.
engine::GameObject& addTeamBadge(engine::World& w, engine::GameObject& button, int team, engine::Vec2 logoPos,
                                 float logoSize);
// The child "selected" of a team button: a gold frame, hidden.
engine::GameObject& addSelectedMarker(engine::World& w, engine::GameObject& button, engine::Vec2 size);

}  // namespace game
