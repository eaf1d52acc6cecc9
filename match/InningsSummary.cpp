/*
 * Builds the one-line innings text from the game state and puts it on a result panel.
 */
#include "match/InningsSummary.hpp"

#include "engine/ui/widgets.hpp"
#include "match/Singleton.hpp"

namespace game {

std::string InningsSummary(const Singleton& s) {
    std::string line = std::to_string(s.score) + "/" + std::to_string(s.wickets) + " in " +
                       std::to_string(s.noOfOvers) + "." + std::to_string(s.noOfBalls) + " overs";
    if (s.isThisTopMatch) line += ", target " + std::to_string(s.target_score);
    return line;
}

// A null panel, a missing label or an absent game state leaves everything as it was, so callers
// can pass an unset panel.
void ShowInnings(engine::GameObject* resultPanel) {
    engine::GameObject* slot = resultPanel ? resultPanel->find("panel/txt_innings") : nullptr;
    auto* label = slot ? slot->getComponent<engine::Text>() : nullptr;
    if (label && Singleton::instance) label->text = InningsSummary(*Singleton::instance);
}

}  // namespace game
