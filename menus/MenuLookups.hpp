#pragma once

// Small lookups the menu components share: a child's text label, a decimal integer
// parked in a hidden label, and null-safe show/hide of referenced objects.

#include <optional>
#include <string>
#include <string_view>

#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"

namespace game::menu {

// The text label on `object` itself, or the first one among its descendants.
engine::Text* labelOf(engine::GameObject* object);
// The label of the direct child `name` of `object` (or of its descendants).
engine::Text* childLabel(engine::GameObject* object, std::string_view name);

// A whole decimal number, optionally signed, with surrounding white space allowed.
std::optional<int> parseDecimal(std::string_view text);

void setText(engine::Text* label, std::string text);

}  // namespace game::menu
