#pragma once

// The menu's colours.

#include "engine/color.hpp"

namespace game {

inline constexpr engine::Color kBackground = engine::Color::rgb(14, 70, 44);
inline constexpr engine::Color kPanel = engine::Color::rgb(16, 30, 66, 240);
// A dialog's card over the menu: the panel's colour, opaque, so nothing shows through it.
inline constexpr engine::Color kDialogCard = engine::Color::rgb(16, 30, 66);
inline constexpr engine::Color kButton = engine::Color::rgb(30, 110, 200);
inline constexpr engine::Color kGold = engine::Color::rgb(250, 200, 40);
inline constexpr engine::Color kBack = engine::Color::rgb(90, 95, 120);
inline constexpr engine::Color kPlay = engine::Color::rgb(40, 170, 80);

}  // namespace game
