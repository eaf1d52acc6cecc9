/*
 * Polls the video network once a frame and shows a video on request, writing its outcome to the
 * log and nothing else. Initialization waits for start and happens only where the network reports
 * itself supported. The readiness flag refreshed in update is what the interstitial policy reads
 * before it calls ShowAd.
 */
#include "services/TovexVideoAdsManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "platform/services.hpp"

namespace game {

engine::Ref<TovexVideoAdsManager> TovexVideoAdsManager::Instance;

void logVideoResult(platform::ShowResult result) {
    switch (result) {
        case platform::ShowResult::failed: engine::log::error("Video failed to show"); break;
        case platform::ShowResult::skipped: engine::log::warning("Video was skipped - Do NOT reward the player"); break;
        case platform::ShowResult::finished: engine::log::info("Video completed - Offer a reward to the player"); break;
    }
}

TovexVideoAdsManager::TovexVideoAdsManager() {
    defineOperation("ShowAd", [this] { ShowAd(); });
}

void TovexVideoAdsManager::awake() { engine::registerInstance(*this, Instance); }

void TovexVideoAdsManager::start() {
    auto& videos = platform::Services::get().videoAds();
    if (videos.isSupported()) videos.initialize(gameId, false);
}

void TovexVideoAdsManager::update() { isReady = platform::Services::get().videoAds().isReady(placementId); }

void TovexVideoAdsManager::ShowAd() {
    engine::Ref<TovexVideoAdsManager> self(this);
    // The result may arrive after this component has been destroyed, so the callback keeps a Ref
    // and tests it instead of capturing the bare pointer. The outcome is logged on both branches.
    platform::Services::get().videoAds().show(placementId, [self](platform::ShowResult result) {
        if (auto* s = self.get())
            s->HandleShowResult(result);
        else
            logVideoResult(result);
    });
}

void TovexVideoAdsManager::HandleShowResult(platform::ShowResult result) { logVideoResult(result); }

}  // namespace game
