#pragma once

// The over display: one object per ball of the over, each with a text label among its
// children, hidden until its ball has a result.

#include <array>

#include "engine/object.hpp"

namespace game {

using OverDisplay = std::array<engine::Ref<engine::GameObject>, 6>;

// After a ball's result has been appended to Singleton::score_list: shows the slot of
// ball noOfBalls and writes that ball's result into it. A ball count outside the six
// slots, or a list shorter than the count, shows nothing.
void ShowOverResult(const OverDisplay& slots);
void HideOverDisplay(const OverDisplay& slots);

}  // namespace game
