#pragma once

// The game's sounds, synthesized once at first use (no sound files ship with the game):
// mono 16-bit PCM at 22050 Hz, each normalised to the same peak.

#include "engine/audio/audio.hpp"

namespace game::art {

engine::AudioClipRef batKnock();   // bat on ball: a woody click over a short thump
engine::AudioClipRef cheer();      // a boundary: a crowd swelling and fading
engine::AudioClipRef wicket();     // the stumps broken: a clatter of wood
engine::AudioClipRef menuMusic();  // the menu's tune, eight seconds that loop seamlessly

}  // namespace game::art
