#pragma once

// The advertising policy: obeys the switches and frequencies of the shared record and
// decides when the banner, the medium rectangle and the interstitials show. Frequencies
// are counted with equality tests, so a counter that has passed a lowered frequency never
// matches again in this process; 0 turns a kind of interstitial off. A due interstitial
// gives way to a ready rewarded video when TovexAdsIsOn is 1.

#include "engine/object.hpp"

namespace game {

class DataGame;
class KestrinMobileAdsDemoScript;

class VarnelManager : public engine::Component {
public:
    static engine::Ref<VarnelManager> Instance;

    engine::Ref<KestrinMobileAdsDemoScript> kestrinAds;
    DataGame* dataGame = nullptr;

    VarnelManager();
    void awake() override;
    void start() override;

    void ShowInGameBannerAds();
    void ShowOutGameBannerAds();
    void HideBannerAds();
    bool IsBannerAdsLoaded() const;
    bool IsMediumRectBannerAdsLoaded() const;
    void ShowMediumRectBannerAds();
    void HideMediumRectBannerAds();
    bool IsInterstitialLoaded() const;
    // One menu-return chance (callers skip it while offline).
    void ShowInterstitialAds();
    // One game-over chance (counted online or not).
    void ShowInterstitialAdsOfGameOver();

private:
    void Chance(const char* name, int frequency, int& counter);
    void ShowBanner(bool on);
};

}  // namespace game
