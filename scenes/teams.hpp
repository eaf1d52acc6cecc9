#pragma once

// The table of teams: kit, name and logo by team number (1-based). 1 to 10 league
// teams, 11 the practice kit, 12 to 29 world-cup teams. The menus use the same table.

#include <array>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/render/sprite.hpp"

namespace game {

class GameData;

struct Team {
    const char* kitField;              // the director's kit field, and the short name
    const char* name;                  // display name
    std::array<engine::Color, 5> kit;  // helmet, shirt, trousers, pads, gloves
};

inline constexpr int kTeamCount = 29;
const std::array<Team, kTeamCount>& teams();
// The logo of team n (its drawn badge, resources/art/logo_CODE.svg, with its code on
// the badge's ribbon); the default badge for any number outside the table.
engine::SpriteRef teamLogo(int n);
engine::SpriteRef defaultTeamLogo();

// Where a badge's ribbon lies in its unit square: the code is written on it.
struct UnitBox {
    engine::Vec2 center, size;
};
inline constexpr UnitBox kCodeRibbon{{0.0f, 0.005f}, {0.89f, 0.26f}};
// A badge sprite: the drawing `image` (logo_CODE by default), the stand-in shapes
// `fallback`, and `code` written over the ribbon.
engine::SpriteRef logoSprite(const std::string& code, std::vector<engine::Shape> fallback, std::string image = {});

// Fills the director's kit fields, names and logos from the table.
void applyTeams(GameData& director);

}  // namespace game
