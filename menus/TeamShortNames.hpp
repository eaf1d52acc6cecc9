#pragma once

#include <string>

namespace game {

// The short team name the top-match screens print: 1 "DELHI" ... 9 "CHENNAI", and "RR"
// for any other number (team 10 and anything outside the table).
std::string TeamShortName(int teamId);

}  // namespace game
