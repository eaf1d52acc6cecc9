#pragma once

// What the leaderboard components ask of the rest of the game: the device's
// reachability, the native alert, the innings resets, the rate-us prompt, the
// interstitial advert and the analytics of the displayed name. Each call is null-safe:
// a service that is not there is written to the log and skipped.

#include <string>

namespace game {

class Singleton;

bool deviceOnline();
// The innings back to its start; `newInnings` also clears the run counter towards the
// next coin (a retry keeps playing, home leaves the match).
void resetInnings(Singleton& state, bool newInnings);
// A top match back to its starting situation (catalogue position, 0-based).
void restoreTopMatch(Singleton& state, int position);
void showRateUsPrompt();
void showInterstitialAd();
// A native alert with one "OK" action; the answer is only logged.
void showOfflineAlert(const std::string& title, const std::string& message);
// The analytics of the welcome label: user id, then the home screen's property and events.
void reportDisplayedName(const std::string& name);

}  // namespace game
