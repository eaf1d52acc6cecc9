#pragma once

// The gameplay timing shared by the swing clips, the ball paths and the autoplay bot.
// docs/gameplay.md explains the numbers.

#include "engine/vec.hpp"

namespace game {

// Where the batsman stands (his template's origin) and the vertical line in front of
// him where the bat meets the ball.
inline constexpr engine::Vec2 kPlayerPos{-6.6f, -2.5f};
inline constexpr float kBatLineX = -5.9f;

// Every swing clip lasts as long as the swing (1.2 s) and switches the bat's trigger on
// for this window of clip time, while the bat sweeps across the bat line. Its length
// sets how forgiving the game is: with the ball inside the bat's box for about 0.06 s,
// a press within about 0.07 s of the right moment always meets the ball and one
// 0.1 s off misses (docs/gameplay.md has the measured window).
inline constexpr float kSwingLength = 1.2f;
inline constexpr float kBatWindowStart = 0.33f;
inline constexpr float kBatWindowEnd = 0.45f;
// The press that centres the contact window on the ball's arrival comes this long before
// it reaches the bat line: measured over the eight deliveries (tests/game/
// fair_window_test.cpp prints the table). It is a little less than the middle of the
// trigger's window: the ball meets the front of the bat's box before its centre crosses
// the line, and the swing's clip advances in the press frame's animation step.
inline constexpr float kPressLead = 0.385f;

// Timing words shown at contact, by how far the press was from the right moment
// (seconds, either side): "Perfect" within the first, "Good" within the second, else
// "Early" or "Late". A miss reads "Early" or "Late" by its side.
inline constexpr float kPerfectWithin = 0.03f;
inline constexpr float kGoodWithin = 0.06f;

// The wicket and the keeper.
inline constexpr engine::Vec2 kStumpsPos{-7.5f, -2.95f};
inline constexpr engine::Vec2 kStumpsSize{0.4f, 1.1f};
inline constexpr engine::Vec2 kKeeperZonePos{-9.9f, 0.0f};
inline constexpr engine::Vec2 kKeeperZoneSize{2.2f, 14.0f};

inline constexpr float kBallRadius = 0.15f;

}  // namespace game
