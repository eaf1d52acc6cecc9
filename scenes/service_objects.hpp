#pragma once

// The persistent service objects: the promotion feed, the ad policy with the display
// network's wrapper, the rewarded-video controller, analytics, the rate-us counter and
// dialog, and the pop-up manager. The menu scene builds them every time it loads; the
// copies of a later load remove themselves, so one of each lives per process.

#include "engine/ref.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"

namespace platform {
class Config;
}

namespace game {
class TovexAdsManager;
}

namespace game {

// The services' settings classes for --config (DataGame, inGamePromotion,
// KestrinMobileAdsDemoScript, TovexVideoAdsManager, TovexAdsManager, NativeRateUsManager)
// and their sections of the port's `state`. Called once by install, before the config loads.
void registerServiceSettings(platform::Config& config);
// The `state` sections "DataGame" and "services".
void addServiceState(engine::World& world);

// Builds the service objects into the scene being built (the menu scene).
void buildServiceObjects(engine::World& w);

// Makes `button` a rewarded-video button: pressable while a video is ready; a finished
// video pays 20 coins (isInapp, shown on txt_coins) or continues the innings.
TovexAdsManager& attachRewardedVideo(engine::GameObject& button, bool isInapp,
                                     engine::Ref<engine::Text> txt_coins = {});

}  // namespace game
