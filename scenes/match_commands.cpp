/*
 * Gives an automation client its way into a match: it can start any mode without touching the
 * menus, switch the bot on or off, and read back what the game is doing. Starting a match checks
 * the arguments first, then writes the Singleton and loads GameScene, so a refused command throws
 * CommandError with the game state still as it was. The state sections only read, and they do so
 * at the moment they are asked, so nothing is cached between reads. Every registration goes to
 * Services::keep, which holds it.
 */
#include "scenes/match_commands.hpp"

#include "match/BallMotion.hpp"
#include "match/GameData.hpp"
#include "match/Singleton.hpp"
#include "menus/TopMatchSetUp.hpp"
#include "menus/TopMatches.hpp"
#include "platform/automation.hpp"
#include "platform/services.hpp"
#include "scenes/autoplay.hpp"
#include "scenes/templates/timing.hpp"

namespace game {

namespace {

using platform::CommandArgs;
using platform::CommandError;
using platform::Json;

// One catalogue row with the member names as keys. singletonJson calls it for each entry, so the
// position in the "list" array is the match id less one.
Json rowJson(const HistoryData& r) {
    return Json{{"matchId", r.matchId},
                {"team1_id", r.team1_id},
                {"team2_id", r.team2_id},
                {"target_score", r.target_score},
                {"curr_score", r.curr_score},
                {"remaining_balls", r.remaining_balls},
                {"remaining_wickets", r.remaining_wickets},
                {"lock_status", r.lock_status},
                {"flag", r.flag},
                {"details", r.details},
                {"date", r.date},
                {"ground", r.ground},
                {"result", r.result}};
}

// Returns JSON null instead of throwing when no Singleton exists, so the state can be read before
// the menu scene has run. The commands use gameState() instead, which does throw.
Json singletonJson() {
    Singleton* p = Singleton::instance.get();
    if (!p) return nullptr;
    const Singleton& s = *p;
    Json j = Json::object();
    // A static member, so it belongs to the class and not to the instance the other values come
    // from.
    j["isFirstTime"] = Singleton::isFirstTime;
    j["startBall"] = s.startBall;
    j["shotMoving"] = s.shotMoving;
    j["scoopShot"] = s.scoopShot;
    j["plateShot"] = s.plateShot;
    j["type1"] = s.type1;
    j["type2"] = s.type2;
    j["type3"] = s.type3;
    j["type4"] = s.type4;
    j["firstTimeDone"] = s.firstTimeDone;
    j["shot_score"] = s.shot_score;
    j["shot_point"] = s.shot_point;
    j["currMatchId"] = s.currMatchId;
    j["score"] = s.score;
    j["currWicket_score"] = s.currWicket_score;
    j["target_score"] = s.target_score;
    j["noOfOvers"] = s.noOfOvers;
    j["noOfBalls"] = s.noOfBalls;
    j["balls_left"] = s.balls_left;
    j["wickets"] = s.wickets;
    j["wicket_limit"] = s.wicket_limit;
    j["selected_team"] = s.selected_team;
    j["coins_counter"] = s.coins_counter;
    j["count_score"] = s.count_score;
    j["game_over"] = s.game_over;
    j["isThisTopMatch"] = s.isThisTopMatch;
    j["isThisPractise"] = s.isThisPractise;
    j["player_loaded"] = s.player_loaded;
    j["curr_teamName"] = s.curr_teamName;
    j["score_list"] = s.score_list;
    j["hit"] = s.hit;
    j["plate_shot"] = s.plate_shot;
    j["scoop_shot"] = s.scoop_shot;
    j["helicopter_shot"] = s.helicopter_shot;
    Json rows = Json::array();
    for (const auto& r : s.list) rows.push_back(rowJson(r));
    j["list"] = std::move(rows);
    // The panel is a reference to a scene object and may be empty, so its name is shown when it is
    // there and null otherwise.
    auto* panel = s.userNamePanel.get();
    j["userNamePanel"] = panel ? Json(panel->name()) : Json(nullptr);
    j["isCWC"] = s.isCWC;
    return j;
}

// For commands that must change the state: the caller gets a valid reference or the command ends
// here with an error.
Singleton& gameState() {
    Singleton* s = Singleton::instance.get();
    if (!s) throw CommandError("no game state yet: the menu scene creates it");
    return *s;
}

// What leaving a game for the menu resets, so that a new start begins clean.
void leaveGame(Singleton& s) {
    // Only the running totals are cleared. target_score, balls_left, wicket_limit and currMatchId
    // keep their values, so each mode has to set or clear those it depends on.
    s.score = s.noOfBalls = s.wickets = s.noOfOvers = s.currWicket_score = 0;
    s.game_over = false;
    s.score_list.clear();
}

// Each branch does its checks before calling leaveGame, and that order matters: a bad team, budget
// or match id must not wipe the score of a game in progress. The scene load comes last, when the
// state is complete.
Json start(engine::World& world, const CommandArgs& a) {
    const std::string& mode = a.at(0, "mode (practice, challenge or top)");
    Singleton& s = gameState();
    if (mode == "practice") {
        leaveGame(s);
        s.isThisTopMatch = false;
        s.isThisPractise = true;
        s.selected_team = 0;
        // Practice has no target and no budget, so it also zeroes the limits that leaveGame leaves
        // alone; otherwise those of an earlier challenge would carry over.
        s.noOfBalls = s.noOfOvers = s.wicket_limit = s.wickets = s.score = s.currWicket_score = s.target_score =
            s.balls_left = 0;
        s.isCWC = false;
    } else if (mode == "challenge") {
        long long team = a.integer(1, "team number");
        long long wickets = a.integer(2, "wicket budget");
        // Team 11 lies between the two ranges and is refused like 0 or 30. The range also picks
        // the competition: team 10 leaves isCWC false, team 12 makes it true.
        bool league = team >= 1 && team <= 10;
        bool worldCup = team >= 12 && team <= 29;
        if (!league && !worldCup) throw CommandError("team must be 1 to 10 or 12 to 29, not " + a.at(1, "team"));
        if (wickets != 1 && wickets != 3 && wickets != 5)
            throw CommandError("wicket budget must be 1, 3 or 5, not " + a.at(2, "wickets"));
        leaveGame(s);
        // The narrowing cannot lose anything, as the checks above have limited the number to 29 at
        // most.
        s.selected_team = static_cast<int>(team);
        s.isCWC = worldCup;
        s.wicket_limit = static_cast<int>(wickets);
        s.isThisTopMatch = false;
        s.isThisPractise = false;
    } else if (mode == "top") {
        long long id = a.integer(1, "match id");
        // Ids count from 1 up to the size of the catalogue, so with an empty list every id is
        // refused. This check has to precede the indexing below.
        if (id < 1 || id > static_cast<long long>(s.list.size()))
            throw CommandError("no top match " + a.at(1, "match id") + " in the catalogue of " +
                               std::to_string(s.list.size()));
        // A lock_status of 1 means the match can be played; any other value counts as locked.
        if (s.list[static_cast<std::size_t>(id - 1)].lock_status != 1)
            throw CommandError("top match " + a.at(1, "match id") + " is locked");
        leaveGame(s);
        s.isCWC = false;
        // The Singleton keeps the id counted from 1, while TopMatchSetUp takes the index counted
        // from 0: "start top 3" stores 3 and passes 2.
        s.currMatchId = static_cast<int>(id);
        TopMatchSetUp(s, static_cast<int>(id - 1));
    } else {
        throw CommandError("start takes practice, challenge TEAM WICKETS or top MATCHID, not " + mode);
    }
    // A time scale left over from earlier play would otherwise carry into the new match.
    world.setTimeScale(1.0);
    world.loadScene("GameScene");
    return Json::object();
}

}  // namespace

void registerMatchCommands(engine::World& world) {
    auto& services = platform::Services::get();
    auto& port = services.port();
    // They capture only the world, which outlives the services: the services keep them.
    services.keep(port.addCommand(
        "start", [&world](const CommandArgs& a) { return start(world, a); },
        "start practice | start challenge TEAM WICKETS | start top MATCHID: set the game state as the "
        "menu's entry would and load GameScene"));
    services.keep(port.addCommand(
        "autoplay",
        [&world](const CommandArgs& a) {
            // Anything but the exact words "on" and "off" is an error, and the bot then stays as
            // it was.
            const std::string& w = a.at(0, "on|off");
            if (w == "on")
                AutoPlay::setEnabled(world, true);
            else if (w == "off")
                AutoPlay::setEnabled(world, false);
            else
                throw CommandError("autoplay takes on or off, not " + w);
            // The answer is read back from AutoPlay and is not an echo of the argument.
            return Json{{"autoplay", AutoPlay::enabled(world)}};
        },
        "autoplay on|off: a bot presses hit at the right moment of every delivery"));
    services.keep(port.addCommand(
        "ball",
        [&world](const CommandArgs&) {
            // There may be no ball, or one whose object is already destroyed; both are reported as
            // not bowled with a null time. press_lead is sent in either case.
            BallMotion* ball = BallMotion::latest(world);
            bool live = ball && !ball->gameObject().isDestroyed();
            return Json{{"bowled", live},
                        {"time_to_contact", live ? Json(ball->timeToContact()) : Json(nullptr)},
                        {"press_lead", kPressLead}};
        },
        "ball: seconds until the latest bowled ball reaches the bat (null when none) and how early a press "
        "meets it best"));
    services.keep(port.addStateSection("Singleton", [] { return singletonJson(); }));
    services.keep(port.addStateSection("GameData.coins", [] { return Json(GameData::coins); }));
    services.keep(port.addStateSection("TopMatches.unlockedMatches", [] { return Json(TopMatches::unlockedMatches); }));
    // The ball objects in play: a bowled ball ("Ball") and a struck one ("HitBalls").
    services.keep(port.addStateSection("balls", [&world] {
        // Counted by tag on each read, so both numbers follow the scene that is loaded at that
        // moment.
        return Json{{"bowled", world.findAllWithTag("Ball").size()},
                    {"struck", world.findAllWithTag("HitBalls").size()}};
    }));
}

}  // namespace game
