#include "menus/MenuServiceCalls.hpp"

#include "engine/log.hpp"
#include "platform/services.hpp"

namespace game::menu {

namespace {
platform::Services* services() { return platform::Services::exists() ? &platform::Services::get() : nullptr; }
void missing(const std::string& what) { engine::log::warning(what + ": the service is not available"); }
}  // namespace

bool isOnline() {
    auto* s = services();
    return s && s->device().isOnline();
}

bool openUrl(const std::string& url) {
    auto* s = services();
    if (!s) {
        missing("open " + url);
        return false;
    }
    return s->device().openUrl(url);
}

bool runningOnAndroid() {
    auto* s = services();
    return s && s->device().platform() == platform::DevicePlatform::android;
}

bool runningOnIOS() {
    auto* s = services();
    return s && s->device().platform() == platform::DevicePlatform::ios;
}

void showAlert(const std::string& title, const std::string& message, const std::string& action) {
    engine::log::info("alert: " + title + ": " + message + " [" + action + "]");
}

void showOutGameBanner() { missing("out-of-game banner"); }
void offerRateUs() { missing("rate-us prompt"); }
void showInterstitial() { missing("menu-return interstitial"); }
void showInterstitialOfGameOver() { missing("game-over interstitial"); }
void setActiveScreen(const std::string& name) { engine::log::info("active screen: " + name); }
void displayInGamePromotion() { engine::log::info("in-game promotion requested"); }

}  // namespace game::menu
