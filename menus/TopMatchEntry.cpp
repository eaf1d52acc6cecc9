/*
 * Writes a catalogue row into a list entry and switches from the list to the detail panel. The
 * lock state and id are kept as label text, and parseDecimal turns such text back into a number.
 * Children that an entry lacks are skipped.
 */
#include "menus/TopMatchEntry.hpp"

#include <string>

#include "engine/log.hpp"
#include "engine/ui/widgets.hpp"
#include "match/HistoryData.hpp"
#include "menus/MenuLookups.hpp"

namespace game {

engine::SpriteRef SpriteAt(const std::vector<engine::SpriteRef>& sprites, int oneBased) {
    // With 10 sprites, index 10 gives the last one, while 0 and 11 give null.
    if (oneBased < 1 || oneBased > static_cast<int>(sprites.size())) return nullptr;
    return sprites[static_cast<std::size_t>(oneBased - 1)];
}

namespace {
void setImage(engine::GameObject* object, engine::SpriteRef sprite) {
    if (!object) return;
    // A null sprite is assigned too, so an id without a picture does not keep the template's
    // image.
    if (auto* image = object->getComponent<engine::Image>()) image->sprite = std::move(sprite);
}
}  // namespace

void FillTopMatchEntry(engine::GameObject& entry, const HistoryData& row,
                       const std::vector<engine::SpriteRef>& teamLogos,
                       const std::vector<engine::SpriteRef>& matchFlags) {
    // A status of 1 opens the match and any other value locks it; the icon and the hidden label
    // both follow this one flag.
    bool playable = row.lock_status == 1;
    menu::setText(menu::childLabel(&entry, "Text"), row.ground);
    setImage(entry.find("T1"), SpriteAt(teamLogos, row.team1_id));
    setImage(entry.find("T2"), SpriteAt(teamLogos, row.team2_id));
    if (auto* lock = entry.find("lock")) lock->setActive(!playable);
    menu::setText(menu::childLabel(&entry, "LockState"), playable ? "1" : "0");
    menu::setText(menu::childLabel(&entry, "MatchId"), std::to_string(row.matchId));
    setImage(&entry, SpriteAt(matchFlags, row.flag));
}

void OpenMatchDetail(engine::GameObject& self, engine::GameObject* detail, engine::GameObject* list) {
    auto* label = self.getComponent<engine::Text>();
    // A missing or unreadable id is logged as "?" and the panels still switch.
    auto id = label ? menu::parseDecimal(label->text) : std::nullopt;
    engine::log::info("matchId " + (id ? std::to_string(*id) : std::string("?")));
    engine::setActive(detail, true);
    engine::setActive(list, false);
}

}  // namespace game
