#include "leaderboards/CWC_LeaderboardUIManager.hpp"

#include "engine/single_instance.hpp"

namespace game {

engine::Ref<CWC_LeaderboardUIManager> CWC_LeaderboardUIManager::Instance;

void CWC_LeaderboardUIManager::awake() {
    // A later copy removes itself and leaves the first screen as it is.
    if (engine::registerInstance(*this, Instance)) setUpScreen();
}

}  // namespace game
