/*
 * Looks up a fixed table by 1-based team id, so id 1 reads entry 0, with one shared answer for ids
 * outside it.
 */
#include "menus/TeamShortNames.hpp"

#include <array>

namespace game {

std::string TeamShortName(int teamId) {
    static const std::array<const char*, 9> names{"DELHI", "GUJRAT", "KKR",      "PUNJAB", "MUMBAI",
                                                  "RCB",   "PUNE",   "HYDRABAD", "CHENNAI"};
    if (teamId >= 1 && teamId <= static_cast<int>(names.size())) return names[static_cast<std::size_t>(teamId - 1)];
    return "RR";
}

}  // namespace game
