/*
 * Passes menu requests on to two kinds of target. Device and dialog calls go straight to the
 * platform services, while adverts, rating, analytics and promotion go through managers found by
 * their static Instance. That reference is read anew on each call, so a manager that comes or goes
 * is noticed at the next request, and an empty one leads to a warning in the log.
 */
#include "menus/MenuServiceCalls.hpp"

#include "engine/log.hpp"
#include "platform/services.hpp"
#include "services/LorietManager.hpp"
#include "services/ThirdPartyManager.hpp"
#include "services/VarnelManager.hpp"
#include "services/inGamePromotion.hpp"

namespace game::menu {

namespace {
platform::Services& services() { return platform::Services::get(); }
// A warning and not an error, because the caller carries on without the service.
void missing(const std::string& what) { engine::log::warning(what + ": the service is not available"); }
}  // namespace

bool isOnline() { return services().device().isOnline(); }

bool openUrl(const std::string& url) { return services().device().openUrl(url); }

// Compares the same platform value as runningOnIOS, so for one device the two cannot both be true.
bool runningOnAndroid() { return services().device().platform() == platform::DevicePlatform::android; }

bool runningOnIOS() { return services().device().platform() == platform::DevicePlatform::ios; }

void showAlert(const std::string& title, const std::string& message, const std::string& action) {
    platform::AlertDialog alert;
    alert.title = title;
    alert.message = message;
    alert.action = action;
    // The callbacks capture nothing, so they can run after this function has returned.
    alert.onAction = [] { engine::log::info("Ok action callback"); };
    alert.onDismiss = [] { engine::log::info("dismiss listener"); };
    // The alert is handed over by move and must not be used here afterwards.
    services().dialogs().showAlert(std::move(alert));
}

void showOutGameBanner() {
    if (auto* ads = VarnelManager::Instance.get())
        ads->ShowOutGameBannerAds();
    else
        missing("out-of-game banner");
}

void offerRateUs() {
    if (auto* rate = ThirdPartyManager::Instance.get())
        rate->ShowNativeRateUsPopUp();
    else
        missing("rate-us prompt");
}

void showInterstitial() {
    if (auto* ads = VarnelManager::Instance.get())
        ads->ShowInterstitialAds();
    else
        missing("menu-return interstitial");
}

void showInterstitialOfGameOver() {
    if (auto* ads = VarnelManager::Instance.get())
        ads->ShowInterstitialAdsOfGameOver();
    else
        missing("game-over interstitial");
}

void setActiveScreen(const std::string& name) {
    if (auto* analytics = LorietManager::Instance.get())
        analytics->SetActiveScreenProperty(name);
    else
        missing("active screen " + name);
}

void displayInGamePromotion() {
    // Logged before the lookup, so the request leaves a trace whether or not a promotion is there.
    engine::log::info("UIHandler: asking the in-game promotion to display itself");
    if (auto* promotion = inGamePromotion::Instance.get())
        promotion->SetUpAndDisplayInGamePromotion();
    else
        missing("in-game promotion");
}

}  // namespace game::menu
