/*
 * Runs three display ads against the platform's ad network. Each Request method drops the old ad,
 * creates a new one with handlers built by events() and starts loading it. The network answers
 * later through those handlers, which log, set the loaded flags or, when the interstitial closes,
 * request the next one. Show and hide calls act on the object left by the last request, so before
 * the first request they do nothing.
 */
#include "services/KestrinMobileAdsDemoScript.hpp"

#include "engine/log.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace game {

namespace {
// Looked up on each call, so the component stores no reference to the network.
platform::DisplayAdNetwork& network() { return platform::Services::get().displayAds(); }
}  // namespace

// The quoted names are the keys themselves, spelling included: changing "andoirdAppId" here
// renames the setting, not just the label.
void KestrinMobileAdsDemoScript::fields(platform::Fields& f) {
    f.field("andoirdAppId", andoirdAppId);
    f.field("iOSAppId", iOSAppId);
    f.field("androidBannerId", androidBannerId);
    f.field("androidInterstitialId", androidInterstitialId);
    f.field("androidMediumBannerId", androidMediumBannerId);
    f.field("iOSBannerId", iOSBannerId);
    f.field("iOSInterstitialId", iOSInterstitialId);
    f.field("iOSMediumBannerId", iOSMediumBannerId);
    f.field("testDeviceId", testDeviceId);
}

void KestrinMobileAdsDemoScript::start() {
    // An app on iOS pauses while an ad covers it; the local network has nothing to pause.
    engine::log::info("Kestrin: pause the app while an ad is on screen (iOS)");
    // The completion may arrive after the component has been destroyed, so it holds a Ref and
    // tests it instead of capturing this.
    engine::Ref<KestrinMobileAdsDemoScript> self(this);
    network().initialize([self] {
        if (auto* s = self.get()) s->_initializedMobileAds = true;
    });
}

// Builds the handler set for one ad. The loaded and failed methods run only while the component
// lives; the opening and leftApplication handlers just log, so they need no component at all. A
// null closed means the ad has nothing to do on closing, as with both banner types.
platform::AdEvents KestrinMobileAdsDemoScript::events(void (KestrinMobileAdsDemoScript::*loaded)(),
                                                      void (KestrinMobileAdsDemoScript::*failed)(const std::string&),
                                                      void (KestrinMobileAdsDemoScript::*closed)(), const char* unit) {
    engine::Ref<KestrinMobileAdsDemoScript> self(this);
    // The handlers outlive this call, so they carry their own copy of the text, not the caller's
    // pointer.
    std::string name = unit;
    platform::AdEvents e;
    e.loaded = engine::callIfAlive(self, loaded);
    e.failedToLoad = engine::callIfAlive(self, failed);
    e.opening = [name] { engine::log::info(name + " opened"); };
    // The close is logged even when the component is gone; only the member call depends on it and
    // on closed being set.
    e.closed = [self, closed, name] {
        engine::log::info(name + " closed");
        if (auto* s = self.get(); s && closed) (s->*closed)();
    };
    e.leftApplication = [name] { engine::log::info(name + " left the application"); };
    return e;
}

// Builds a fresh request for each load; all three ad types send the same targeting values.
platform::AdRequest KestrinMobileAdsDemoScript::CreateAdRequest() const {
    platform::AdRequest r;
    r.testDevices = {"EMULATOR", testDeviceId};
    r.keywords = {"game"};
    r.gender = "male";
    r.birthday = "1985-01-01";
    r.childDirected = false;
    r.extras["color_bg"] = "9B30FF";
    return r;
}

void KestrinMobileAdsDemoScript::RequestBannerAds() {
    // Released first, because the assignment below would let go of the old banner only after the
    // new one had been created, leaving two at once.
    bannerView.reset();
    bannerView = network().createBanner(androidBannerId, platform::AdSize::banner(), platform::AdPosition::top,
                                        events(&KestrinMobileAdsDemoScript::HandleAdLoaded,
                                               &KestrinMobileAdsDemoScript::HandleAdFailedToLoad, nullptr, "banner"));
    bannerView->load(CreateAdRequest());
}

void KestrinMobileAdsDemoScript::RequestMediumRectBannerAds() {
    mediumRectBanner.reset();
    mediumRectBanner = network().createBanner(
        // In the middle of the screen: the exit dialog's slot for it is there.
        androidMediumBannerId, platform::AdSize::mediumRectangle(), platform::AdPosition::center,
        events(&KestrinMobileAdsDemoScript::HandleMediumRectAdLoaded,
               &KestrinMobileAdsDemoScript::HandleMediumRectAdFailedToLoad, nullptr, "medium rectangle"));
    // Hidden before loading starts, so the rectangle does not appear over the game when its
    // content arrives.
    mediumRectBanner->hide();
    mediumRectBanner->load(CreateAdRequest());
}

// Only prepares the ad. Nothing is displayed until ShowInterstitialAds is called and the load has
// finished.
void KestrinMobileAdsDemoScript::RequestInterstitialAds() {
    interstitial.reset();
    interstitial = network().createInterstitial(
        androidInterstitialId, events(&KestrinMobileAdsDemoScript::HandleInterstitialLoaded,
                                      &KestrinMobileAdsDemoScript::HandleInterstitialFailedToLoad,
                                      &KestrinMobileAdsDemoScript::HandleInterstitialClosed, "interstitial"));
    interstitial->load(CreateAdRequest());
}

void KestrinMobileAdsDemoScript::ShowBannerAds() {
    if (bannerView) bannerView->show();
}
void KestrinMobileAdsDemoScript::HideBannerAds() {
    if (bannerView) bannerView->hide();
}
void KestrinMobileAdsDemoScript::ShowMediumRectBannerAds() {
    if (mediumRectBanner) mediumRectBanner->show();
}
void KestrinMobileAdsDemoScript::HideMediumRectBannerAds() {
    if (mediumRectBanner) mediumRectBanner->hide();
}

// False in two cases: no interstitial has been requested yet, or the current one is not loaded.
bool KestrinMobileAdsDemoScript::IsInterstitialAdsLoaded() const { return interstitial && interstitial->isLoaded(); }

// When the ad is not ready the call is dropped with a log line: it is not queued and starts no new
// request, so the caller can carry on at once.
void KestrinMobileAdsDemoScript::ShowInterstitialAds() {
    if (IsInterstitialAdsLoaded()) {
        interstitial->show();
        return;
    }
    engine::log::info("Interstitial is not ready yet");
}

void KestrinMobileAdsDemoScript::HandleAdLoaded() {
    engine::log::info("HandleAdLoaded event received");
    // Stays true through later requests, since RequestBannerAds does not clear it.
    isBannerLoaded = true;
}
// A failed load is only logged; another attempt needs a new call to RequestBannerAds.
void KestrinMobileAdsDemoScript::HandleAdFailedToLoad(const std::string& message) {
    engine::log::info("HandleFailedToReceiveAd event received with message: " + message);
}
// A show made while the rectangle was still loading is undone here, so the dialog has to ask again
// after the load.
void KestrinMobileAdsDemoScript::HandleMediumRectAdLoaded() {
    engine::log::info("HandleMediumRectAdLoaded event received");
    // The rectangle belongs inside the exit dialog: it shows only when asked for.
    HideMediumRectBannerAds();
    isMediumRectBannerLoaded = true;
}
void KestrinMobileAdsDemoScript::HandleMediumRectAdFailedToLoad(const std::string& message) {
    engine::log::info("HandleMediumRectAdFailedToLoad event received with message: " + message);
}
// No flag is kept for the interstitial: IsInterstitialAdsLoaded asks the ad itself.
void KestrinMobileAdsDemoScript::HandleInterstitialLoaded() {
    engine::log::info("HandleInterstitialLoaded event received");
}
void KestrinMobileAdsDemoScript::HandleInterstitialFailedToLoad(const std::string& message) {
    engine::log::info("HandleInterstitialFailedToLoad event received with message: " + message);
}
void KestrinMobileAdsDemoScript::HandleInterstitialClosed() {
    engine::log::info("HandleInterstitialClosed event received");
    // The next chance finds a fresh ad.
    RequestInterstitialAds();
}

}  // namespace game
