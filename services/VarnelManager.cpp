/*
 * Turns the record's switches and frequencies into calls on the scene's ad object. Start finds
 * both and requests the three kinds of ad; after that each banner or interstitial call reads the
 * record afresh, so values the promotion feed writes later take effect without a restart. Both
 * kinds of interstitial go through Chance, each with its own frequency and counter.
 */
#include "services/VarnelManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "engine/world.hpp"
#include "services/DataGame.hpp"
#include "services/KestrinMobileAdsDemoScript.hpp"
#include "services/TovexVideoAdsManager.hpp"
#include "services/menu_controller.hpp"

namespace game {

engine::Ref<VarnelManager> VarnelManager::Instance;

VarnelManager::VarnelManager() {
    defineOperation("ShowInGameBannerAds", [this] { ShowInGameBannerAds(); });
    defineOperation("ShowOutGameBannerAds", [this] { ShowOutGameBannerAds(); });
    defineOperation("HideBannerAds", [this] { HideBannerAds(); });
    defineOperation("ShowMediumRectBannerAds", [this] { ShowMediumRectBannerAds(); });
    defineOperation("HideMediumRectBannerAds", [this] { HideMediumRectBannerAds(); });
    defineOperation("ShowInterstitialAds", [this] { ShowInterstitialAds(); });
    defineOperation("ShowInterstitialAdsOfGameOver", [this] { ShowInterstitialAdsOfGameOver(); });
}

void VarnelManager::awake() { engine::registerInstance(*this, Instance); }

void VarnelManager::start() {
    dataGame = menuDataGame(world());
    // A missing record does not end start: the requests below still go out. Later banner calls
    // then hide the banner, and interstitial calls return before counting.
    if (!dataGame) engine::log::error("VarnelManager: the menu controller has no dataGame; ads stay off");
    kestrinAds = world().findObjectOfType<KestrinMobileAdsDemoScript>();
    auto* ads = kestrinAds.get();
    if (!ads) {
        engine::log::error("VarnelManager: no KestrinMobileAdsDemoScript in the scene");
        return;
    }
    ads->RequestBannerAds();
    ads->RequestMediumRectBannerAds();
    ads->RequestInterstitialAds();
}

void VarnelManager::ShowBanner(bool on) {
    auto* ads = kestrinAds.get();
    if (!ads) return;
    if (on)
        ads->ShowBannerAds();
    else
        ads->HideBannerAds();
}

// A switch that is not exactly 1, or a missing record, hides a banner already on screen rather
// than leaving it as it was.
void VarnelManager::ShowInGameBannerAds() { ShowBanner(dataGame && dataGame->Banneringameon == 1); }
void VarnelManager::ShowOutGameBannerAds() { ShowBanner(dataGame && dataGame->Banneroutgameon == 1); }
void VarnelManager::HideBannerAds() { ShowBanner(false); }

bool VarnelManager::IsBannerAdsLoaded() const {
    auto* ads = kestrinAds.get();
    return ads && ads->isBannerLoaded;
}
bool VarnelManager::IsMediumRectBannerAdsLoaded() const {
    auto* ads = kestrinAds.get();
    return ads && ads->isMediumRectBannerLoaded;
}
void VarnelManager::ShowMediumRectBannerAds() {
    if (auto* ads = kestrinAds.get()) ads->ShowMediumRectBannerAds();
}
void VarnelManager::HideMediumRectBannerAds() {
    if (auto* ads = kestrinAds.get()) ads->HideMediumRectBannerAds();
}
bool VarnelManager::IsInterstitialLoaded() const {
    auto* ads = kestrinAds.get();
    return ads && ads->IsInterstitialAdsLoaded();
}

// Counts one opportunity and shows an ad when the count reaches the frequency. With frequency 3
// and a counter at 0, the first two calls only count and log, and the third resets the counter and
// shows. The counter is a reference into the record, so the count lives there and not in this
// component. It reads dataGame without a test, so callers must have checked it.
void VarnelManager::Chance(const char* name, int frequency, int& counter) {
    if (frequency == 0) return;
    counter += 1;
    engine::log::info(std::string(name) + ":" + std::to_string(frequency) + " / " + std::to_string(counter));
    if (counter != frequency) return;
    // Reset before an ad is chosen: the opportunity is spent even when nothing can be shown, and
    // the next one is a full frequency away.
    counter = 0;
    auto* video = TovexVideoAdsManager::Instance.get();
    if (dataGame->TovexAdsIsOn == 1 && video && video->isReady) {
        video->ShowAd();
        return;
    }
    if (auto* ads = kestrinAds.get())
        ads->ShowInterstitialAds();
    else
        engine::log::info("Interstitial is not ready yet");
}

void VarnelManager::ShowInterstitialAds() {
    if (!dataGame) return;
    Chance("ShowInterstitialAds", dataGame->Intertialfrequency, dataGame->IntertialfrequencyCurentCount);
}

void VarnelManager::ShowInterstitialAdsOfGameOver() {
    if (!dataGame) return;
    Chance("ShowInterstitialAdsOfGameOver", dataGame->IntertialfrequencyGameOver,
           dataGame->IntertialfrequencyGameOverCurentCount);
}

}  // namespace game
