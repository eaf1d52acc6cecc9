#pragma once

// The controller of the menu screens and of the game scene's buttons. Several instances
// live at once: the one on the menu object named "UIHandler" is the primary controller
// and alone runs the menu-wide start-up; each league and world-cup team button carries
// its own (team choice reads the object it sits on); the game scene carries one for its
// buttons. Every handler is a parameterless operation, reachable by name as well.

#include <string>

#include "engine/anim/animator.hpp"
#include "engine/audio/audio.hpp"
#include "engine/object.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/widgets.hpp"

namespace platform {
class Config;
class Fields;
}  // namespace platform

namespace game {

class DataGame;

class UIHandler : public engine::Component {
public:
    // ---- scene settings ----
    engine::Ref<engine::GameObject> btn_hit;
    engine::Ref<engine::GameObject> screen_modeSelection;
    engine::Ref<engine::GameObject> screen_IPL_TeamSelection;  // children 0..7: "Team1".."Team8"
    engine::Ref<engine::GameObject> screen_WC_TeamSelection;   // "Panel"/"panel": the 18 grid buttons
    engine::Ref<engine::GameObject> panel_gameOver;
    engine::Ref<engine::GameObject> panel_pause;
    engine::Ref<engine::GameObject> soundBtn, soundBtn2;  // the icon is the image on child 0
    engine::Ref<engine::GameObject> btn_more_coins;
    engine::Ref<engine::GameObject> obj_mode1, obj_mode2, obj_mode3, obj_mode4;
    engine::Ref<engine::GameObject> loadingText;
    engine::Ref<engine::Text> txt_coins;
    engine::Ref<engine::Animator> anim;    // settings panel slide, parameter "In"
    engine::Ref<engine::AudioSource> aud;  // menu music: playing means sound is on
    engine::SpriteRef soundOn, soundOff;
    DataGame* dataGame = nullptr;
    std::string moreGamesAdndroid;
    std::string androidPackageName;
    std::string shareLinkAndroid;  // store address up to the package id; the full link after creation
    engine::Ref<engine::GameObject> UIExitWithImagePanel, UIExitWithOutImagePanel;
    engine::Ref<engine::GameObject> InGamePromotionImage;
    engine::Ref<engine::GameObject> btn_ipl, btn_cwc, btn_personal;  // each with a ClipAnimation
    bool isLeadboardAnimationPlayed = false;

    UIHandler();
    void awake() override;
    void onEnable() override;
    void start() override;

    // The scene object named "UIHandler" carries the primary controller.
    bool isPrimary() const;
    // The link settings table (--config "UIHandler").
    void fields(platform::Fields& f);
    static void registerSettings(platform::Config& config);

    // ---- screen flow and modes ----
    void OpenModeSelection();
    void DeactivateModeSelection();
    void DeactivateTeamSelection();
    void OpenMode1();
    void OpenMode2();
    void OpenMode3();
    void SelectTeam();
    void SelectWCupTeam();
    void DeactivateAllIPL();
    void DeactivateAllWC();
    void OpenWicket1();
    void OpenWicket3();
    void OpenWicket5();
    void MoveButtonWithAnimation();
    void MoveBackButtonWithAnimation();
    void LeaderboardHandler();
    void CWC_LeaderboardHandler();
    void Personal_LeaderboardHandler();
    void OpenSettings();
    void CloseSettings();
    void SettingsScreenLorietLog();
    void InGameClickHandler();

    // ---- in-game buttons, coins and sound (UIHandler_game.cpp) ----
    void Restart();
    void GoToMainMenu();
    void GameOverCloseButton();
    void PayCoins();
    void WatchVideoAdd();
    void Hit();
    void Pause();
    void Resume();
    void DisableBtnMoreCoins();
    void EnableBtnMoreCoins();
    void OpenMoreCoins();
    void CloseMoreCoins();
    void InAppScreenLorietLog();
    void Soundhandler();

    // ---- side screens: exit dialogs, share, links, name panel (UIHandler_side_screens.cpp) ----
    void ExitClickButton();
    void ExitOkButton();
    void ExitCloseButton();
    void ExitWithOutImageOkButton();
    void ExitWithOutImageCloseButton();
    void ShareGameHandler();
    void ShareScreenshotWithText(const std::string& text);
    void AddRatingsHadler();
    void NativeRateUsHandler();
    void MoreGamesHandler();
    void HideEditNameAndButton();
    void ShowEditNameAndButton();

private:
    void chooseTeamOfThisButton(bool worldCup);
    void DefineSideScreenOperations();
    void ApplySoundSetting();
    void SetSoundIcons(const engine::SpriteRef& icon);
    void StartWicketChallenge(int wickets);
    void MarkSelected(const char* gridPath, int markers);
    void Continue();
    void OpenLeaderboard(int board);
};

}  // namespace game
