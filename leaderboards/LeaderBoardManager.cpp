/*
 * Sends scores to the leaderboard service and brings its boards back to the screens. The m_
 * methods start coroutines that build a request body from the stored registration values, wait for
 * the HTTP reply and then look up the screen that shows it. League and world-cup boards share one
 * path, split by a flag that picks link, row count and screen; personal boards have their own.
 * Links and row counts come from the configuration, which awake applies to the surviving instance,
 * so requests should start after that.
 */
#include "leaderboards/LeaderBoardManager.hpp"

#include "engine/log.hpp"
#include "engine/single_instance.hpp"
#include "engine/world.hpp"
#include "leaderboards/BoardReplies.hpp"
#include "leaderboards/CWC_LeaderboardUIManager.hpp"
#include "leaderboards/LeaderBoardUIManager.hpp"
#include "leaderboards/Personal_LeaderboardUIManager.hpp"
#include "leaderboards/ServiceCall.hpp"
#include "leaderboards/ServiceEnvelope.hpp"
#include "platform/device.hpp"
#include "platform/digest.hpp"
#include "platform/fields.hpp"
#include "platform/services.hpp"

namespace game {

engine::Ref<LeaderBoardManager> LeaderBoardManager::Instance;

namespace {
// Stands where the team requests pass their filter strings, so both personal requests share one
// log label.
const char* kPersonalLog = "Personal Leaderboard";

platform::Prefs& prefs() { return platform::Services::get().prefs(); }

TeamLeaderboardScreen* teamScreen(bool worldCup) {
    // The casts give both branches the common base type, without which the conditional would not
    // compile.
    TeamLeaderboardScreen* screen = worldCup
                                        ? static_cast<TeamLeaderboardScreen*>(CWC_LeaderboardUIManager::Instance.get())
                                        : static_cast<TeamLeaderboardScreen*>(LeaderBoardUIManager::Instance.get());
    if (!screen) engine::log::warning(std::string(worldCup ? "world-cup" : "league") + " board screen is not there");
    return screen;
}

// A team submission's or team board's reply: the board's rows, or the placeholders when
// the request failed or was refused.
void showTeamReply(bool worldCup, const ServiceReply& reply, int rows, const std::string& myScore,
                   const std::string& currentCountry, bool isFromGetLeaderBoard) {
    // Looked up once the reply is here, since the screen may have come or gone during the wait;
    // with none, the reply is dropped after the warning.
    TeamLeaderboardScreen* screen = teamScreen(worldCup);
    if (!screen) return;
    // The order matters: the JSON is judged only when the request itself did not fail.
    if (reply.failed || !resultIsTrue(reply.json)) {
        screen->dummyLeaderBoardData();
        return;
    }
    // The rows go in before the call below, which is given only the score, country and flag.
    screen->arrLeaderBoardData = teamBoardRows(reply.json, rows);
    screen->setLeaderBoardData(myScore, currentCountry, isFromGetLeaderBoard);
}

Personal_LeaderboardUIManager* personalScreen() {
    auto* screen = Personal_LeaderboardUIManager::Instance.get();
    if (!screen) engine::log::warning("personal board screen is not there");
    return screen;
}
}  // namespace

void LeaderBoardManager::fields(platform::Fields& f) {
    f.field("link_get_leaderboard", link_get_leaderboard);
    f.field("link_update_score", link_update_score);
    f.field("filterStrUpdateScore", filterStrUpdateScore);
    f.field("filterStrGetLB", filterStrGetLB);
    f.field("link_get_leaderboard_CWC", link_get_leaderboard_CWC);
    f.field("link_update_score_CWC", link_update_score_CWC);
    f.field("ipl_totalCount", ipl_totalCount);
    f.field("cwc_totalCount", cwc_totalCount);
    f.field("personal_totalCount", personal_totalCount);
    f.field("link_get_leaderboard_personal", link_get_leaderboard_personal);
    f.field("link_update_score_personal", link_update_score_personal);
}

void LeaderBoardManager::registerSettings(platform::Config& config) {
    // The name has to match the one awake passes to applyFields.
    config.registerFields<LeaderBoardManager>("LeaderBoardManager");
}

void LeaderBoardManager::awake() {
    // A copy that is turned away stops here and takes no settings.
    if (!engine::registerInstance(*this, Instance)) return;
    platform::Services::get().config().applyFields("LeaderBoardManager", *this);
}

// The registration values ("m_did", "m_key", "m_pname") are read afresh for every request.

std::string LeaderBoardManager::GetHashKey(const std::string& score, const platform::Secret& key) {
    // The signed text holds the key: it lives only in this secret and is never logged.
    return platform::sha1Hex(platform::Secret(score + key.reveal()));
}

// A fetch has no score to sign, so the digest covers the key alone; for a submission of "120" it
// covers "120" followed by the key.
std::string LeaderBoardManager::GetHashKeyForGetLB(const platform::Secret& key) { return platform::sha1Hex(key); }

std::string LeaderBoardManager::FirstCharToUpper(const std::string& input) {
    return platform::Device::titleCase(input);
}

void LeaderBoardManager::m_SubmitScore(const std::string& myScore, const std::string& myTeam) {
    startRoutine(SubmitScore(Board::league, myScore, myTeam));
}

void LeaderBoardManager::m_SubmitScore_CWC(const std::string& myScore, const std::string& myTeam) {
    startRoutine(SubmitScore(Board::worldcup, myScore, myTeam));
}

void LeaderBoardManager::m_SubmitScore_Personal(const std::string& totalScore, const std::string& totalBalls,
                                                const std::string& currentLevel) {
    startRoutine(SubmitScore_Personal(totalScore, totalBalls, currentLevel));
}

void LeaderBoardManager::m_GetLeaderBoard() { startRoutine(GetLeaderBoard(Board::league)); }
void LeaderBoardManager::m_GetLeaderBoard_CWC() { startRoutine(GetLeaderBoard(Board::worldcup)); }
void LeaderBoardManager::m_GetLeaderBoard_Personal() { startRoutine(GetLeaderBoard_Personal()); }

// The strings are taken by value because the coroutine outlives the caller's statement: references
// could dangle by the time it resumes and hands myScore and myTeam to the screen.
engine::Routine LeaderBoardManager::SubmitScore(Board board, std::string myScore, std::string myTeam) {
    bool worldCup = board == Board::worldcup;
    // The "score" field and the hash must use the very same text: "120" and "0120" are the same
    // number but give different digests.
    std::string body = requestBody({
        {"dId", prefs().getString("m_did")},
        {"hash", GetHashKey(myScore, prefs().getSecret("m_key"))},
        {"score", myScore},
        {"pName", prefs().getString("m_pname")},
        {"tName", FirstCharToUpper(myTeam)},
    });
    // Refers to a member of this component, not to a copy, and so is valid only while the
    // component lives.
    const std::string& link = worldCup ? link_update_score_CWC : link_update_score;
    platform::HttpReply http = co_await postToService(filterStrUpdateScore, link, std::move(body));

    // The row count handed on below decides the length of the board: with a count of 10, a reply
    // of 7 entries still gives 10 rows, the last 3 of them empty.
    ServiceReply reply = readServiceReply(filterStrUpdateScore, http, ReplyLog::whole);
    // The side as it was submitted (not title-cased): the screen marks its row.
    showTeamReply(worldCup, reply, worldCup ? cwc_totalCount : ipl_totalCount, myScore, myTeam, false);
}

engine::Routine LeaderBoardManager::GetLeaderBoard(Board board) {
    bool worldCup = board == Board::worldcup;
    std::string body = requestBody({
        {"dId", prefs().getString("m_did")},
        {"hash", GetHashKeyForGetLB(prefs().getSecret("m_key"))},
        {"pName", prefs().getString("m_pname")},
    });
    const std::string& link = worldCup ? link_get_leaderboard_CWC : link_get_leaderboard;
    platform::HttpReply http = co_await postToService(filterStrGetLB, link, std::move(body));

    ServiceReply reply = readServiceReply(filterStrGetLB, http, ReplyLog::whole);
    // Nothing was submitted, so score and country are empty and the last argument tells the screen
    // that this is a plain fetch.
    showTeamReply(worldCup, reply, worldCup ? cwc_totalCount : ipl_totalCount, "", "", true);
}

// Differs from the team submission in that its reply never reaches a screen: new standings show up
// only through a later GetLeaderBoard_Personal.
engine::Routine LeaderBoardManager::SubmitScore_Personal(std::string totalScore, std::string totalBalls,
                                                         std::string currentLevel) {
    std::string body = requestBody({
        {"dId", prefs().getString("m_did")},
        {"hash", GetHashKey(totalScore, prefs().getSecret("m_key"))},
        {"pName", prefs().getString("m_pname")},
        {"score", totalScore},
        {"ball", totalBalls},
        {"level", currentLevel},
        {"daily", "1"},
    });
    platform::HttpReply http = co_await postToService(kPersonalLog, link_update_score_personal, std::move(body));
    // Written to the log only.
    readServiceReply(kPersonalLog, http, ReplyLog::whole);
}

engine::Routine LeaderBoardManager::GetLeaderBoard_Personal() {
    std::string body = requestBody({{"dId", prefs().getString("m_did")}});
    platform::HttpReply http = co_await postToService(kPersonalLog, link_get_leaderboard_personal, std::move(body));

    ServiceReply reply = readServiceReply(kPersonalLog, http, ReplyLog::whole);
    Personal_LeaderboardUIManager* screen = personalScreen();
    // Checked after the wait, before the reply is looked at, because all the outcomes below use
    // the screen.
    if (!screen) co_return;
    // Unlike the team boards, a failed request and a refused one part ways here: only the failure
    // puts up placeholder rows.
    if (reply.failed) {
        screen->dummyLeaderBoardData();
        co_return;
    }
    // A refused reply leaves the screen with the rows the menu put up.
    if (!resultIsTrue(reply.json)) co_return;
    platform::JsonReader data = reply.json["data"];
    // Without a "data" object the copying is skipped, yet setUpData below still runs on what the
    // screen already holds.
    if (data.isObject()) {
        // The row returned by setDummyData fills the own slot of a board for which the reply has
        // no entry of the player.
        PersonalBoards boards = personalBoards(data, screen->setDummyData());
        // Both pointer tables must keep the slot order of personalBoards: daily levels 1, 3, 5,
        // then all-time. Index 4 is all-time level 3 here and there; swapping two entries would
        // compile and show rows under the wrong board.
        std::optional<Personal_LeaderboardUIManager::Rows>* lists[] = {
            &screen->arrLevel1DailyLBData,   &screen->arrLevel3DailyLBData,   &screen->arrLevel5DailyLBData,
            &screen->arrLevel1AllTimeLBData, &screen->arrLevel3AllTimeLBData, &screen->arrLevel5AllTimeLBData};
        std::optional<PersonalLeaderBoardData>* owns[] = {
            &screen->level1DailyPersonalData,   &screen->level3DailyPersonalData,   &screen->level5DailyPersonalData,
            &screen->level1AllTimePersonalData, &screen->level3AllTimePersonalData, &screen->level5AllTimePersonalData};
        for (std::size_t i = 0; i < PersonalBoards::kBoards; ++i) {
            // A board without a list keeps the screen's rows, while an empty array counts as a
            // list and clears them. The own row is overwritten either way, with the placeholder if
            // need be.
            if (boards.lists[i]) *lists[i] = std::move(*boards.lists[i]);
            *owns[i] = boards.own[i];
        }
    }
    screen->setUpData(true, 1);
}

}  // namespace game
