#pragma once

// The game's sounds, synthesized once at first use.

#include "engine/audio/audio.hpp"

namespace game::sounds {

engine::AudioClipRef batKnock();  // bat on ball
engine::AudioClipRef cheer();     // a boundary
engine::AudioClipRef wicket();    // the stumps broken

}  // namespace game::sounds
