/*
 * Carries out what the board screens ask of the rest of the game: online check, alerts, the rating
 * prompt, leaving or restarting a match, and reporting the player's name. Most are plain forwards
 * to the menu functions or to the UIHandler. Where the UIHandler or the analytics service is
 * absent, a warning is logged and the request is dropped.
 */
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "leaderboards/OutsideCalls.hpp"
#include "menus/MenuServiceCalls.hpp"
#include "menus/UIHandler.hpp"
#include "services/LorietManager.hpp"

namespace game {

namespace {
// Searches the world on each call instead of keeping a pointer, so a scene change leaves nothing
// stale here. The result can be null and callers must test it; `what` only labels the warning.
UIHandler* matchController(engine::World& world, const char* what) {
    auto* handler = world.findObjectOfType<UIHandler>();
    if (!handler) engine::log::warning(std::string(what) + ": no UIHandler in scene " + world.activeScene());
    return handler;
}
}  // namespace

bool deviceOnline() { return menu::isOnline(); }

void showOfflineAlert(const std::string& title, const std::string& message) { menu::showAlert(title, message, "OK"); }

void showRateUsPrompt() { menu::offerRateUs(); }

void leaveMatchForMenu(engine::World& world) {
    if (auto* handler = matchController(world, "board screen home")) handler->GoToMainMenu();
}

void restartMatch(engine::World& world) {
    if (auto* handler = matchController(world, "board screen retry")) handler->Restart();
}

void reportDisplayedName(const std::string& name) {
    auto* analytics = LorietManager::Instance.get();
    if (!analytics) {
        engine::log::warning("analytics of the player name: the service is not available");
        return;
    }
    analytics->SetUserId(name);
    analytics->SetActiveScreenProperty("HomeScene_UserProperty");
    analytics->SetCurrentScreenCustomEvent("HomeScene_CrrentScreenCustomEvent");
    analytics->SetCurrentScreenEvent("HomeScene_CurrentScreenEvent");
}

}  // namespace game
