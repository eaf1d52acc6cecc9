#include "scenes/menu_team_screens.hpp"

#include <string>

#include "engine/ui/widgets.hpp"
#include "menus/GridLayout.hpp"
#include "menus/ShowWorldCupTeams.hpp"
#include "menus/UIHandler.hpp"
#include "scenes/canvas/buttons.hpp"
#include "scenes/canvas/images.hpp"
#include "scenes/canvas/labels.hpp"
#include "scenes/canvas/palette.hpp"
#include "scenes/canvas/panels.hpp"
#include "scenes/teams.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::ShapeKind;
using engine::Vec2;

void buildIplScreen(engine::World& w, GameObject& s) {
    // The first eight children are the team buttons "Team1" to "Team8" (league teams 1-8).
    for (int i = 0; i < 8; ++i) {
        int team = i + 1;
        Vec2 pos{-420.0f + 280.0f * static_cast<float>(i % 4), 90.0f - 190.0f * static_cast<float>(i / 4)};
        auto& b = dressImage(addImage(w, "Team" + std::to_string(team), s, pos, {250, 170}, kPanel));
        b.addComponent<engine::Button>();
        addHiddenLabel(w, "id", b, std::to_string(team));
        addTeamBadge(w, b, team, {0, 18}, 100);
        addLabel(w, "name", b, {0, -60}, {240, 36}, teams()[static_cast<std::size_t>(i)].name, 26).bold = true;
        addSelectedMarker(w, b, {250, 170}).setActive(team == 1);
        auto& handler = b.addComponent<UIHandler>();
        handler.screen_IPL_TeamSelection = s;
        onClick(b, [ref = engine::Ref<UIHandler>(&handler)] {
            if (auto* h = ref.get()) h->SelectTeam();
        });
    }
}

namespace {

engine::Template makeWorldCupButton(GameObject& screenObject) {
    engine::Ref<GameObject> screenRef(&screenObject);
    return [screenRef](engine::World& w) -> GameObject& {
        // The button's own image is the team's logo (set by the grid).
        auto& b = w.create("WCTeam");
        b.size = {100, 100};
        auto& logo = b.addComponent<engine::Image>();
        logo.shape = ShapeKind::Circle;
        b.addComponent<engine::Button>();
        // Child 0: the id; child 1: the marker.
        addHiddenLabel(w, "id", b, "");
        // The marker frames the badge and the country's name under it (the badge carries
        // the code).
        addSelectedMarker(w, b, {140, 136}).localPosition = {0, -8};
        addLabel(w, "name", b, {0, -61}, {136, 22}, "", 17, Color::white()).bold = true;
        auto& handler = b.addComponent<UIHandler>();
        handler.screen_WC_TeamSelection = screenRef;
        onClick(b, [ref = engine::Ref<UIHandler>(&handler)] {
            if (auto* h = ref.get()) h->SelectWCupTeam();
        });
        return b;
    };
}

}  // namespace

void buildWorldCupScreen(engine::World& w, GameObject& s) {
    auto& holder = w.create("Panel", &s);
    holder.size = {1200, 420};
    // Three rows between the title and the promotion picture at the bottom, clear of both.
    holder.localPosition = {0, 0};
    auto& grid = w.create("panel", &holder);
    grid.size = {1200, 420};
    auto& layout = grid.addComponent<GridLayout>();
    layout.columns = 6;
    layout.cellSize = {140, 136};
    layout.spacing = {40, 6};
    auto& teamsGrid = grid.addComponent<ShowWorldCupTeams>();
    teamsGrid.teamButton = makeWorldCupButton(s);
    for (int n = ShowWorldCupTeams::kFirstTeam; n < ShowWorldCupTeams::kFirstTeam + ShowWorldCupTeams::kTeams; ++n) {
        teamsGrid.team_logos.push_back(teamLogo(n));
        teamsGrid.team_names.emplace_back(teams()[static_cast<std::size_t>(n - 1)].name);
    }
}

}  // namespace game
