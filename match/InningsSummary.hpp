#pragma once

// The innings in one line for the result panels: "57/3 in 10.3 overs", and in a chase
// the target after it ("57/3 in 10.3 overs, target 150").

#include <string>

#include "engine/object.hpp"

namespace game {

class Singleton;

std::string InningsSummary(const Singleton& s);

// Writes the summary into the label "panel/txt_innings" of a result panel, if it has one.
void ShowInnings(engine::GameObject* resultPanel);

}  // namespace game
