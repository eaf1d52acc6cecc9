#pragma once

#include <string>
#include <string_view>

namespace game {

// Lower case under the device's current culture (the environment's locale, else C.UTF-8),
// character by character over UTF-8 text. Bytes that are not valid UTF-8 pass unchanged.
std::string LowerCase(std::string_view text);

}  // namespace game
