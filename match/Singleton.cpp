/*
 * Holds the shared match state, keeps a single instance of it across scene loads, and offers
 * separate resets for the delivery and the innings. The surviving instance listens for scene
 * loads, and on each one it closes the board screens, shows or hides the user name panel and
 * reports the active screen.
 */
#include "match/Singleton.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "services/LorietManager.hpp"

namespace game {

engine::Ref<Singleton> Singleton::instance;
bool Singleton::isFirstTime = true;

void Singleton::awake() {
    // The menu scene holds a game state, so every return to the menu builds a copy; the
    // first one stays with all its values and the copy removes itself.
    if (!engine::registerInstance(*this, instance)) return;
    // Registered after the duplicate check, so a rejected copy never listens. The callback
    // captures this, which is why onDestroy has to remove it.
    sceneListener_ = world().addSceneLoadedListener([this](const std::string& name) { OnSceneLoaded(name); });
    userNamePanel = world().findWithTag("UserNamePanel");
    if (auto* analytics = LorietManager::Instance.get()) analytics->SetActiveScreenProperty("Home");
}

void Singleton::onDestroy() {
    // A rejected copy still has 0 here and so leaves the survivor's listener alone.
    if (sceneListener_) world().removeSceneLoadedListener(sceneListener_);
    sceneListener_ = 0;
}

void Singleton::ClearDelivery() {
    startBall = false;
    shotMoving = scoopShot = plateShot = false;
    type1 = type2 = type3 = type4 = false;
    shot_score = 0;
    shot_point = 0;
    count_score = false;
    hit = false;
    plate_shot = scoop_shot = helicopter_shot = false;
}

// The target, wicket limit, chosen team and coin counter are left as they are, as are the delivery
// flags, which ClearDelivery handles.
void Singleton::ResetInnings() {
    score = 0;
    noOfBalls = 0;
    wickets = 0;
    noOfOvers = 0;
    currWicket_score = 0;
    game_over = false;
    score_list.clear();
}

void Singleton::OnSceneLoaded(const std::string& sceneName) {
    // A scene load closes whichever board screen was open.
    if (auto* screen = LeaderBoardUIManager::Instance.get()) screen->HideLeaderBoardUI();
    if (auto* screen = CWC_LeaderboardUIManager::Instance.get()) screen->HideLeaderBoardUI();
    if (auto* screen = Personal_LeaderboardUIManager::Instance.get()) screen->HideLeaderBoardUI();
    bool inGame = sceneName == "GameScene";
    engine::setActive(userNamePanel, !inGame);
    engine::log::info(std::string("active screen: ") + (inGame ? "GamePlay" : "Home"));
    if (auto* analytics = LorietManager::Instance.get())
        analytics->SetActiveScreenProperty(inGame ? "GamePlay" : "Home");
}

}  // namespace game
