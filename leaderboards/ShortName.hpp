#pragma once

// A displayed player name: cut to a number of characters (code points, not bytes)
// followed by ".." when it is longer.

#include <string>

namespace game {

// `name` whole when it has at most `maxLength` characters, else its first `maxLength`
// characters followed by "..".
std::string shortName(const std::string& name, int maxLength);

}  // namespace game
