// The buttons of a running or finished match: restart, home, game-over close, the two
// continues, hit, pause, the more-coins panel and the sound toggle.

#include "engine/anim/animator.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "match/GameData.hpp"
#include "match/Hitter.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/MenuServiceCalls.hpp"
#include "menus/TopMatchSetUp.hpp"
#include "menus/UIHandler.hpp"
#include "menus/UserInput.hpp"
#include "platform/services.hpp"

namespace game {

namespace {

constexpr int kContinueCost = 100;

void setInteractable(const engine::Ref<engine::GameObject>& object, bool on) {
    engine::GameObject* o = object.get();
    if (auto* button = o ? o->getComponent<engine::Button>() : nullptr) button->interactable = on;
}

}  // namespace

void UIHandler::Restart() {
    Singleton& s = *Singleton::instance;
    engine::setActive(loadingText, true);
    if (s.isThisTopMatch) {
        // A top match starts again from its catalogue row. A match id with no row sends
        // the player to the schedule rather than reading past the catalogue.
        if (!TopMatchSetUp(s, s.currMatchId - 1)) {
            s.ResetInnings();
            UserInput::requestSchedule(world());
            world().setTimeScale(1);
            world().loadScene("MenuScene");
            return;
        }
        s.game_over = false;
        s.score_list.clear();
    } else {
        // Mode, team, isCWC and the wicket limit stay.
        s.ResetInnings();
        s.coins_counter = 0;
    }
    world().setTimeScale(1);
    world().loadScene("GameScene");
}

void UIHandler::GoToMainMenu() {
    engine::setActive(loadingText, true);
    GameData::SaveCoins();
    Singleton::instance->ResetInnings();
    world().setTimeScale(1);
    world().loadScene("MenuScene");
    // Asked before the scene switch takes effect, so it still counts in this scene.
    if (menu::isOnline()) menu::showInterstitial();
}

void UIHandler::GameOverCloseButton() {
    engine::setActive(panel_gameOver, false);
    GameData::SaveCoins();
    world().setTimeScale(1);
    Singleton& s = *Singleton::instance;
    s.ResetInnings();
    if (s.isCWC) {
        if (auto* screen = CWC_LeaderboardUIManager::Instance.get()) screen->ShowLeaderBoardUI();
    } else if (auto* screen = LeaderBoardUIManager::Instance.get()) {
        screen->ShowLeaderBoardUI();
    }
    menu::showInterstitialOfGameOver();
}

void UIHandler::PayCoins() {
    // The panel covers this button while the balance is short, but the operation can be
    // reached without the panel too (by name, a key): it never takes the balance below 0.
    if (GameData::coins < kContinueCost) {
        engine::log::warning("continue for coins refused: " + std::to_string(GameData::coins) + " coins, " +
                             std::to_string(kContinueCost) + " needed");
        return;
    }
    GameData::AddCoins(-kContinueCost);
    Continue();
}

void UIHandler::WatchVideoAdd() { Continue(); }

void UIHandler::Continue() {
    Singleton& s = *Singleton::instance;
    s.ClearDelivery();
    s.startBall = true;
    s.coins_counter = 0;
    s.game_over = false;
    s.wicket_limit += 1;
    engine::setActive(btn_hit, true);
    if (engine::GameObject* player = GameData::Player.get()) {
        if (auto* animator = player->getComponent<engine::Animator>()) animator->play("FrontfootIdle", 0.5f);
        // Reactivation returns the batsman's controller to its default state.
        player->setActive(false);
        player->setActive(true);
    }
    engine::setActive(panel_gameOver, false);
}

void UIHandler::Hit() {
    engine::GameObject* player = GameData::Player.get();
    if (auto* hitter = player ? player->getComponent<Hitter>() : nullptr) hitter->Hit();
}

void UIHandler::Pause() {
    engine::setActive(panel_pause, true);
    world().setTimeScale(0);
    DisableBtnMoreCoins();
}

void UIHandler::Resume() {
    engine::setActive(panel_pause, false);
    world().setTimeScale(1);
    EnableBtnMoreCoins();
}

void UIHandler::DisableBtnMoreCoins() { setInteractable(btn_more_coins, false); }
void UIHandler::EnableBtnMoreCoins() { setInteractable(btn_more_coins, true); }

void UIHandler::OpenMoreCoins() { world().setTimeScale(0); }
void UIHandler::CloseMoreCoins() { world().setTimeScale(1); }

void UIHandler::InAppScreenLorietLog() { menu::setActiveScreen("InApp Screen"); }

void UIHandler::Soundhandler() {
    engine::AudioSource* music = aud.get();
    bool soundIsOn = music && music->isPlaying();
    auto& prefs = platform::Services::get().prefs();
    if (soundIsOn) {
        SetSoundIcons(soundOff);
        world().setAudioPaused(true);
        prefs.setInt("soundOn", 1);  // 1 means muted
    } else {
        SetSoundIcons(soundOn);
        world().setAudioPaused(false);
        prefs.setInt("soundOn", 0);
    }
}

}  // namespace game
