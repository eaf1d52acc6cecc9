#pragma once

// The fielding side's drawings (bowler, fielders, keeper) are drawn in their kit; a
// frame's stand-in is a plain figure in the same colours, with the ball in the hand
// when the frame shows one.

#include <string>

#include "engine/render/sprite.hpp"

namespace game {

// The frame `name`, a drawing of `box` units whose figure stands `feetBelow` units
// under its centre; `hand` (from the centre) holds the ball when `ball` is set.
engine::SpriteRef fieldingFrame(const std::string& name, engine::Vec2 box, float feetBelow, bool ball = false,
                                engine::Vec2 hand = {});

}  // namespace game
