#include "leaderboards/LeaderBoardUIManager.hpp"

namespace game {

engine::Ref<LeaderBoardUIManager> LeaderBoardUIManager::Instance;

void LeaderBoardUIManager::awake() {
    if (Instance && Instance.get() != this) {
        removeCopy();
        return;
    }
    Instance = this;
    setUpScreen();
}

}  // namespace game
