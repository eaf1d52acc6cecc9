#pragma once

// Sits on a rewarded-video button: the button is pressable exactly on frames where the
// network has a video ready; a tap shows the video, and a finished one pays the reward:
// 20 coins, stored at once, on the coin button (isInapp), or one more wicket through the
// scene's first UIHandler on the continue button. Failed and skipped videos pay nothing.

#include <string>

#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"
#include "platform/ads.hpp"

namespace game {

class TovexAdsManager : public engine::Component {
public:
    static constexpr int kRewardCoins = 20;

    std::string gameId;
    engine::Ref<engine::Button> m_Button;
    std::string placementId = "rewardedVideo";
    bool isInapp = false;
    engine::Ref<engine::Text> txt_coins;

    TovexAdsManager();
    void awake() override;
    void update() override;

    void ShowAd();
    // The network's result as a number: 0 failed, 1 skipped, 2 finished; others do nothing.
    void HandleShowResult(int result);
};

}  // namespace game
