#pragma once

// The top-match set-up: loads the game state from one catalogue row so that the game
// scene joins that 20-over chase part-way. Used by playing a top match, by restarting
// one and by the board screens' retry.

namespace game {

class Singleton;
struct HistoryData;

// Position is 0-based (the row of matchId position + 1). Returns false, logs, and leaves
// the game state untouched when the position lies outside the catalogue.
bool TopMatchSetUp(Singleton& state, int position);

// The same from a row that the caller already holds.
void TopMatchSetUp(Singleton& state, const HistoryData& row);

}  // namespace game
