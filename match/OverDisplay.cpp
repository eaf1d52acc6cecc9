/*
 * Shows and hides the per-ball result slots, using the current ball count to index both slots and
 * results.
 */
#include "match/OverDisplay.hpp"

#include "engine/ui/widgets.hpp"
#include "match/Singleton.hpp"

namespace game {

void ShowOverResult(const OverDisplay& slots) {
    auto& s = *Singleton::instance;
    int ball = s.noOfBalls;
    // Ball 1 maps to index 0; a count of 0 or 7 returns before either container is indexed.
    if (ball < 1 || ball > static_cast<int>(slots.size()) || ball > static_cast<int>(s.score_list.size())) return;
    auto i = static_cast<std::size_t>(ball - 1);
    engine::GameObject* slot = slots[i].get();
    if (!slot) return;
    slot->setActive(true);
    if (auto* label = slot->getComponentInChildren<engine::Text>(true)) label->text = s.score_list[i];
}

void HideOverDisplay(const OverDisplay& slots) {
    for (auto& slot : slots) engine::setActive(slot, false);
}

}  // namespace game
