#pragma once

// The flags of the team boards, drawn from shapes and text: a striped flag with the
// team's code on it and the team's name beside it. Each team is named exactly as the
// leaderboard service spells it (resources/leaderboard-teams.json), because the board
// screens look a flag up by the name the service returns.

#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/render/sprite.hpp"

namespace game {

struct TeamFlag {
    std::string name;                  // as the service spells it
    std::string code;                  // printed on the flag
    std::vector<engine::Color> bands;  // stripes, top to bottom
};

// The ten league teams and the eighteen world-cup teams, in the service's order.
const std::vector<TeamFlag>& leagueFlags();
const std::vector<TeamFlag>& worldCupFlags();

// The flag (left) and the name (right) in one sprite, for an image about 6:1 wide.
engine::SpriteRef flagSprite(const TeamFlag& flag);

}  // namespace game
