/*
 * Gives the leaderboard components their answers about the device and their resets of the match
 * state, and writes a log line where a prompt, an ad or an alert is requested.
 */
#include "leaderboards/OutsideCalls.hpp"

#include "engine/log.hpp"
#include "match/Singleton.hpp"
#include "menus/TopMatchSetUp.hpp"
#include "platform/services.hpp"

namespace game {

// The exists() test short-circuits, so the device is not asked before the services exist and the
// answer is then false.
bool deviceOnline() { return platform::Services::exists() && platform::Services::get().device().isOnline(); }

// The coin count is cleared only when newInnings is true; otherwise it carries over.
void resetInnings(Singleton& state, bool newInnings) {
    state.score = 0;
    state.game_over = false;
    state.noOfBalls = 0;
    state.wickets = 0;
    state.noOfOvers = 0;
    state.score_list.clear();
    state.currWicket_score = 0;
    if (newInnings) state.coins_counter = 0;
}

void restoreTopMatch(Singleton& state, int position) { TopMatchSetUp(state, position); }

void showRateUsPrompt() { engine::log::info("rate-us prompt: not available"); }

void showInterstitialAd() { engine::log::info("interstitial: not available"); }

void showOfflineAlert(const std::string& title, const std::string& message) {
    engine::log::info("alert: " + title + ": " + message);
}

void reportDisplayedName(const std::string& name) { engine::log::info("analytics user id: " + name); }

}  // namespace game
