#pragma once

// The gameplay timing shared by the swing clips, the ball paths and the autoplay bot.
// docs/gameplay.md explains the numbers.

#include "engine/vec.hpp"

namespace game::timing {

// Where the batsman stands (his template's origin) and the vertical line in front of
// him where the bat meets the ball.
inline constexpr engine::Vec2 kPlayerPos{-6.6f, -2.5f};
inline constexpr float kBatLineX = -5.9f;

// Every swing clip lasts as long as the swing (1.2 s) and switches the bat's trigger on
// for this window of clip time, while the bat sweeps across the bat line.
inline constexpr float kSwingLength = 1.2f;
inline constexpr float kBatWindowStart = 0.26f;
inline constexpr float kBatWindowEnd = 0.50f;
// The press that centres the window on the ball's arrival comes this long before it:
// half-way into the window, plus the delay before a press takes effect (the swing's clip
// advances in the press frame's animation step, after that frame's physics, and the
// trigger it switches on is tested in a later physics step: about a frame and a half).
inline constexpr float kPressLatency = 0.025f;
inline constexpr float kPressLead = (kBatWindowStart + kBatWindowEnd) / 2.0f + kPressLatency;

// The wicket and the keeper.
inline constexpr engine::Vec2 kStumpsPos{-7.5f, -2.95f};
inline constexpr engine::Vec2 kStumpsSize{0.4f, 1.1f};
inline constexpr engine::Vec2 kKeeperZonePos{-9.9f, 0.0f};
inline constexpr engine::Vec2 kKeeperZoneSize{2.2f, 14.0f};

inline constexpr float kBallRadius = 0.15f;

}  // namespace game::timing
