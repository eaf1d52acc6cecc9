/*
 * Spreads the catalogue over pages, each time starting from nothing: old pages are destroyed, then
 * each row becomes an entry on the page being filled. child_counter and currPage carry the
 * position from row to row. Singleton::instance must be set before the object is enabled, as
 * Rebuild reads the catalogue through it.
 */
#include "menus/TopMatchNew.hpp"

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/TeamShortNames.hpp"
#include "menus/TopMatchEntry.hpp"

namespace game {

TopMatchNew::TopMatchNew() {
    defineOperation("OpenMatch", [this] { OpenMatch(); });
}

void TopMatchNew::onEnable() { Rebuild(); }

void TopMatchNew::Rebuild() {
    engine::GameObject& self = gameObject();
    // Destroyed children stay in place until the end of the frame, so the indices do not shift
    // during the loop.
    for (std::size_t i = 0; i < self.childCount(); ++i) world().destroy(self.child(i));
    child_counter = 0;
    currPage.reset();
    if (!entryTemplate || !pageTemplate) return;
    for (const HistoryData& row : Singleton::instance->list) {
        // Zero means that no page is open or the last one is full: the first eight rows share a
        // page and the ninth starts another.
        if (child_counter == 0) {
            engine::GameObject& page = world().instantiate(pageTemplate, {0, 0}, &self);
            page.localScale = {1, 1};
            // Pages() leaves out the old pages awaiting destruction, so they do not count towards
            // the number in the name.
            page.setName(page.name() + std::to_string(Pages().size()));
            currPage = page;
        }
        engine::GameObject& entry = world().instantiate(entryTemplate, {0, 0}, currPage.get());
        child_counter = (child_counter + 1) % kEntriesPerPage;
        FillTopMatchEntry(entry, row, TeamLogos, MatchFlags);
        entry.setName(entry.name() + std::to_string(row.matchId));  // copies are told apart by match id
        entry.localScale = {1, 1};
    }
}

std::vector<engine::GameObject*> TopMatchNew::Pages() const {
    std::vector<engine::GameObject*> pages;
    for (auto* child : gameObject().children())
        if (!child->isDestroyed()) pages.push_back(child);
    return pages;
}

engine::SpriteRef TopMatchNew::GetSprite(int teamId) const { return SpriteAt(TeamLogos, teamId); }

std::string TopMatchNew::ReturnTeams(int teamId) { return TeamShortName(teamId); }

void TopMatchNew::OpenMatch() { OpenMatchDetail(gameObject(), panel_matchDetail.get(), panel_mode2.get()); }

}  // namespace game
