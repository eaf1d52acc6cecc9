/*
 * Fills a fixed grid of text labels with one of six stored boards, picked by period and level. The
 * tab and level buttons lead to setUpData, which lays down placeholder rows, writes the stored
 * rows and the player's own entry over them where they exist, and colours the result. Between
 * clicks only the period is remembered, in isDailyClicked, and the level is passed along with each
 * call. awake has to run first, because the placeholders, the own row and the colouring all depend
 * on the row count it sets.
 */
#include "leaderboards/Personal_LeaderboardUIManager.hpp"

#include <string>

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "engine/world.hpp"
#include "leaderboards/OutsideCalls.hpp"

namespace game {

engine::Ref<Personal_LeaderboardUIManager> Personal_LeaderboardUIManager::Instance;

namespace {
const engine::Vec2 kOnScreen{0.0f, 0.0f};
const engine::Vec2 kOffScreen{10000.0f, 10000.0f};

// A column may be shorter than RankLabel or hold an empty reference; such a cell is skipped, so
// one missing label does not stop the rest of the row.
void setText(const std::vector<engine::Ref<engine::Text>>& column, std::size_t row, const std::string& value) {
    if (row < column.size())
        if (auto* label = column[row].get()) label->text = value;
}
}  // namespace

Personal_LeaderboardUIManager::Personal_LeaderboardUIManager() {
    defineOperation("ShowLeaderBoardUI", [this] { ShowLeaderBoardUI(); });
    defineOperation("HideLeaderBoardUI", [this] { HideLeaderBoardUI(); });
    defineOperation("CloseButtonClick", [this] { CloseButtonClick(); });
    defineOperation("DailyButtonClick", [this] { DailyButtonClick(); });
    defineOperation("AllTimeButtonClick", [this] { AllTimeButtonClick(); });
    defineOperation("OneWicketButtonClick", [this] { OneWicketButtonClick(); });
    defineOperation("ThreeWicketButtonClick", [this] { ThreeWicketButtonClick(); });
    defineOperation("FiveWicketButtonClick", [this] { FiveWicketButtonClick(); });
}

void Personal_LeaderboardUIManager::awake() {
    // A later scene load built a second copy: the first keeps its boards.
    if (!engine::registerInstance(*this, Instance)) return;
    // Has to come before dummyLeaderBoardData, which builds as many rows as this count says; with
    // 0 it would build none.
    totalRecords = static_cast<int>(RankLabel.size());
    dummyLeaderBoardData();
    HideLeaderBoardUI();
}

// The exact comparison works because showing and hiding write these same constants. A missing
// panel counts as hidden, and so does one placed anywhere else.
bool Personal_LeaderboardUIManager::isShown() const {
    auto* p = panel.get();
    return p && p->localPosition == kOnScreen;
}

void Personal_LeaderboardUIManager::ShowLeaderBoardUI() {
    if (auto* p = panel.get()) p->localPosition = kOnScreen;
}

void Personal_LeaderboardUIManager::HideLeaderBoardUI() {
    if (auto* p = panel.get()) p->localPosition = kOffScreen;
}

void Personal_LeaderboardUIManager::CloseButtonClick() {
    HideLeaderBoardUI();
    showRateUsPrompt();
}

// A click on the tab already selected is ignored, which keeps the level on show. A real change of
// period starts again at level 1.
void Personal_LeaderboardUIManager::DailyButtonClick() {
    if (!isDailyClicked) setUpData(true, 1);
}

void Personal_LeaderboardUIManager::AllTimeButtonClick() {
    if (isDailyClicked) setUpData(false, 1);
}

void Personal_LeaderboardUIManager::OneWicketButtonClick() { setUpData(isDailyClicked, 1); }
void Personal_LeaderboardUIManager::ThreeWicketButtonClick() { setUpData(isDailyClicked, 3); }
void Personal_LeaderboardUIManager::FiveWicketButtonClick() { setUpData(isDailyClicked, 5); }

PersonalLeaderBoardData Personal_LeaderboardUIManager::setDummyData() const {
    return PersonalLeaderBoardData{"#", "You", "-", "-"};
}

// Numbers the rows from 1 and gives the last one to the player: with 11 rows, ranks 1 to 10 show
// "-" in the other columns and the eleventh reads "#", "You", "-", "-". With no rows the list
// stays empty.
void Personal_LeaderboardUIManager::dummyLeaderBoardData() {
    arrLeaderBoardData.clear();
    for (int i = 0; i + 1 < totalRecords; ++i) {
        PersonalLeaderBoardData row;
        row.rank = std::to_string(i + 1);
        arrLeaderBoardData.push_back(row);
    }
    if (totalRecords > 0) arrLeaderBoardData.push_back(setDummyData());
    SetLeaderBoardData();
    SetLabelColor(1);
}

void Personal_LeaderboardUIManager::SetLeaderBoardData() {
    // Entries beyond the rows are not shown; rows after the last entry keep what they show.
    for (std::size_t i = 0; i < arrLeaderBoardData.size() && i < RankLabel.size(); ++i) {
        const auto& row = arrLeaderBoardData[i];
        setText(RankLabel, i, row.rank);
        setText(PlayerNameLabel, i, row.name);
        setText(BallsLabel, i, row.balls);
        setText(RunsLabel, i, row.runs);
    }
}

void Personal_LeaderboardUIManager::SetOwnUserData(const PersonalLeaderBoardData& myData) {
    // The player's own entry always goes to the last row of the layout.
    if (totalRecords <= 0) return;
    // With 11 rows this is index 10. The guard above keeps a count of 0 from becoming -1 and then
    // a huge unsigned index.
    auto own = static_cast<std::size_t>(totalRecords - 1);
    setText(RankLabel, own, myData.rank);
    setText(PlayerNameLabel, own, myData.name);
    setText(BallsLabel, own, myData.balls);
    setText(RunsLabel, own, myData.runs);
}

// Levels 1, 3 and 5 have their own colours; any other number falls back to opaque blue.
void Personal_LeaderboardUIManager::SetLabelColor(int currentLevel) {
    engine::Color color = currentLevel == 1   ? level1Color
                          : currentLevel == 3 ? level3Color
                          : currentLevel == 5 ? level5Color
                                              : engine::Color{0.0f, 0.0f, 1.0f, 1.0f};
    // The own row keeps the layout's colour.
    for (int i = 0; i + 1 < totalRecords; ++i) {
        for (auto* column : {&RankLabel, &PlayerNameLabel, &BallsLabel, &RunsLabel}) {
            auto row = static_cast<std::size_t>(i);
            if (row < column->size())
                if (auto* label = (*column)[row].get()) label->color = color;
        }
    }
}

// Redraws the whole screen for one period and level. An unknown level or a board not yet received
// is no error: the placeholders simply stay.
void Personal_LeaderboardUIManager::setUpData(bool isDaily, int currentLevel) {
    // The placeholders go first because SetLeaderBoardData leaves rows past its last entry alone.
    // A board of 4 entries on an 11-row layout then shows placeholders in rows 5 to 10 instead of
    // leftovers from the previous board.
    dummyLeaderBoardData();
    isDailyClicked = isDaily;
    engine::setActive(dailyBlackPatch, !isDaily);
    engine::setActive(allTimeBlackPatch, isDaily);

    // Two kinds of absence are kept apart: a null pointer means there is no such level, an empty
    // optional means nothing is stored for that board.
    const std::optional<Rows>* list = nullptr;
    const std::optional<PersonalLeaderBoardData>* own = nullptr;
    switch (currentLevel) {
        case 1:
            list = isDaily ? &arrLevel1DailyLBData : &arrLevel1AllTimeLBData;
            own = isDaily ? &level1DailyPersonalData : &level1AllTimePersonalData;
            break;
        case 3:
            list = isDaily ? &arrLevel3DailyLBData : &arrLevel3AllTimeLBData;
            own = isDaily ? &level3DailyPersonalData : &level3AllTimePersonalData;
            break;
        case 5:
            list = isDaily ? &arrLevel5DailyLBData : &arrLevel5AllTimeLBData;
            own = isDaily ? &level5DailyPersonalData : &level5AllTimePersonalData;
            break;
        default:
            engine::log::warning("Personal leaderboard: no board for level " + std::to_string(currentLevel));
            break;
    }
    if (list && list->has_value()) {
        // This is a copy, so the clear() in the next dummyLeaderBoardData call leaves the stored
        // board intact.
        arrLeaderBoardData = **list;
        SetLeaderBoardData();
    }
    // Written after the rows, so the player's entry replaces whatever a full board put in the last
    // row.
    if (own && own->has_value()) SetOwnUserData(**own);
    // Needed at the end because dummyLeaderBoardData has already painted the rows in the level 1
    // colour.
    SetLabelColor(currentLevel);
}

}  // namespace game
