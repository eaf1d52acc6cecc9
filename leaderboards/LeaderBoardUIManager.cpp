#include "leaderboards/LeaderBoardUIManager.hpp"

#include "engine/single_instance.hpp"

namespace game {

engine::Ref<LeaderBoardUIManager> LeaderBoardUIManager::Instance;

void LeaderBoardUIManager::awake() {
    // A later copy removes itself and leaves the first screen as it is.
    if (engine::registerInstance(*this, Instance)) setUpScreen();
}

}  // namespace game
