/*
 * Leads the player from a schedule entry to its match detail, into the game and on to the next
 * match. Match ids count from 1 and rows of the catalogue from 0, so each step converts between
 * them. Labels carry the data: FillMatchDetail writes the id into the detail panel and PlayMatch
 * reads it back from there. Requests made before a scene change wait in a record held by the
 * world, until update on the object named "UIHandler" picks them up.
 */
#include "menus/UserInput.hpp"

#include "engine/log.hpp"
#include "engine/ui/widgets.hpp"
#include "engine/world.hpp"
#include "match/Singleton.hpp"
#include "menus/MenuLookups.hpp"
#include "menus/TeamShortNames.hpp"
#include "menus/TimedNote.hpp"
#include "menus/TopMatchEntry.hpp"
#include "menus/TopMatchSetUp.hpp"

namespace game {

namespace {
// Kept by the world and not by a component, so a request made just before loadScene can be taken
// up by the menu that follows. A lastOpenedMatch of 0 means none has been opened, since ids start
// at 1.
struct ScheduleHandOffs {
    bool openSchedule = false;
    bool openNextTopMatch = false;
    int lastOpenedMatch = 0;
};
ScheduleHandOffs& handOffs(engine::World& world) { return world.state<ScheduleHandOffs>(); }
}  // namespace

// Returns a reference, so a caller can set or clear the request as well as read it; the schedule
// request has separate functions for setting and reading.
bool& UserInput::openNextTopMatch(engine::World& world) { return handOffs(world).openNextTopMatch; }
void UserInput::requestSchedule(engine::World& world) { handOffs(world).openSchedule = true; }
bool UserInput::scheduleRequested(engine::World& world) { return handOffs(world).openSchedule; }
int UserInput::lastOpenedMatch(engine::World& world) { return handOffs(world).lastOpenedMatch; }

UserInput::UserInput() {
    defineOperation("OpenMatch", [this] { OpenMatch(); });
    defineOperation("PlayMatch", [this] { PlayMatch(); });
    defineOperation("NextMatch", [this] { NextMatch(); });
}

std::string UserInput::ReturnTeams(int teamId) { return TeamShortName(teamId); }

void UserInput::OpenMatch() {
    engine::GameObject& entry = gameObject();
    // The entry's labels are its only data source here: a lock state of 0 means locked, and any
    // other number lets the match open.
    auto* lockLabel = menu::childLabel(&entry, "LockState");
    auto lockState = lockLabel ? menu::parseDecimal(lockLabel->text) : std::nullopt;
    if (!lockState) {
        engine::log::error("top-match entry " + entry.name() + " holds no lock state");
        return;
    }
    if (*lockState == 0) {
        engine::log::info("This match is locked");
        // Said on screen too, for a moment, under the list.
        if (engine::GameObject* list = panel_mode2.get())
            if (engine::GameObject* note = list->find("txt_lockedNote")) {
                note->setActive(true);
                if (auto* timer = note->getComponent<TimedNote>()) timer->Restart();
            }
        return;
    }
    auto* idLabel = menu::childLabel(&entry, "MatchId");
    auto matchId = idLabel ? menu::parseDecimal(idLabel->text) : std::nullopt;
    Singleton& state = *Singleton::instance;
    // Checked before the id is used as an index. With 10 rows, ids 1 to 10 pass and id 10 reads
    // position 9; an id of 0 would otherwise turn into a huge position.
    if (!matchId || *matchId < 1 || *matchId > static_cast<int>(state.list.size())) {
        engine::log::error("top-match entry " + entry.name() + " holds no catalogue match id");
        return;
    }
    FillMatchDetail(state.list[static_cast<std::size_t>(*matchId - 1)]);
    handOffs(world()).lastOpenedMatch = *matchId;
    engine::setActive(panel_matchDetail, true);
    engine::setActive(panel_mode2, false);
    state.isCWC = false;
}

void UserInput::FillMatchDetail(const HistoryData& row) {
    engine::GameObject* panel = panel_matchDetail.get();
    if (!panel) return;
    menu::setText(menu::childLabel(panel->find("Head"), "txt_teams"),
                  ReturnTeams(row.team1_id) + " VS " + ReturnTeams(row.team2_id));
    menu::setText(menu::childLabel(panel, "txt_stadium"), row.ground);
    if (auto* o = panel->find("img_team1"))
        if (auto* image = o->getComponent<engine::Image>()) image->sprite = SpriteAt(TeamLogos, row.team1_id);
    if (auto* o = panel->find("img_team2"))
        if (auto* image = o->getComponent<engine::Image>()) image->sprite = SpriteAt(TeamLogos, row.team2_id);
    menu::setText(menu::childLabel(panel, "txt_details"), row.details);
    // Not just for display: PlayMatch takes the match to play from this label, so the panel must
    // be filled before its play button is used.
    menu::setText(menu::childLabel(panel, "matchId"), std::to_string(row.matchId));
}

void UserInput::PlayMatch() {
    Singleton& state = *Singleton::instance;
    engine::setActive(loadingText, true);
    // The play button must sit directly under the detail panel, because the id label is looked up
    // on the parent.
    engine::GameObject* detail = gameObject().parent();
    auto* idLabel = menu::childLabel(detail, "matchId");
    auto matchId = idLabel ? menu::parseDecimal(idLabel->text) : std::nullopt;
    // A detail whose id has no catalogue row sends the player back to the schedule
    // instead of reading past the end of the catalogue.
    if (!matchId || !TopMatchSetUp(state, *matchId - 1)) {
        // No scene load follows on this path, so the loading text has to be taken down again.
        engine::setActive(loadingText, false);
        OpenSchedule();
        return;
    }
    // Stored only after the set-up has succeeded. Restart uses it to find the same row again, and
    // OpenNextMatchDetail to find the following one.
    state.currMatchId = *matchId;
    world().loadScene("GameScene");
}

void UserInput::NextMatch() {
    Singleton& state = *Singleton::instance;
    state.game_over = false;
    state.score_list.clear();
    // Set before the load so that the menu's update finds it and opens the next detail.
    handOffs(world()).openNextTopMatch = true;
    world().loadScene("MenuScene");
}

void UserInput::update() {
    // List entries and buttons carry this component too. Without this test, one of them could use
    // up a request while its own panel references are unset.
    if (gameObject().name() != "UIHandler") return;
    ScheduleHandOffs& pending = handOffs(world());
    if (pending.openSchedule) {
        // Cleared before it is handled, so one request opens the schedule once and not on every
        // update. If both requests are pending, the next-match detail is handled last.
        pending.openSchedule = false;
        OpenSchedule();
    }
    if (pending.openNextTopMatch) {
        pending.openNextTopMatch = false;
        OpenNextMatchDetail();
    }
}

void UserInput::OpenNextMatchDetail() {
    Singleton& state = *Singleton::instance;
    // currMatchId is the 1-based id of the match just won, so as a position it names the
    // next row. After the last row there is none: the schedule opens instead.
    int position = state.currMatchId;
    // With 10 rows, winning match 9 gives position 9, the last row, whose id is 10. Winning match
    // 10 gives position 10, which fails the test.
    if (position < 0 || position >= static_cast<int>(state.list.size())) {
        engine::log::info("no top match after match " + std::to_string(state.currMatchId) + ": opening the schedule");
        OpenSchedule();
        return;
    }
    engine::setActive(coinPanel, false);
    engine::setActive(state.userNamePanel, false);
    FillMatchDetail(state.list[static_cast<std::size_t>(position)]);
    // Turns the position back into an id, the form OpenMatch stores.
    handOffs(world()).lastOpenedMatch = position + 1;
    engine::setActive(panel_matchDetail, true);
    engine::setActive(panel_mainMenu, false);
}

// Sets each panel outright instead of undoing a particular step, so it works both from a detail
// panel and from a freshly loaded menu. It also brings back the name and coin panels that
// OpenNextMatchDetail hides.
void UserInput::OpenSchedule() {
    engine::setActive(Singleton::instance->userNamePanel, true);
    engine::setActive(coinPanel, true);
    engine::setActive(panel_matchDetail, false);
    engine::setActive(panel_mainMenu, true);
    engine::setActive(panel_mode2, true);
}

}  // namespace game
