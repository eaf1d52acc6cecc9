#pragma once

// The paged top-match list: each time its object becomes active it rebuilds the catalogue
// rows as entries on pages of eight, under its own object (the content of a page-snapping
// scroll control).

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/world.hpp"

namespace game {

class TopMatchNew : public engine::Component {
public:
    static constexpr int kEntriesPerPage = 8;

    engine::Template entryTemplate;
    engine::Template pageTemplate;
    engine::Ref<engine::GameObject> panel_matchDetail;
    engine::Ref<engine::GameObject> panel_mode2;
    std::vector<engine::SpriteRef> TeamLogos;
    std::vector<engine::SpriteRef> MatchFlags;

    int child_counter = 0;                     // entries placed on the current page
    engine::Ref<engine::GameObject> currPage;  // the page being filled

    TopMatchNew();
    void onEnable() override;

    engine::SpriteRef GetSprite(int teamId) const;
    static std::string ReturnTeams(int teamId);
    void OpenMatch();

    // The live pages (not being destroyed), in order.
    std::vector<engine::GameObject*> Pages() const;

private:
    void Rebuild();
};

}  // namespace game
