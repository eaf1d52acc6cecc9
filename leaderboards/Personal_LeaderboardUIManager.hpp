#pragma once

// The personal board screen: the best players of the one-, three- and five-wicket
// challenges, for the current day or for all time, and the player's own entry in the
// last row. All six boards arrive in one reply; the Daily / All-time tabs and the three
// level buttons only redraw from what is stored, they never send a request.
//
// One persistent instance: the first copy becomes Instance and survives scene loads, a
// later copy removes itself. The screen is shown by placing its panel at (0, 0) and
// hidden by placing it at (10000, 10000); it stays active while hidden.

#include <optional>
#include <vector>

#include "engine/color.hpp"
#include "engine/object.hpp"
#include "engine/ui/widgets.hpp"
#include "leaderboards/PersonalLeaderBoardData.hpp"

namespace game {

class Personal_LeaderboardUIManager : public engine::Component {
public:
    static engine::Ref<Personal_LeaderboardUIManager> Instance;
    // Rows of the layout: the length of RankLabel, set when the screen is created.
    static inline int totalRecords = 0;

    using Rows = std::vector<PersonalLeaderBoardData>;

    std::vector<engine::Ref<engine::Text>> RankLabel;
    std::vector<engine::Ref<engine::Text>> PlayerNameLabel;
    std::vector<engine::Ref<engine::Text>> BallsLabel;
    std::vector<engine::Ref<engine::Text>> RunsLabel;
    // Each tab's black patch covers it while the other period is selected.
    engine::Ref<engine::GameObject> dailyBlackPatch;
    engine::Ref<engine::GameObject> allTimeBlackPatch;
    Rows arrLeaderBoardData;
    engine::Color level1Color{0.0f, 1.0f, 1.0f, 1.0f};
    engine::Color level3Color{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    engine::Color level5Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool isDailyClicked = true;
    // The six boards of the last successful reply (none before one has arrived).
    std::optional<Rows> arrLevel1DailyLBData, arrLevel3DailyLBData, arrLevel5DailyLBData;
    std::optional<PersonalLeaderBoardData> level1DailyPersonalData, level3DailyPersonalData, level5DailyPersonalData;
    std::optional<Rows> arrLevel1AllTimeLBData, arrLevel3AllTimeLBData, arrLevel5AllTimeLBData;
    std::optional<PersonalLeaderBoardData> level1AllTimePersonalData, level3AllTimePersonalData,
        level5AllTimePersonalData;
    // The object that is moved on and off screen.
    engine::Ref<engine::GameObject> panel;

    Personal_LeaderboardUIManager();
    void awake() override;

    void ShowLeaderBoardUI();
    void HideLeaderBoardUI();
    void CloseButtonClick();
    void DailyButtonClick();
    void AllTimeButtonClick();
    void OneWicketButtonClick();
    void ThreeWicketButtonClick();
    void FiveWicketButtonClick();
    void dummyLeaderBoardData();
    PersonalLeaderBoardData setDummyData() const;
    void setUpData(bool isDaily, int currentLevel);
    void SetLeaderBoardData();
    void SetOwnUserData(const PersonalLeaderBoardData& myData);
    void SetLabelColor(int currentLevel);

    bool isShown() const;
};

}  // namespace game
