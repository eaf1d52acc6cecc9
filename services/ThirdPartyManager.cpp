/*
 * Counts calls in the shared DataGame record and passes every rateUsCount-th one on to the
 * registered NativeRateUsManager.
 */
#include "services/ThirdPartyManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "services/NativeRateUsManager.hpp"

namespace game {

engine::Ref<ThirdPartyManager> ThirdPartyManager::Instance;

ThirdPartyManager::ThirdPartyManager() {
    defineOperation("ShowNativeRateUsPopUp", [this] { ShowNativeRateUsPopUp(); });
}

void ThirdPartyManager::awake() { engine::registerInstance(*this, Instance); }

void ThirdPartyManager::ShowNativeRateUsPopUp() {
    if (!dataGame) {
        engine::log::error("ThirdPartyManager: no dataGame set");
        return;
    }
    DataGame& d = *dataGame;
    if (d.rateUsCount == 0) return;
    d.rateUsCurentCount += 1;
    // With rateUsCount 3 and a counter at 0, two calls return here; the third goes on and starts
    // the count again.
    if (d.rateUsCurentCount != d.rateUsCount) return;
    engine::log::info("Show rate us");
    // Reset before the manager is looked up, so a missing manager still uses up this turn.
    d.rateUsCurentCount = 0;
    if (auto* rate = NativeRateUsManager::Instance.get())
        rate->ShowPopUp();
    else
        engine::log::warning("ThirdPartyManager: no NativeRateUsManager to show the rate-us dialog");
}

}  // namespace game
