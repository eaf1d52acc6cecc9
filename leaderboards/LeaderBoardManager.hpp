#pragma once

// The client of the leaderboard web service: the team and personal score submissions
// and the three board requests, signed with the key the service issued at registration.
// Each starting operation returns at once; its routine builds and sends one request,
// waits for the reply without holding up the frame loop and hands the rows to the board
// screen. No retry, no queue, no cache. Callers test reachability, the routines do not.
//
// One persistent instance: the first copy becomes Instance and survives scene loads, a
// later copy removes itself.

#include <string>

#include "engine/object.hpp"
#include "engine/routine.hpp"
#include "platform/secret.hpp"

namespace platform {
class Config;
class Fields;
}  // namespace platform

namespace game {

class LeaderBoardManager : public engine::Component {
public:
    static engine::Ref<LeaderBoardManager> Instance;

    std::string link_get_leaderboard;
    std::string link_update_score;
    std::string filterStrUpdateScore = "UpdateScore";
    std::string filterStrGetLB = "Get Leaderboard";
    std::string link_get_leaderboard_CWC;
    std::string link_update_score_CWC;
    int ipl_totalCount = 8;
    int cwc_totalCount = 18;
    int personal_totalCount = 11;
    std::string link_get_leaderboard_personal;
    std::string link_update_score_personal;

    void awake() override;

    // The settings table (--config "LeaderBoardManager" and the port's state).
    void fields(platform::Fields& f);
    static void registerSettings(platform::Config& config);

    void m_SubmitScore(const std::string& myScore, const std::string& myTeam);
    void m_SubmitScore_CWC(const std::string& myScore, const std::string& myTeam);
    void m_SubmitScore_Personal(const std::string& totalScore, const std::string& totalBalls,
                                const std::string& currentLevel);
    void m_GetLeaderBoard();
    void m_GetLeaderBoard_CWC();
    void m_GetLeaderBoard_Personal();

    // SHA-1 of the score text followed by the key, as 40 lower-case hex digits.
    static std::string GetHashKey(const std::string& score, const platform::Secret& key);
    // SHA-1 of the key alone.
    static std::string GetHashKeyForGetLB(const platform::Secret& key);
    static std::string FirstCharToUpper(const std::string& input);

private:
    enum class Board { league, worldcup };

    // The request routines: SubmitScore / SubmitScore_CWC, GetLeaderBoard /
    // GetLeaderBoard_CWC (one routine per board kind), SubmitScore_Personal and
    // GetLeaderBoard_Personal.
    engine::Routine SubmitScore(Board board, std::string myScore, std::string myTeam);
    engine::Routine GetLeaderBoard(Board board);
    engine::Routine SubmitScore_Personal(std::string totalScore, std::string totalBalls, std::string currentLevel);
    engine::Routine GetLeaderBoard_Personal();
};

}  // namespace game
