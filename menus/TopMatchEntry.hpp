#pragma once

// One entry of the top-match lists: the ground, both team logos, the lock icon, and the
// row's lock state and id parked in hidden labels that the entry's click reads back.

#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"

namespace game {

struct HistoryData;

// The sprite at a 1-based index of `sprites`; null when the index has no sprite.
engine::SpriteRef SpriteAt(const std::vector<engine::SpriteRef>& sprites, int oneBased);

// Fills the children "Text", "T1", "T2", "lock", "LockState", "MatchId" and the entry's
// own background image from `row`.
void FillTopMatchEntry(engine::GameObject& entry, const HistoryData& row,
                       const std::vector<engine::SpriteRef>& teamLogos,
                       const std::vector<engine::SpriteRef>& matchFlags);

// The lists' OpenMatch: logs the id held by a label on `self`, shows the detail panel and
// hides the list (the detail is filled elsewhere).
void OpenMatchDetail(engine::GameObject& self, engine::GameObject* detail, engine::GameObject* list);

}  // namespace game
