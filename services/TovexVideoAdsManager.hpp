#pragma once

// Keeps the rewarded-video network ready and shows a video when a due interstitial gives
// way to it. It pays no reward. One per process.

#include <string>

#include "engine/object.hpp"
#include "platform/ads.hpp"

namespace game {

class TovexVideoAdsManager : public engine::Component {
public:
    static engine::Ref<TovexVideoAdsManager> Instance;

    std::string gameId;
    std::string placementId = "rewardedVideo";
    bool isReady = false;  // the network had a video ready for the placement at the last frame

    TovexVideoAdsManager();
    void awake() override;
    void start() override;
    void update() override;

    void ShowAd();
    void HandleShowResult(platform::ShowResult result);
};

// The three log lines of a video's result, shared with the rewarded-video button.
void logVideoResult(platform::ShowResult result);

}  // namespace game
