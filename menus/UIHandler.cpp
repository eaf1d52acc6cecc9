/*
 * Binds named button operations to the menu's handlers and turns presses into screen changes,
 * match settings and leaderboard requests. When an instance is created, it copies the stored sound
 * flag, coin balance and unlocked count into state shared by the whole process; the later start-up
 * steps and handlers work from those copies. Mode and team handlers write the player's choice into
 * the shared Singleton, and the practice and wicket handlers then load GameScene. Since several
 * objects carry this class, references may be unset on a given instance, and isPrimary guards the
 * start-up work that belongs to the menu as a whole.
 */
#include "menus/UIHandler.hpp"

#include <array>
#include <utility>

#include "engine/anim/animator.hpp"
#include "engine/log.hpp"
#include "engine/world.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/MenuServiceCalls.hpp"
#include "menus/TopMatches.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"
#include "services/DataGame.hpp"

namespace game {

UIHandler::UIHandler() {
    // Each row ties an operation name to a member function, so a new parameterless handler becomes
    // reachable by name once it has a row here or in the side-screen table.
    const std::pair<const char*, void (UIHandler::*)()> operations[] = {
        {"OpenModeSelection", &UIHandler::OpenModeSelection},
        {"DeactivateModeSelection", &UIHandler::DeactivateModeSelection},
        {"DeactivateTeamSelection", &UIHandler::DeactivateTeamSelection},
        {"OpenMode1", &UIHandler::OpenMode1},
        {"OpenMode2", &UIHandler::OpenMode2},
        {"OpenMode3", &UIHandler::OpenMode3},
        {"SelectTeam", &UIHandler::SelectTeam},
        {"SelectWCupTeam", &UIHandler::SelectWCupTeam},
        {"DeactivateAllIPL", &UIHandler::DeactivateAllIPL},
        {"DeactivateAllWC", &UIHandler::DeactivateAllWC},
        {"OpenWicket1", &UIHandler::OpenWicket1},
        {"OpenWicket3", &UIHandler::OpenWicket3},
        {"OpenWicket5", &UIHandler::OpenWicket5},
        {"MoveButtonWithAnimation", &UIHandler::MoveButtonWithAnimation},
        {"MoveBackButtonWithAnimation", &UIHandler::MoveBackButtonWithAnimation},
        {"LeaderboardHandler", &UIHandler::LeaderboardHandler},
        {"CWC_LeaderboardHandler", &UIHandler::CWC_LeaderboardHandler},
        {"Personal_LeaderboardHandler", &UIHandler::Personal_LeaderboardHandler},
        {"OpenSettings", &UIHandler::OpenSettings},
        {"CloseSettings", &UIHandler::CloseSettings},
        {"SettingsScreenLorietLog", &UIHandler::SettingsScreenLorietLog},
        {"InGameClickHandler", &UIHandler::InGameClickHandler},
        {"Restart", &UIHandler::Restart},
        {"GoToMainMenu", &UIHandler::GoToMainMenu},
        {"GameOverCloseButton", &UIHandler::GameOverCloseButton},
        {"PayCoins", &UIHandler::PayCoins},
        {"WatchVideoAdd", &UIHandler::WatchVideoAdd},
        {"Hit", &UIHandler::Hit},
        {"Pause", &UIHandler::Pause},
        {"Resume", &UIHandler::Resume},
        {"DisableBtnMoreCoins", &UIHandler::DisableBtnMoreCoins},
        {"EnableBtnMoreCoins", &UIHandler::EnableBtnMoreCoins},
        {"OpenMoreCoins", &UIHandler::OpenMoreCoins},
        {"CloseMoreCoins", &UIHandler::CloseMoreCoins},
        {"InAppScreenLorietLog", &UIHandler::InAppScreenLorietLog},
        {"Soundhandler", &UIHandler::Soundhandler},
        // Side-screen operations are defined next to their handlers.
    };
    // The lambda outlives this loop and the local table, so it keeps its own copy of the member
    // pointer. It also holds this, so the operation acts on the instance that registered it.
    for (auto [name, fn] : operations) defineOperation(name, [this, fn = fn] { (this->*fn)(); });
    DefineSideScreenOperations();
}

// The object's name decides the role. Renaming the scene object would silently switch off the link
// building, the coin label, the mode screen on return and the promotion.
bool UIHandler::isPrimary() const { return gameObject().name() == "UIHandler"; }

void UIHandler::fields(platform::Fields& f) {
    f.field("moreGamesAdndroid", moreGamesAdndroid);
    f.field("androidPackageName", androidPackageName);
    f.field("shareLinkAndroid", shareLinkAndroid);
}

void UIHandler::registerSettings(platform::Config& config) { config.registerFields<UIHandler>("UIHandler"); }

// ---------------------------------------------------------------- creation and start

void UIHandler::awake() {
    // Done by each instance, not only the primary one, so the audio state is also right in a scene
    // without the menu object.
    ApplySoundSetting();
    auto& prefs = platform::Services::get().prefs();
    // Each new instance overwrites the balance in memory with the stored one, so coins not yet
    // saved when a scene with a controller loads are lost.
    GameData::coins = prefs.getInt("coins", 0);
    // With nothing stored the count is 1, which leaves the first catalogue row playable.
    TopMatches::unlockedMatches = prefs.getInt("unlockedMatches", 1);
    if (isPrimary()) {
        // Appends in place, so this may run only once per instance: a second run would add the
        // package name twice. Instances that are not primary keep the bare address prefix.
        shareLinkAndroid += androidPackageName;
        engine::setActive(UIExitWithImagePanel, false);
        engine::setActive(UIExitWithOutImagePanel, false);
    }
}

void UIHandler::onEnable() {
    // The label takes a copy of the balance at this moment; a later change to GameData::coins does
    // not reach it by itself.
    if (isPrimary()) menu::setText(txt_coins.get(), std::to_string(GameData::coins));
}

void UIHandler::start() {
    // A controller may be built without the game state: the service tests build a scene
    // of the menu's controller and the ad managers alone.
    Singleton* state = Singleton::instance.get();
    if (!state) {
        engine::log::error("UIHandler: no game state");
        return;
    }
    // The first menu of a run stays on the intro screen; every later one opens the modes.
    if (state->firstTimeDone && isPrimary()) {
        // The buttons are shrunk to zero before the screen is shown, so they do not appear at full
        // size first.
        DeactivateModeSelection();
        engine::setActive(screen_modeSelection, true);
    }
    state->firstTimeDone = true;
    // The flag is read before the next line clears it. Swapping the two would bring up the
    // promotion on every primary start.
    if (isPrimary() && !Singleton::isFirstTime) menu::displayInGamePromotion();
    Singleton::isFirstTime = false;
}

// ---------------------------------------------------------------- sound setting

void UIHandler::ApplySoundSetting() {
    // A missing entry reads as 0, so a first run starts with sound.
    bool muted = platform::Services::get().prefs().getInt("soundOn", 0) != 0;  // 1 means muted
    world().setAudioPaused(muted);
    // Team-button instances have no sound buttons; any instance that has them shows the
    // stored state, so the game scene's buttons match the menu's.
    SetSoundIcons(muted ? soundOff : soundOn);
}

// Puts the same icon on both sound buttons. A button that is unset, has no child or has no Image
// on its first child is passed over, which lets awake call this on any instance.
void UIHandler::SetSoundIcons(const engine::SpriteRef& icon) {
    for (const auto* button : {&soundBtn, &soundBtn2}) {
        engine::GameObject* o = button->get();
        engine::GameObject* iconObject = o ? o->child(0) : nullptr;
        if (!iconObject) continue;
        if (auto* image = iconObject->getComponent<engine::Image>()) image->sprite = icon;
    }
}

// ---------------------------------------------------------------- pop-in animations

namespace {
// Restarts the growth from zero even if the button is already at full size. It ends at scale 1,
// whatever scale the button had in the scene, and a null button is ignored.
void popIn(engine::World& world, engine::GameObject* button) {
    if (!button) return;
    button->localScale = {0, 0};
    world.tweens().scale(*button, {1, 1}, 0.5);
}
}  // namespace

void UIHandler::OpenModeSelection() {
    engine::setActive(screen_modeSelection, true);
    DeactivateModeSelection();
}

// Hides nothing, despite the name: it replays the pop-in of the mode buttons and leaves their
// active state alone.
void UIHandler::DeactivateModeSelection() {
    for (auto* mode : {&obj_mode1, &obj_mode2, &obj_mode3, &obj_mode4}) popIn(world(), mode->get());
}

void UIHandler::DeactivateTeamSelection() {
    engine::GameObject* screen = screen_IPL_TeamSelection.get();
    if (!screen) return;
    // Buttons are taken by position, so the team buttons must remain the first eight children of
    // the screen. Another child placed before them would be animated in place of the last team.
    for (std::size_t i = 0; i < 8; ++i) popIn(world(), screen->child(i));
}

// ---------------------------------------------------------------- mode entries

void UIHandler::OpenMode1() {
    Singleton& s = *Singleton::instance;
    // A starting choice, so that a match has a team even if none is picked. SelectTeam replaces it
    // with the id on the pressed button. No scene is loaded here; that is left to the wicket
    // buttons.
    s.selected_team = 1;
    s.isCWC = false;
    menu::showOutGameBanner();
    menu::offerRateUs();
}

void UIHandler::OpenMode2() {
    Singleton& s = *Singleton::instance;
    // The starting team for the world-cup side, replaced in the same way by SelectWCupTeam.
    s.selected_team = 12;
    s.isCWC = true;
    menu::showOutGameBanner();
    menu::offerRateUs();
}

void UIHandler::OpenMode3() {
    Singleton& s = *Singleton::instance;
    s.selected_team = 0;
    s.isCWC = false;
    // Must be cleared, because Restart branches on it: left over from an earlier top match, it
    // would make a restarted practice set up a catalogue row.
    s.isThisTopMatch = false;
    s.isThisPractise = true;
    s.wicket_limit = 0;
    s.noOfBalls = 0;
    s.noOfOvers = 0;
    s.wickets = 0;
    s.score = 0;
    s.currWicket_score = 0;
    s.target_score = 0;
    s.balls_left = 0;
    world().loadScene("GameScene");
}

void UIHandler::OpenWicket1() { StartWicketChallenge(1); }
void UIHandler::OpenWicket3() { StartWicketChallenge(3); }
void UIHandler::OpenWicket5() { StartWicketChallenge(5); }

// Relies on the mode and team handlers having run first, since it leaves selected_team and isCWC
// as they are. OpenWicket3, for example, starts with a limit of 3, and one continue raises it to
// 4.
void UIHandler::StartWicketChallenge(int wickets) {
    Singleton& s = *Singleton::instance;
    // Can be set ahead of ResetInnings because that call leaves the limit alone; Restart depends
    // on the same behaviour.
    s.wicket_limit = wickets;
    s.isThisTopMatch = false;
    s.isThisPractise = false;
    // A challenge is a fresh innings: a top match left at its next-match detail would
    // otherwise hand its runs, wickets and overs to the challenge and its leaderboards.
    s.ResetInnings();
    engine::setActive(loadingText, true);
    world().loadScene("GameScene");
}

// ---------------------------------------------------------------- team choice

void UIHandler::SelectTeam() { chooseTeamOfThisButton(false); }

void UIHandler::SelectWCupTeam() { chooseTeamOfThisButton(true); }

// The team button this controller sits on holds its id in its child "id": choose that
// team, mark this button alone on its screen, and note which board the side plays for.
void UIHandler::chooseTeamOfThisButton(bool worldCup) {
    engine::GameObject& button = gameObject();
    auto* idLabel = menu::childLabel(&button, "id");
    auto id = idLabel ? menu::parseDecimal(idLabel->text) : std::nullopt;
    Singleton& s = *Singleton::instance;
    // Leaves before anything is written, so an unreadable label keeps the former team and its
    // marker.
    if (!id) {
        engine::log::error("team button " + button.name() + " holds no team id");
        return;
    }
    s.selected_team = *id;
    // Old markers are cleared before the new one is set; the other order would wipe the new mark
    // as well. The clearing goes through this button's own screen reference, so each team button's
    // controller needs that reference set.
    if (worldCup)
        DeactivateAllWC();
    else
        DeactivateAllIPL();
    if (auto* marker = button.find("selected")) marker->setActive(true);
    s.isCWC = worldCup;
}

void UIHandler::DeactivateAllIPL() {
    engine::GameObject* screen = screen_IPL_TeamSelection.get();
    if (!screen) return;
    // Names count from 1 while child positions count from 0: i = 3 looks up "Team3/selected". A
    // team without a marker is skipped.
    for (int i = 1; i <= 8; ++i)
        if (auto* marker = screen->find("Team" + std::to_string(i) + "/selected")) marker->setActive(false);
}

void UIHandler::DeactivateAllWC() {
    engine::GameObject* screen = screen_WC_TeamSelection.get();
    engine::GameObject* grid = screen ? screen->find("Panel/panel") : nullptr;
    if (!grid) return;
    // Grid buttons are found by position and only their markers by name, so the buttons may have
    // any name but must be the first 18 children.
    for (std::size_t i = 0; i < 18; ++i)
        if (auto* button = grid->child(i))
            if (auto* marker = button->find("selected")) marker->setActive(false);
}

// ---------------------------------------------------------------- leaderboard buttons

namespace {
// Does nothing when the button is unset or has no ClipAnimation, so callers need no checks of
// their own.
void playClip(const engine::Ref<engine::GameObject>& button, const char* clip) {
    engine::GameObject* o = button.get();
    auto* animation = o ? o->getComponent<engine::ClipAnimation>() : nullptr;
    if (animation) animation->play(clip);
}
}  // namespace

void UIHandler::MoveButtonWithAnimation() {
    // Makes the operation a toggle: the first press moves the buttons out, the next one brings
    // them back.
    if (isLeadboardAnimationPlayed) {
        MoveBackButtonWithAnimation();
        return;
    }
    isLeadboardAnimationPlayed = true;
    playClip(btn_ipl, "Btn_Ipl_Move");
    playClip(btn_cwc, "Btn_cwc_Move");
    playClip(btn_personal, "Btn_personal_Move");
}

void UIHandler::MoveBackButtonWithAnimation() {
    // Cleared here, not in the toggle, because OpenLeaderboard also comes through this method; the
    // next press then moves the buttons out again.
    isLeadboardAnimationPlayed = false;
    playClip(btn_ipl, "Btn_ipl_back");
    playClip(btn_cwc, "btn_cwc_back");
    playClip(btn_personal, "btn_personal_back");
}

void UIHandler::LeaderboardHandler() { OpenLeaderboard(0); }
void UIHandler::CWC_LeaderboardHandler() { OpenLeaderboard(1); }
void UIHandler::Personal_LeaderboardHandler() { OpenLeaderboard(2); }

void UIHandler::OpenLeaderboard(int board) {
    // Comes before the connection check, so the buttons return even when the alert is all that
    // follows.
    MoveBackButtonWithAnimation();
    if (!menu::isOnline()) {
        menu::showAlert("No Internet Connection", "Please check your internet connection for Leaderboard.", "OK");
        return;
    }
    // The screen and the manager are looked up separately and either may be null. A screen still
    // opens without a manager, and the request still goes out without a screen.
    auto* manager = LeaderBoardManager::Instance.get();
    switch (board) {
        case 0:
            if (auto* screen = LeaderBoardUIManager::Instance.get()) {
                // In each case the dummy rows go in before the screen is shown and before the
                // request is made, so that they cannot overwrite requested results.
                screen->dummyLeaderBoardData();
                screen->ShowLeaderBoardUI();
            }
            if (manager) manager->m_GetLeaderBoard();
            menu::setActiveScreen("Leaderboard Screen");
            break;
        case 1:
            if (auto* screen = CWC_LeaderboardUIManager::Instance.get()) {
                screen->dummyLeaderBoardData();
                screen->ShowLeaderBoardUI();
            }
            if (manager) manager->m_GetLeaderBoard_CWC();
            menu::setActiveScreen("CWC Leaderboard Screen");
            break;
        // Takes board 2 and also any other number, so a new board needs its own case above this
        // one.
        default:
            if (auto* screen = Personal_LeaderboardUIManager::Instance.get()) {
                screen->dummyLeaderBoardData();
                screen->ShowLeaderBoardUI();
            }
            if (manager) manager->m_GetLeaderBoard_Personal();
            menu::setActiveScreen("Personal Leaderboard Screen");
            break;
    }
}

// ---------------------------------------------------------------- settings and promotion

void UIHandler::OpenSettings() {
    // The panel is moved by its Animator, not by activation. CloseSettings clears the same
    // parameter, so repeated calls of either have no further effect on its value.
    if (auto* a = anim.get()) a->setBool("In", true);
}

void UIHandler::CloseSettings() {
    if (auto* a = anim.get()) a->setBool("In", false);
}

void UIHandler::SettingsScreenLorietLog() { menu::setActiveScreen("Settings Screen"); }

void UIHandler::InGameClickHandler() {
    // An instance without a record of its own falls back to the one shared by the world, so this
    // handler works on controllers whose dataGame was never set.
    const DataGame& record = dataGame ? *dataGame : DataGame::shared(world());
    menu::openUrl(menu::runningOnIOS() ? record.inGameLinkToBeopenedInIOS : record.inGameLinkToBeopenedInAndroid);
}

}  // namespace game
