#pragma once

// The flags of the team boards: the team's drawn badge with its code on it and the
// team's name beside it (the stripes stand in for the badge where there is no art). Each team is named exactly as the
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

// The badge (left) and the name (right) in one sprite, for an image of `rowSize`.
engine::SpriteRef flagSprite(const TeamFlag& flag, engine::Vec2 rowSize);

}  // namespace game
