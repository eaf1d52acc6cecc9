// Replies and registrations that try to crash the client or leave it in a broken state.

#include "tests/leaderboards/board_fixture.hpp"

namespace leaderboards_test {
namespace {

std::string deep(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']');
}

class HostileReplies : public BoardFixture {
protected:
    std::string logText() {
        std::string out;
        for (auto& line : services->log().takeLines()) out += line.text + "\n";
        return out;
    }
};

// Each of the seven replies nested 100,000 deep is refused while parsing and handled as a
// reply whose "result" is false: no crash, the placeholders or nothing, and a log line.
TEST_F(HostileReplies, ADeeplyNestedReplyReadsAsRefusedForEachOfTheSevenRequests) {
    const std::string body = R"({"result":"1","data":{"leaderboard":)" + deep(100000) + R"(,"key":"k","dId":"1"}})";
    struct Case {
        const char* path;
        std::function<void()> send;
        std::function<void()> check;
    } cases[] = {
        {"/register", [&] { registration().m_RegisterGamer(); },
         [&] { EXPECT_FALSE(prefs().hasKey("P_REGISTEREDUSER")); }},
        {"/update_score", [&] { manager().m_SubmitScore("5", "delhi"); },
         [&] { EXPECT_EQ(league().arrLeaderBoardData[0].teamScore, "-"); }},
        {"/get_leaderboard", [&] { manager().m_GetLeaderBoard(); },
         [&] { EXPECT_EQ(league().arrLeaderBoardData[0].teamScore, "-"); }},
        {"/update_score_cwc", [&] { manager().m_SubmitScore_CWC("5", "india"); },
         [&] { EXPECT_EQ(worldCup().arrLeaderBoardData[0].teamScore, "-"); }},
        {"/get_leaderboard_cwc", [&] { manager().m_GetLeaderBoard_CWC(); },
         [&] { EXPECT_EQ(worldCup().arrLeaderBoardData[0].teamScore, "-"); }},
        {"/update_score_personal", [&] { manager().m_SubmitScore_Personal("5", "6", "1"); }, [] {}},
        {"/get_leaderboard_personal", [&] { manager().m_GetLeaderBoard_Personal(); },
         [&] { EXPECT_FALSE(personal().arrLevel1DailyLBData.has_value()); }},
    };
    game::DataGame::shared(world).m_userName = "ravi";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.reply(c.path, body);
        for (auto& row : league().arrLeaderBoardData) row = {"stale", "stale"};
        for (auto& row : worldCup().arrLeaderBoardData) row = {"stale", "stale"};
        c.send();
        settle();
        c.check();
        std::string log = logText();
        EXPECT_NE(log.find("nested deeper than 64 levels"), std::string::npos) << log.substr(0, 2000);
        EXPECT_LT(log.size(), 8000u) << "the reply is logged cut short";
    }
}

// An accepted registration that carries no key or no player id would leave the player
// registered for good with every submission refused: it is a failed registration.
TEST_F(HostileReplies, AnAcceptedRegistrationWithoutKeyOrPlayerIdStoresNothing) {
    struct Case {
        const char* reply;
        bool registered;
    } cases[] = {
        {R"({"result":"1"})", false},
        {R"({"result":true,"data":{"key":"","dId":"7","name":"ravi"}})", false},
        {R"({"result":true,"data":{"key":"k1","dId":"","name":"ravi"}})", false},
        {R"({"result":true,"data":{"key":"k1","name":"ravi"}})", false},
        {R"({"result":true,"data":{"dId":"7","name":"ravi"}})", false},
        {R"({"result":true,"data":{"key":"k1","dId":"7"}})", true},
    };
    game::DataGame::shared(world).m_userName = "ravi";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        prefs().deleteAll();
        server.reply("/register", c.reply);
        registration().m_RegisterGamer();
        settle();
        EXPECT_EQ(prefs().hasKey("P_REGISTEREDUSER"), c.registered);
        EXPECT_EQ(prefs().hasKey("m_key"), c.registered);
        EXPECT_EQ(prefs().hasKey("m_did"), c.registered);
        if (!c.registered) {
            EXPECT_NE(logText().find("without a key or a player id; nothing stored"), std::string::npos);
        }
    }
}

// The uid lets whoever knows it take the account over: the log shows its first four
// characters only, while the service gets it whole.
TEST_F(HostileReplies, TheLoggedRegistrationBodyMasksTheUid) {
    game::DataGame::shared(world).m_userName = "ravi";
    server.reply("/register", R"({"result":true,"data":{"key":"k1","dId":"7","name":"ravi"}})");
    registration().m_RegisterGamer();
    settle();
    const std::string uid = services->device().uniqueId();
    ASSERT_GT(uid.size(), 8u);
    EXPECT_NE(last("/register").body.find(uid), std::string::npos);
    std::string log = logText();
    EXPECT_EQ(log.find(uid.substr(0, 8)), std::string::npos) << log;
    EXPECT_NE(log.find(R"({"uid":")" + uid.substr(0, 4) + "\xE2\x80\xA6" + R"(","pName":"ravi"})"), std::string::npos)
        << log;
}

}  // namespace
}  // namespace leaderboards_test
