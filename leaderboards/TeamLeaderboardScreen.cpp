/*
 * Shows team rows with flags and scores, and handles the buttons that leave the screen. The rows
 * live in arrLeaderBoardData; setLeaderBoardData copies them into the label, flag and marker
 * widgets, so a change to the rows is not visible until it runs again. Set-up passes placeholder
 * rows through that same path. Showing and hiding just move the panel, which leaves the widget
 * contents in place between openings.
 */
#include "leaderboards/TeamLeaderboardScreen.hpp"

#include "engine/world.hpp"
#include "leaderboards/OutsideCalls.hpp"
#include "platform/device.hpp"

namespace game {

namespace {
const engine::Vec2 kOnScreen{0.0f, 0.0f};
const engine::Vec2 kOffScreen{10000.0f, 10000.0f};

engine::Text* markerLabel(engine::Image& marker) {
    return marker.gameObject().getComponentInChildren<engine::Text>(true);
}

void clearMarker(engine::Image& marker) {
    if (auto* label = markerLabel(marker)) label->text.clear();
    marker.gameObject().setActive(false);
}
}  // namespace

TeamLeaderboardScreen::TeamLeaderboardScreen() {
    defineOperation("ShowLeaderBoardUI", [this] { ShowLeaderBoardUI(); });
    defineOperation("HideLeaderBoardUI", [this] { HideLeaderBoardUI(); });
    defineOperation("CloseButtonClick", [this] { CloseButtonClick(); });
    defineOperation("HomeButtonClick", [this] { HomeButtonClick(); });
    defineOperation("RestartButtonClick", [this] { RestartButtonClick(); });
}

void TeamLeaderboardScreen::setUpScreen() {
    arrLeaderBoardData.assign(static_cast<std::size_t>(rowCount()), LeaderBoardData{});
    dummyLeaderBoardData();
    HideLeaderBoardUI();
    HideAllYourScore();
}

// Visibility is read back from the panel position, so there is no separate flag to keep in step.
// The exact comparison holds because showing writes the same constant; a panel placed anywhere
// else counts as hidden.
bool TeamLeaderboardScreen::isShown() const {
    auto* p = panel.get();
    return p && p->localPosition == kOnScreen;
}

void TeamLeaderboardScreen::ShowLeaderBoardUI() {
    if (auto* p = panel.get()) p->localPosition = kOnScreen;
    bool inMenu = world().activeScene() == "MenuScene";
    if (inMenu) HideAllYourScore();
    engine::setActive(btnClose, inMenu);
    engine::setActive(btnHome, !inMenu);
    engine::setActive(btnRetry, !inMenu);
}

void TeamLeaderboardScreen::HideLeaderBoardUI() {
    // The home and restart buttons turn the loading text on, so it is turned off here to keep it
    // from staying over the next screen.
    engine::setActive(loadingText, false);
    if (auto* p = panel.get()) p->localPosition = kOffScreen;
}

void TeamLeaderboardScreen::HideAllYourScore() {
    for (auto& marker : YourScoreImages)
        if (auto* m = marker.get()) m->gameObject().setActive(false);
}

// Makes one row per score label, not per name. With 8 labels and 6 names, the last two rows still
// get "-" but carry an empty flag name.
void TeamLeaderboardScreen::dummyLeaderBoardData() {
    arrLeaderBoardData.clear();
    for (std::size_t i = 0; i < TeamScroeLabel.size(); ++i) {
        LeaderBoardData row;
        row.teamScore = "-";
        row.teamFlagName = i < dummyTeamSequences.size() ? dummyTeamSequences[i] : std::string();
        arrLeaderBoardData.push_back(row);
    }
    setLeaderBoardData("", "", true);
}

void TeamLeaderboardScreen::setLeaderBoardData(const std::string& myScore, const std::string& currentCountry,
                                               bool isFromGetLeaderBoard) {
    // The widget lists may be shorter than the rows or hold empty references, so each is checked
    // on its own and a missing widget does not stop the rest of the row.
    for (std::size_t i = 0; i < arrLeaderBoardData.size(); ++i) {
        const auto& row = arrLeaderBoardData[i];
        if (i < TeamScroeLabel.size())
            if (auto* label = TeamScroeLabel[i].get()) label->text = row.teamScore;
        if (i < TeamFlagImages.size())
            if (auto* flag = TeamFlagImages[i].get()) flag->sprite = getFlagImageFromName(row.teamFlagName);
        auto* marker = i < YourScoreImages.size() ? YourScoreImages[i].get() : nullptr;
        if (!marker) continue;
        // After the player's own submission every row of the player's side is marked.
        if (!isFromGetLeaderBoard && platform::Device::equalsIgnoreCase(row.teamFlagName, currentCountry)) {
            // A score of "42" is shown as "+42".
            if (auto* label = markerLabel(*marker)) label->text = "+" + myScore;
            marker->gameObject().setActive(true);
        } else {
            clearMarker(*marker);
        }
    }
}

// The object name must match exactly, letter case included, and the first match wins. With no
// match the result is null, and setLeaderBoardData then assigns that to the row's flag.
engine::SpriteRef TeamLeaderboardScreen::getFlagImageFromName(const std::string& countryName) const {
    for (auto& flag : StaticTeamFlags) {
        auto* image = flag.get();
        if (image && image->gameObject().name() == countryName) return image->sprite;
    }
    return nullptr;
}

void TeamLeaderboardScreen::CloseButtonClick() {
    HideLeaderBoardUI();
    showRateUsPrompt();
}

void TeamLeaderboardScreen::HomeButtonClick() {
    engine::setActive(loadingText, true);
    // The same steps as the game-over home button: innings reset, normal speed, the menu.
    leaveMatchForMenu(world());
}

void TeamLeaderboardScreen::RestartButtonClick() {
    engine::setActive(loadingText, true);
    // The same steps as the game's restart: a top match from its starting situation, a
    // challenge as a new innings for the same side and wicket limit.
    restartMatch(world());
}

}  // namespace game
