#pragma once

// A team board screen: one row per team with its flag, the score the service credits to
// it and, after the player's own innings, a score marker ("+" and the player's score) on
// the row of the side the player batted for. Opened from the menu (close button) and
// after an innings (home and retry buttons).
//
// The league screen (LeaderBoardUIManager) and the world-cup screen
// (CWC_LeaderboardUIManager) behave alike; each is its own class with its own Instance
// and row count. The screen is shown by placing its panel at (0, 0) and hidden by
// placing it at (10000, 10000); it stays active while hidden.

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/single_instance.hpp"
#include "engine/ui/widgets.hpp"
#include "leaderboards/LeaderBoardData.hpp"

namespace game {

class TeamLeaderboardScreen : public engine::Component {
public:
    engine::Ref<engine::GameObject> btnClose;
    engine::Ref<engine::GameObject> btnHome;
    engine::Ref<engine::GameObject> btnRetry;
    std::vector<std::string> dummyTeamSequences;
    std::vector<engine::Ref<engine::Text>> TeamScroeLabel;
    std::vector<engine::Ref<engine::Image>> TeamFlagImages;
    // Each marker has a child text label with "+" and the score.
    std::vector<engine::Ref<engine::Image>> YourScoreImages;
    // The flag library: one image per team, each object named as the service spells it.
    std::vector<engine::Ref<engine::Image>> StaticTeamFlags;
    std::vector<LeaderBoardData> arrLeaderBoardData;
    engine::Ref<engine::GameObject> loadingText;
    // The object that is moved on and off screen.
    engine::Ref<engine::GameObject> panel;

    TeamLeaderboardScreen();

    void ShowLeaderBoardUI();
    void HideLeaderBoardUI();
    void HideAllYourScore();
    void dummyLeaderBoardData();
    void setLeaderBoardData(const std::string& myScore, const std::string& currentCountry, bool isFromGetLeaderBoard);
    engine::SpriteRef getFlagImageFromName(const std::string& countryName) const;
    void CloseButtonClick();
    void HomeButtonClick();
    void RestartButtonClick();

    bool isShown() const;
    // The rows a reply fills: the class's totalRecords.
    virtual int rowCount() const = 0;

protected:
    // Creation of the screen that became its class's Instance: placeholder rows, hidden,
    // no score markers.
    void setUpScreen();
};

// What each board's own class adds to the screen: its Instance, its row count, and the
// creation step in which the first copy becomes the Instance and a later copy removes
// itself, leaving the first screen as it is.
template <class Screen, int Rows>
class TeamBoardScreen : public TeamLeaderboardScreen {
public:
    static inline engine::Ref<Screen> Instance;
    static inline int totalRecords = Rows;

    void awake() override {
        if (engine::registerInstance(static_cast<Screen&>(*this), Instance)) setUpScreen();
    }
    int rowCount() const override { return totalRecords; }
};

}  // namespace game
