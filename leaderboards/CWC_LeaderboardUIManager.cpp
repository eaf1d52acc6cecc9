#include "leaderboards/CWC_LeaderboardUIManager.hpp"

namespace game {

engine::Ref<CWC_LeaderboardUIManager> CWC_LeaderboardUIManager::Instance;

void CWC_LeaderboardUIManager::awake() {
    if (Instance && Instance.get() != this) {
        removeCopy();
        return;
    }
    Instance = this;
    setUpScreen();
}

}  // namespace game
