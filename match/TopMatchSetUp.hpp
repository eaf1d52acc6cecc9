#pragma once

namespace game {

class Singleton;

// Loads the game state from catalogue row `position` (0-based) to start or restart a
// top match: balls and wickets left, score, target, the batting side and the mode flags.
// A position outside the catalogue changes nothing and answers false.
bool TopMatchSetUp(Singleton& s, int position);

}  // namespace game
