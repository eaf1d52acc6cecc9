#pragma once

// The menu's pictures (drawings of resources/art, each with a stand-in of shapes) and
// its music, synthesized once at first use.

#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/render/sprite.hpp"

namespace game::art {

engine::SpriteRef soundOnIcon();
engine::SpriteRef soundOffIcon();
engine::SpriteRef coinIcon();
engine::SpriteRef gearIcon();
engine::SpriteRef trophyIcon();
engine::SpriteRef lockIcon();
// Backgrounds of the top-match entries, by flag - 1.
const std::vector<engine::SpriteRef>& matchFlags();
// The team logos by team number - 1 (all 29 teams).
const std::vector<engine::SpriteRef>& teamLogos();
// A crowd murmur that loops under a match.
engine::AudioClipRef crowdLoop();

}  // namespace game::art
