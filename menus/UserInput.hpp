#pragma once

// Entry, detail and play controller of the top-match schedule. Instances sit on each list
// entry (OpenMatch), on the detail panel's play button (PlayMatch), on the menu's primary
// object "UIHandler" (the next-match jump) and on the game's won-match next button
// (NextMatch).

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/render/sprite.hpp"

namespace game {

struct HistoryData;

class UserInput : public engine::Component {
public:
    // The hand-offs between scenes below belong to the world, not to an instance: the
    // component that sets one is gone when the next menu reads it.

    // Set by the next button of a won top match, consumed by the menu's first frame.
    static bool& openNextTopMatch(engine::World& world);
    // Asks the next menu's primary controller to open the schedule (a restart that found
    // no catalogue row); read and cleared by that controller.
    static void requestSchedule(engine::World& world);
    static bool scheduleRequested(engine::World& world);
    // The catalogue id of the match whose detail was opened last (0: none yet): the list
    // reopens on its page.
    static int lastOpenedMatch(engine::World& world);

    engine::Ref<engine::GameObject> panel_matchDetail;
    engine::Ref<engine::GameObject> panel_mode2;
    engine::Ref<engine::GameObject> panel_mainMenu;
    engine::Ref<engine::GameObject> coinPanel;
    std::vector<engine::SpriteRef> TeamLogos;
    engine::Ref<engine::GameObject> loadingText;

    UserInput();
    void update() override;

    void OpenMatch();
    void PlayMatch();
    void NextMatch();
    static std::string ReturnTeams(int teamId);

    // Fills the detail panel's heading, ground, logos, details and hidden id from `row`.
    void FillMatchDetail(const HistoryData& row);
    // The schedule itself, in place of a detail that has no catalogue row.
    void OpenSchedule();

private:
    void OpenNextMatchDetail();
};

}  // namespace game
