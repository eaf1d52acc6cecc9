/*
 * Ties a button to a rewarded video: the button is enabled while a video is ready, a click shows
 * it, and a finished video earns either coins or a continued innings, depending on isInapp.
 */
#include "services/TovexAdsManager.hpp"

#include "engine/log.hpp"
#include "match/GameData.hpp"
#include "platform/services.hpp"
#include "services/TovexVideoAdsManager.hpp"
#include "services/menu_controller.hpp"

namespace game {

TovexAdsManager::TovexAdsManager() {
    defineOperation("ShowAd", [this] { ShowAd(); });
}

void TovexAdsManager::awake() {
    m_Button = gameObject().getComponent<engine::Button>();
    if (auto* button = m_Button.get()) {
        // The button may keep this listener longer than the component lives, hence the Ref.
        engine::Ref<TovexAdsManager> self(this);
        button->onClick.push_back([self] {
            if (auto* s = self.get()) s->ShowAd();
        });
    }
    auto& videos = platform::Services::get().videoAds();
    if (videos.isSupported()) videos.initialize(gameId, false);
}

// Polls readiness every frame, so the button follows the placement without any load event.
void TovexAdsManager::update() {
    if (auto* button = m_Button.get()) button->interactable = platform::Services::get().videoAds().isReady(placementId);
}

void TovexAdsManager::ShowAd() {
    engine::Ref<TovexAdsManager> self(this);
    platform::Services::get().videoAds().show(placementId, [self](platform::ShowResult result) {
        if (auto* s = self.get()) {
            s->HandleShowResult(static_cast<int>(result));
            return;
        }
        // The button's scene is gone: the result is logged and no reward has a place to go.
        logVideoResult(result);
    });
}

void TovexAdsManager::HandleShowResult(int result) {
    // Rejects numbers outside 0 to 2 before the cast to ShowResult.
    if (result < 0 || result > 2) return;
    auto r = static_cast<platform::ShowResult>(result);
    logVideoResult(r);
    // Any other outcome is logged but earns nothing.
    if (r != platform::ShowResult::finished) return;
    if (isInapp) {
        auto& prefs = platform::Services::get().prefs();
        GameData::AddCoins(kRewardCoins);
        prefs.save();
        // Read after the coins are credited, so the label shows the updated total.
        if (auto* label = txt_coins.get()) label->text = std::to_string(GameData::coins);
        return;
    }
    if (!menuWatchVideoAdd(world())) engine::log::error("TovexAdsManager: no UIHandler to continue the innings");
}

}  // namespace game
