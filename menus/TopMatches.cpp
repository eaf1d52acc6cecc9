/*
 * Shows the catalogue as one unpaged list, with one entry for each row in catalogue order. The
 * entries go under scrol_list and not under the component's own object; filling them and opening
 * the detail panel is left to the helpers shared with the paged list.
 */
#include "menus/TopMatches.hpp"

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/TeamShortNames.hpp"
#include "menus/TopMatchEntry.hpp"

namespace game {

TopMatches::TopMatches() {
    defineOperation("OpenMatch", [this] { OpenMatch(); });
}

// Rebuilding on each activation picks up catalogue changes made while the list was hidden.
void TopMatches::onEnable() { Rebuild(); }

void TopMatches::Rebuild() {
    engine::GameObject* list = scrol_list.get();
    if (!list) return;
    // Destruction waits for the end of the frame, so this visits every old entry.
    for (std::size_t i = 0; i < list->childCount(); ++i) world().destroy(list->child(i));
    // Tested after the clearing, so without a template the list ends up empty instead of showing
    // old entries.
    if (!entryTemplate) return;
    for (const HistoryData& row : Singleton::instance->list) {
        engine::GameObject& entry = world().instantiate(entryTemplate, {0, 0}, list);
        FillTopMatchEntry(entry, row, TeamLogos, MatchFlags);
        entry.setName(entry.name() + std::to_string(row.matchId));  // copies are told apart by match id
        entry.localScale = {1, 1};
    }
}

engine::SpriteRef TopMatches::GetSprite(int teamId) const { return SpriteAt(TeamLogos, teamId); }

std::string TopMatches::ReturnTeams(int teamId) { return TeamShortName(teamId); }

void TopMatches::OpenMatch() { OpenMatchDetail(gameObject(), panel_matchDetail.get(), panel_mode2.get()); }

}  // namespace game
