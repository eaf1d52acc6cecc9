#pragma once

// What the leaderboard components ask of the rest of the game: the device's
// reachability, the native alert, the match controller's home and restart, the rate-us
// prompt and the analytics of the displayed name. Each call is null-safe: what is not
// there is written to the log and skipped. Only declared here: the glue that reaches the
// menus and services is in scenes/leaderboard_outside_calls.cpp, the layer that wires
// the subsystems together.

#include <string>

namespace engine {
class World;
}

namespace game {

bool deviceOnline();
// A native alert with one "OK" action; the answer is only logged.
void showOfflineAlert(const std::string& title, const std::string& message);
void showRateUsPrompt();
// The game scene's button controller ends the match and loads the menu (the innings
// reset, normal speed, and an interstitial when online).
void leaveMatchForMenu(engine::World& world);
// The game scene's button controller plays the same match or challenge again.
void restartMatch(engine::World& world);
// The analytics of the welcome label: user id, then the home screen's property and events.
void reportDisplayedName(const std::string& name);

}  // namespace game
