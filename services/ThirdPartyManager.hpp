#pragma once

// Counts the rate-us moments (opening game mode 1 or 2, closing a leaderboard screen)
// against the record's rateUsCount and asks NativeRateUsManager for the dialog on every
// N-th one. The test is equality, so a counter already past a lowered frequency never
// matches again in this process; 0 turns the prompt off.

#include "engine/object.hpp"
#include "services/DataGame.hpp"

namespace game {

class ThirdPartyManager : public engine::Component {
public:
    static engine::Ref<ThirdPartyManager> Instance;

    DataGame* dataGame = nullptr;  // set on the scene object

    ThirdPartyManager();
    void awake() override;
    // One qualifying moment.
    void ShowNativeRateUsPopUp();
};

}  // namespace game
