/*
 * Forwards the game's reports to the analytics client and listens for push messages. On awake it
 * checks the client's dependencies and turns data collection on once they are available, then
 * sends the login event and sign-up property without waiting for a pending fix. Some reports first
 * test whether the device is online and are dropped, not queued, when it is offline.
 */
#include "services/LorietManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "platform/services.hpp"

namespace game {

engine::Ref<LorietManager> LorietManager::Instance;

namespace {
// Both helpers ask the platform services anew on each call, so a change in connectivity shows at
// the next report.
platform::Analytics& analytics() { return platform::Services::get().analytics(); }
bool reachable() { return platform::Services::get().device().isOnline(); }
}  // namespace

LorietManager::LorietManager() {
    defineOperation("SetAnalyticsLoginEvent", [this] { SetAnalyticsLoginEvent(); });
    defineOperation("SetSignUpUserProperty", [this] { SetSignUpUserProperty(); });
}

void LorietManager::awake() {
    engine::registerInstance(*this, Instance);
    // A removed copy still does all three: the service hears a login per creation.
    CheckDependencies();
    SetAnalyticsLoginEvent();
    SetSignUpUserProperty();
}

// Offline, this returns before asking the client: the stored status keeps its initial value and
// collection is not enabled by this call.
void LorietManager::CheckDependencies() {
    if (!reachable()) {
        engine::log::info("Network NotReachable");
        return;
    }
    auto& client = analytics();
    platform::DependencyStatus status = client.checkDependencies();
    dependencyStatus_->store(static_cast<int>(status));
    if (status == platform::DependencyStatus::available) {
        engine::log::info("Enabling data collection.");
        client.setCollectionEnabled(true);
        return;
    }
    // Captures the shared status and the client, not this, so the completion can run after the
    // component is gone. The client itself has to outlive the fix.
    client.fixDependenciesAsync([status = dependencyStatus_, &client](platform::DependencyStatus) {
        // The result passed in is ignored; a second check decides, so the stored status comes from
        // the same query as the first one.
        platform::DependencyStatus now = client.checkDependencies();
        status->store(static_cast<int>(now));
        if (now == platform::DependencyStatus::available) {
            engine::log::info("Enabling data collection.");
            client.setCollectionEnabled(true);
        } else {
            engine::log::error(std::string("Could not resolve all Loriet dependencies: ") + platform::toString(now));
        }
    });
}

// The handlers capture nothing, so they stay valid after this component is destroyed.
void LorietManager::start() {
    auto& client = analytics();
    client.onTokenReceived([](const platform::Secret&) {
        // The token itself stays out of the log.
        engine::log::info("Received a messaging registration token");
    });
    client.onMessageReceived([](const platform::PushMessage& message) {
        engine::log::info("Received a new message from: " + message.from);
    });
}

// Passed on without the online test, as are the current screen, the login event and the sign-up
// method.
void LorietManager::SetUserId(std::string_view userName) { analytics().setUserId(userName); }

void LorietManager::SetActiveScreenProperty(std::string_view screenName) {
    if (!reachable()) return;
    analytics().setUserProperty("ActiveScreenName", screenName);
    engine::log::info("ActiveScreenName: " + std::string(screenName));
}

void LorietManager::SetActiveScreenTeamProperty(std::string_view teamLabel) {
    if (!reachable()) return;
    analytics().setUserProperty("ActiveTeam", teamLabel);
    engine::log::info("ActiveTeam: " + std::string(teamLabel));
}

void LorietManager::SetCurrentScreenEvent(std::string_view screenName) {
    analytics().setCurrentScreen(screenName, "Stumps");
}

// Logs an event for each call, whereas SetActiveScreenProperty sets a user property under a fixed
// name.
void LorietManager::SetCurrentScreenCustomEvent(std::string_view screenName) {
    if (!reachable()) return;
    analytics().logEvent("Active Screen", {{"active_screen", std::string(screenName)}});
    engine::log::info("Active Screen event: " + std::string(screenName));
}

void LorietManager::SetAnalyticsLoginEvent() {
    engine::log::info("Logging a login event.");
    analytics().logEvent(platform::Analytics::kLoginEvent);
}

void LorietManager::SetSignUpUserProperty() {
    analytics().setUserProperty(platform::Analytics::kSignUpMethodProperty, "Custom Login");
}

}  // namespace game
