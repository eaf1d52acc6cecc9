/*
 * Copies the saved values into static fields; an empty store gives 0 coins and 1 unlocked match.
 */
#include "scenes/stored_values.hpp"

#include "match/GameData.hpp"
#include "menus/TopMatches.hpp"
#include "platform/services.hpp"

namespace game {

void StoredValues::awake() {
    auto& prefs = platform::Services::get().prefs();
    GameData::coins = prefs.getInt("coins", 0);
    TopMatches::unlockedMatches = prefs.getInt("unlockedMatches", 1);
}

}  // namespace game
