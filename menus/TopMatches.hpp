#pragma once

// The flat top-match list: each time its object becomes active it rebuilds one entry per
// catalogue row under `scrol_list`. Also holds the process-wide unlocked count.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game {

class TopMatches : public engine::Component {
public:
    // Catalogue rows, counted from the first, that are playable ("unlockedMatches").
    static inline int unlockedMatches = 1;

    engine::Template entryTemplate;
    engine::Ref<engine::GameObject> scrol_list;
    engine::Ref<engine::GameObject> panel_matchDetail;
    engine::Ref<engine::GameObject> panel_mode2;
    std::vector<engine::SpriteRef> TeamLogos;   // by team id - 1
    std::vector<engine::SpriteRef> MatchFlags;  // by flag - 1

    TopMatches();
    void onEnable() override;

    engine::SpriteRef GetSprite(int teamId) const;
    static std::string ReturnTeams(int teamId);
    // Shows the detail panel for the id held by a label on this object, without filling it.
    void OpenMatch();

private:
    void Rebuild();
};

}  // namespace game
