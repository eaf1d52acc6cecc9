#pragma once

// The wrapper around the display ad network: creates and loads the banner, the medium
// rectangle (shown only inside the exit dialog) and the interstitial, shows and hides
// them, and records whether the banner and the medium rectangle have ever loaded.
// The requests use the Android unit ids on every platform.

#include <memory>
#include <string>

#include "engine/object.hpp"
#include "platform/ads.hpp"

namespace platform {
class Fields;
}

namespace game {

class KestrinMobileAdsDemoScript : public engine::Component {
public:
    std::shared_ptr<platform::BannerView> bannerView;
    std::shared_ptr<platform::InterstitialAd> interstitial;
    std::shared_ptr<void> rewardBasedVideo;  // declared by the network's sample; unused
    std::shared_ptr<platform::BannerView> mediumRectBanner;
    float deltaTime = 0.0f;  // unused
    bool isBannerLoaded = false;
    bool isMediumRectBannerLoaded = false;
    std::string andoirdAppId, iOSAppId;
    std::string androidBannerId, androidInterstitialId, androidMediumBannerId;
    std::string iOSBannerId, iOSInterstitialId, iOSMediumBannerId;
    std::string testDeviceId;  // the sample test device put in every request
    bool _initializedMobileAds = false;

    void start() override;

    void RequestBannerAds();
    void RequestMediumRectBannerAds();
    void RequestInterstitialAds();
    void ShowBannerAds();
    void HideBannerAds();
    void ShowMediumRectBannerAds();
    void HideMediumRectBannerAds();
    bool IsInterstitialAdsLoaded() const;
    void ShowInterstitialAds();
    platform::AdRequest CreateAdRequest() const;

    // Network events.
    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleMediumRectAdLoaded();
    void HandleMediumRectAdFailedToLoad(const std::string& message);
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialClosed();

    void fields(platform::Fields& f);

private:
    // Event handlers that reach this component only while it lives.
    platform::AdEvents events(void (KestrinMobileAdsDemoScript::*loaded)(),
                              void (KestrinMobileAdsDemoScript::*failed)(const std::string&),
                              void (KestrinMobileAdsDemoScript::*closed)(), const char* unit);
};

}  // namespace game
