/*
 * Makes the buttons once, at start. The loop index picks the logo and the country name while the
 * index plus kFirstTeam gives the id, so index 3 is team 15. Where a list is too short, the copy
 * keeps what the template shows.
 */
#include "menus/ShowWorldCupTeams.hpp"

#include <string>

#include "engine/ui/widgets.hpp"
#include "menus/MenuLookups.hpp"

namespace game {

void ShowWorldCupTeams::start() {
    if (!teamButton) return;
    for (int i = 0; i < kTeams; ++i) {
        engine::GameObject& copy = world().instantiate(teamButton, {0, 0}, &gameObject());
        std::string id = std::to_string(i + kFirstTeam);
        copy.setName(copy.name() + id);
        if (auto* idObject = copy.child(0)) menu::setText(menu::labelOf(idObject), id);
        // The other copies keep the template's marker state, so the marker must be off in the
        // template.
        if (id == "12")
            if (auto* marker = copy.child(1)) marker->setActive(true);
        if (auto* image = copy.getComponent<engine::Image>())
            if (static_cast<std::size_t>(i) < team_logos.size())
                image->sprite = team_logos[static_cast<std::size_t>(i)];
        if (auto* name = copy.find("name"); name && static_cast<std::size_t>(i) < team_names.size())
            menu::setText(menu::labelOf(name), team_names[static_cast<std::size_t>(i)]);
        copy.localScale = {1, 1};
    }
}

}  // namespace game
