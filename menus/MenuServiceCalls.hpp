#pragma once

// What the menus ask of the services, the device and the board screens. Every call is
// null-safe: a service that is not there is written to the log and skipped, so the menus
// fall back to their local behaviour.

#include <string>

namespace game::menu {

bool isOnline();
bool openUrl(const std::string& url);
bool runningOnAndroid();
bool runningOnIOS();

// A native alert with one action; the action and the dismissal only write to the log.
void showAlert(const std::string& title, const std::string& message, const std::string& action);

void showOutGameBanner();
void offerRateUs();
void showInterstitial();
void showInterstitialOfGameOver();
void setActiveScreen(const std::string& name);
void displayInGamePromotion();

}  // namespace game::menu
