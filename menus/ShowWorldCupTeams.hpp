#pragma once

// The world-cup team grid: when its scene starts it makes one team button per world-cup
// team (ids 12 to 29) under its own object. Team 12 starts marked, matching the default
// of the world-cup mode entry.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game {

class ShowWorldCupTeams : public engine::Component {
public:
    static constexpr int kFirstTeam = 12;
    static constexpr int kTeams = 18;

    // One team button: child 0 its "id" label, child 1 its "selected" marker; it carries
    // its own UIHandler whose button calls SelectWCupTeam.
    engine::Template teamButton;
    std::vector<engine::SpriteRef> team_logos;  // ids 12 to 29 in order
    // The country names, same order: written into a button's child "name" when it has one.
    std::vector<std::string> team_names;

    void start() override;
};

}  // namespace game
