// How the client reads the service's replies and what the board screens show after them.

#include <sstream>

#include "tests/leaderboards/board_fixture.hpp"

namespace leaderboards_test {
namespace {

// Scores count down from 100 by position, so a score tells which entry a row came from: the third
// team gets "98". The subtraction is unsigned and would wrap after 101 teams. Names go in
// unescaped, so they must not contain quotes or backslashes.
std::string teamEntries(const std::vector<std::string>& teams) {
    std::string out = "[";
    for (std::size_t i = 0; i < teams.size(); ++i) {
        if (i) out += ",";
        out += R"({"Team":")" + teams[i] + R"(","Score":")" + std::to_string(100 - i) + R"("})";
    }
    return out + "]";
}

// The result argument is the whole member as raw JSON, not just its value, so a test can vary its
// type as well as its text. An empty string leaves the member out and the reply holds data alone.
std::string teamReply(const std::string& result, const std::vector<std::string>& teams) {
    std::string head = result.empty() ? "{" : "{" + result + ",";
    return head + R"("data":{"leaderboard":)" + teamEntries(teams) + "}}";
}

class ReplyHandling : public BoardFixture {
protected:
    // Puts something other than the placeholders on the league screen.
    void dirtyLeague() {
        // Both the stored rows and the labels are changed, so a reply that touches neither cannot
        // pass for one that restored the placeholders.
        auto& s = league();
        for (auto& row : s.arrLeaderBoardData) row = {"stale", "stale"};
        for (auto& label : s.TeamScroeLabel) label->text = "stale";
    }
    void expectLeaguePlaceholders() {
        auto& s = league();
        // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop
        // from indexing past a shorter vector.
        ASSERT_EQ(s.arrLeaderBoardData.size(), 8u);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(s.arrLeaderBoardData[i].teamScore, "-");
            EXPECT_EQ(s.arrLeaderBoardData[i].teamFlagName, s.dummyTeamSequences[i]);
            EXPECT_EQ(s.TeamScroeLabel[i]->text, "-");
            EXPECT_EQ(s.TeamFlagImages[i]->sprite, s.getFlagImageFromName(s.dummyTeamSequences[i]));
            // Without this check the comparison above would also hold if the flag lookup and the
            // sprite were both null.
            EXPECT_NE(s.TeamFlagImages[i]->sprite, nullptr);
        }
    }
};

// Every case sends the same one-team board and varies only the result member, so the screen tells
// how the flag was read. A true reading puts Mumbai with 100 in the first row; a false one brings
// the placeholders back even though the reply carries a usable board.
TEST_F(ReplyHandling, ResultFlagReadsTrueForAnyTextButFalseEmptyNullOrMissing) {
    struct Case {
        std::string result;  // the "result" member as written in the reply ("" = absent)
        bool success;
    };
    const Case cases[] = {
        {R"("result":"1")", true},
        {R"("result":"true")", true},
        {R"("result":true)", true},
        {R"("result":"TRUE")", true},
        {R"("result":1)", true},
        {R"("result":"yes")", true},
        {R"("result":"false")", false},
        {R"("result":"False")", false},
        {R"("result":false)", false},
        {R"("result":"")", false},
        {"", false},
        {R"("result":null)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result.empty() ? "(no result)" : c.result);
        server.reply("/get_leaderboard", teamReply(c.result, {"Mumbai"}));
        // Repeated for each case, so that what the previous one left on the screen cannot satisfy
        // the checks.
        dirtyLeague();
        manager().m_GetLeaderBoard();
        settle();
        if (c.success) {
            EXPECT_EQ(league().arrLeaderBoardData[0], (game::LeaderBoardData{"100", "Mumbai"}));
            EXPECT_EQ(league().TeamScroeLabel[0]->text, "100");
        } else {
            expectLeaguePlaceholders();
        }
    }
}

// Three teams fill rows 0 to 2 and leave rows 3 to 7 as default data with blank labels, not the
// "-" shown after a failure. Twelve teams are cut to the first eight, so the last row is Hyderabad
// with 100 - 7 = 93 and Chennai onward is dropped.
TEST_F(ReplyHandling, ALeagueReplyAlwaysGivesEightRows) {
    const std::vector<std::string> twelve{"Delhi", "Gujarat",   "Kolkata", "Punjab",    "Mumbai", "Bangalore",
                                          "Pune",  "Hyderabad", "Chennai", "Rajasthan", "Extra1", "Extra2"};
    server.reply("/get_leaderboard", teamReply(R"("result":"1")", {"Chennai", "Pune", "Delhi"}));
    manager().m_GetLeaderBoard();
    settle();
    auto& s = league();
    ASSERT_EQ(s.arrLeaderBoardData.size(), 8u);
    EXPECT_EQ(s.arrLeaderBoardData[0], (game::LeaderBoardData{"100", "Chennai"}));
    EXPECT_EQ(s.arrLeaderBoardData[2], (game::LeaderBoardData{"98", "Delhi"}));
    EXPECT_EQ(s.TeamFlagImages[1]->sprite, s.getFlagImageFromName("Pune"));
    for (std::size_t i = 3; i < 8; ++i) {
        EXPECT_EQ(s.arrLeaderBoardData[i], game::LeaderBoardData{}) << i;
        EXPECT_EQ(s.TeamScroeLabel[i]->text, "") << i;
        EXPECT_EQ(s.TeamFlagImages[i]->sprite, nullptr) << "a row without a name has no flag";
    }

    // This arrives on top of the three-team board, so rows 3 to 7 must go from blank to filled.
    server.reply("/get_leaderboard", teamReply(R"("result":"1")", twelve));
    manager().m_GetLeaderBoard();
    settle();
    ASSERT_EQ(s.arrLeaderBoardData.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(s.arrLeaderBoardData[i].teamFlagName, twelve[i]);
    EXPECT_EQ(s.TeamScroeLabel[7]->text, "93");

    // The world-cup screen reads its own eighteen.
    server.reply("/get_leaderboard_cwc", teamReply(R"("result":true)", {"India"}));
    manager().m_GetLeaderBoard_CWC();
    settle();
    ASSERT_EQ(worldCup().arrLeaderBoardData.size(), 18u);
    EXPECT_EQ(worldCup().arrLeaderBoardData[0], (game::LeaderBoardData{"100", "India"}));
    // Row 17 is the last of the eighteen; with one team in the reply its label is blank.
    EXPECT_EQ(worldCup().TeamScroeLabel[17]->text, "");
}

// The submitted "delhi" matches Delhi, third in the reply, so only marker 2 is active. Its text is
// the submitted 45 with a plus sign, while the reply gives that row 98, so the marker must take
// its number from the submission and not from the board.
TEST_F(ReplyHandling, ASubmissionReplyMarksTheSidesRowIgnoringLetterCase) {
    server.reply("/update_score", teamReply(R"("result":"1")", {"Mumbai", "Kolkata", "Delhi", "Pune"}));
    manager().m_SubmitScore("45", "delhi");
    settle();
    auto& s = league();
    for (std::size_t i = 0; i < 8; ++i) {
        auto& marker = s.YourScoreImages[i]->gameObject();
        EXPECT_EQ(marker.activeSelf(), i == 2) << i;
        // Inactive markers are checked for empty text too, so a label left over from another row
        // would be noticed.
        EXPECT_EQ(marker.getComponentInChildren<engine::Text>(true)->text, i == 2 ? "+45" : "") << i;
    }
    // Opened from the menu the screen never shows a marker.
    s.ShowLeaderBoardUI();
    // Marker 2 was active just before, so this shows that the call itself hides it. Of the three
    // buttons only the close button is active in this view.
    EXPECT_FALSE(s.YourScoreImages[2]->gameObject().activeSelf());
    EXPECT_TRUE(s.btnClose->activeSelf());
    EXPECT_FALSE(s.btnHome->activeSelf());
    EXPECT_FALSE(s.btnRetry->activeSelf());

    // A side that is not on the board is marked nowhere.
    server.reply("/update_score_cwc", teamReply(R"("result":"1")", {"India", "Nepal"}));
    manager().m_SubmitScore_CWC("12", "Kenya");
    settle();
    for (auto& marker : worldCup().YourScoreImages) EXPECT_FALSE(marker->gameObject().activeSelf());
}

TEST_F(ReplyHandling, AFailedOrUnreadableTeamReplyPutsThePlaceholdersBack) {
    struct Case {
        const char* what;
        int status;
        const char* body;
    };
    // The cases fail at different stages. The 503 carries a board that would be accepted with
    // status 200, so the status alone must reject it; the HTML does not parse; the array parses
    // but has no members to read.
    const Case cases[] = {
        {"HTTP error", 503, R"({"result":true,"data":{"leaderboard":[{"Team":"Pune","Score":"5"}]}})"},
        {"not JSON", 200, "<html>busy</html>"},
        {"JSON but no object", 200, "[1,2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.reply("/get_leaderboard", c.body, c.status);
        dirtyLeague();
        manager().m_GetLeaderBoard();
        settle();
        expectLeaguePlaceholders();
    }
    // No service at all: a closed port.
    manager().link_get_leaderboard = "http://127.0.0.1:1/get_leaderboard";
    dirtyLeague();
    // Discards what the earlier cases logged, so the message searched for below has to come from
    // this request.
    services->log().takeLines();
    manager().m_GetLeaderBoard();
    settle();
    expectLeaguePlaceholders();
    bool logged = false;
    for (auto& line : services->log().takeLines())
        logged = logged || line.text.find("Error While Sending: ") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------- personal board

std::string personalEntries(int count, const std::string& prefix) {
    // Names count up from 1, runs fall from 200 and balls rise from 60: the third "d1-" entry is
    // d1-3 with 198 runs off 62 balls. Runs are sent as text and balls as a number, so the client
    // has to read both. Every entry claims rank 99, while the tests expect the row's position
    // instead.
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += R"({"name":")" + prefix + std::to_string(i + 1) + R"(","highscore":")" + std::to_string(200 - i) +
               R"(","balls":)" + std::to_string(60 + i) + R"(,"rank":"99"})";
    }
    return out + "]";
}

// Daily: level 1 three entries with the player's own entry, level 3 twelve with a null own
// entry, level 5 empty with no own member. All time: level 1 one entry, level 3 null.
std::string fullPersonalReply() {
    return R"({"result":true,"data":{"leaderboardDaily":{"level1":)" + personalEntries(3, "d1-") + R"(,"level3":)" +
           personalEntries(12, "d3-") + R"(,"level5":[],)" +
           R"("level1position":{"name":"ravi","highscore":"44","balls":"20","rank":"17"},"level3position":null},)" +
           R"("leaderboard":{"level1":)" + personalEntries(1, "a1-") +
           R"(,"level3":null,"level5":[],"level1position":null,"level3position":null,"level5position":null}}})";
}

// Holds copies of what the screen shows, so that two moments can be compared after the labels have
// changed. The defaulted comparison covers every member, so a new one is compared once declared
// here, but snapshot() fills the struct by position and must keep the same order.
struct PersonalSnapshot {
    std::vector<std::string> rank, name, balls, runs;
    std::vector<engine::Color> colors;
    bool daily;
    bool dailyPatch, allTimePatch;
    friend bool operator==(const PersonalSnapshot&, const PersonalSnapshot&) = default;
};

PersonalSnapshot snapshot(game::Personal_LeaderboardUIManager& s) {
    PersonalSnapshot p{texts(s.RankLabel),
                       texts(s.PlayerNameLabel),
                       texts(s.BallsLabel),
                       texts(s.RunsLabel),
                       {},
                       s.isDailyClicked,
                       s.dailyBlackPatch->activeSelf(),
                       s.allTimeBlackPatch->activeSelf()};
    // The braces above leave colors empty; it gets one entry per row, taken from the rank label.
    for (auto& l : s.RankLabel) p.colors.push_back(l->color);
    return p;
}

class PersonalReplies : public BoardFixture {
protected:
    // The reply is set first because the server looks it up when the request arrives. Callers can
    // check the screen as soon as this returns, and a later call replaces the body for the same
    // path.
    void receive(const std::string& body, int status = 200) {
        server.reply("/get_leaderboard_personal", body, status);
        manager().m_GetLeaderBoard_Personal();
        settle();
    }
};

// The setup picks the other tab and another level, so daily and level 1 must come from the reply
// itself. Its three entries fill rows 0 to 2, rows 3 to 9 keep their numbers with "-" as the name,
// and row 10 is the player's own entry with the rank 17 that was sent.
TEST_F(PersonalReplies, TheReplyShowsTheDailyOneWicketBoardWithPlaceholdersBelowIt) {
    personal().setUpData(false, 5);  // whatever was selected before
    receive(fullPersonalReply());
    auto& s = personal();
    EXPECT_TRUE(s.isDailyClicked);
    // The black patch is active on the tab that is not selected.
    EXPECT_FALSE(s.dailyBlackPatch->activeSelf());
    EXPECT_TRUE(s.allTimeBlackPatch->activeSelf());
    EXPECT_EQ(texts(s.RankLabel), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "17"}));
    EXPECT_EQ(texts(s.PlayerNameLabel),
              (std::vector<std::string>{"d1-1", "d1-2", "d1-3", "-", "-", "-", "-", "-", "-", "-", "ravi"}));
    // By the formulas in personalEntries the first row has 60 + 0 balls and the third 200 - 2 =
    // 198 runs; 44 is the highscore of the own entry.
    EXPECT_EQ(s.BallsLabel[0]->text, "60");
    EXPECT_EQ(s.RunsLabel[2]->text, "198");
    EXPECT_EQ(s.RunsLabel[10]->text, "44");
    EXPECT_EQ(s.RankLabel[0]->color, (engine::Color{0, 1, 1, 1})) << "one-wicket rows are cyan";
    EXPECT_NE(s.RankLabel[10]->color, s.RankLabel[0]->color) << "the own row keeps its colour";
}

// Only one reply is received, and the clicks are checked without settle(), so each must redraw
// from the stored boards before it returns.
TEST_F(PersonalReplies, LevelsAndTabsDrawTheStoredBoards) {
    receive(fullPersonalReply());
    auto& s = personal();
    // Read before any level change, to compare once the other rows have turned yellow.
    engine::Color ownColor = s.RankLabel[10]->color;

    s.ThreeWicketButtonClick();  // twelve entries, own entry null
    EXPECT_EQ(s.PlayerNameLabel[0]->text, "d3-1");
    // The ten rows end at d3-10, so the last two of the twelve entries are not shown.
    EXPECT_EQ(s.PlayerNameLabel[9]->text, "d3-10");
    EXPECT_EQ(s.RankLabel[9]->text, "10");
    EXPECT_EQ((std::vector<std::string>{s.RankLabel[10]->text, s.PlayerNameLabel[10]->text, s.BallsLabel[10]->text,
                                        s.RunsLabel[10]->text}),
              (std::vector<std::string>{"#", "You", "-", "-"}));
    EXPECT_EQ(s.RankLabel[3]->color, (engine::Color{1, 0.92156863f, 0.015686275f, 1})) << "yellow";
    EXPECT_EQ(s.RankLabel[10]->color, ownColor);

    s.FiveWicketButtonClick();  // empty list: every row its placeholder
    EXPECT_EQ(s.PlayerNameLabel[0]->text, "-");
    EXPECT_EQ(s.RankLabel[0]->text, "1");
    EXPECT_EQ(s.RankLabel[0]->color, engine::Color::white());

    auto before = snapshot(s);
    s.DailyButtonClick();  // already daily: nothing
    EXPECT_EQ(snapshot(s), before);

    s.AllTimeButtonClick();
    EXPECT_FALSE(s.isDailyClicked);
    EXPECT_TRUE(s.dailyBlackPatch->activeSelf());
    EXPECT_FALSE(s.allTimeBlackPatch->activeSelf());
    // Level 5 was on screen before the click, yet a1-1 belongs to level 1: changing the tab also
    // goes back to level 1.
    EXPECT_EQ(s.PlayerNameLabel[0]->text, "a1-1");
    EXPECT_EQ(s.PlayerNameLabel[1]->text, "-");
    EXPECT_EQ(s.RankLabel[10]->text, "#");

    s.ThreeWicketButtonClick();  // all-time level 3 was null: never received, placeholders
    EXPECT_EQ(s.PlayerNameLabel[0]->text, "-");
    auto shown = snapshot(s);
    s.ThreeWicketButtonClick();
    EXPECT_EQ(snapshot(s), shown) << "pressing the shown level redraws it unchanged";
}

// Each body is refused by a different route: a false flag, an empty one, a missing one and text
// that is not JSON. Where the league screen returns to its placeholders, this one keeps its tab,
// level and rows. All time is selected first because an accepted reply would switch to daily and
// so change the snapshot.
TEST_F(PersonalReplies, ARefusedReplyLeavesTheScreenExactlyAsItWas) {
    receive(fullPersonalReply());
    auto& s = personal();
    s.AllTimeButtonClick();
    s.OneWicketButtonClick();
    auto before = snapshot(s);
    for (const char* refused :
         {R"({"result":false,"data":{"leaderboardDaily":{"level1":[]}}})", R"({"result":""})", "{}", "not json"}) {
        SCOPED_TRACE(refused);
        receive(refused);
        EXPECT_EQ(snapshot(s), before);
        // The first body carries an empty daily level 1 list, and the all-time view would not
        // reveal it being stored. A size still at 3 shows that the old list survived; the
        // assertion before it guards the dereference of the optional.
        ASSERT_TRUE(s.arrLevel1DailyLBData.has_value());
        EXPECT_EQ(s.arrLevel1DailyLBData->size(), 3u);
    }
}

// An accepted reply with no data stores nothing new but still resets the view. The screen is moved
// to all-time level 5 first to make that switch visible, and d1-1 and ravi can only come from the
// earlier reply.
TEST_F(PersonalReplies, AReplyWithoutDataSwitchesToTheStoredDailyOneWicketBoard) {
    receive(fullPersonalReply());
    auto& s = personal();
    s.AllTimeButtonClick();
    s.FiveWicketButtonClick();
    receive(R"({"result":"1"})");
    EXPECT_TRUE(s.isDailyClicked);
    EXPECT_EQ(s.PlayerNameLabel[0]->text, "d1-1");
    EXPECT_EQ(s.PlayerNameLabel[10]->text, "ravi");
    EXPECT_EQ(s.RankLabel[0]->color, s.level1Color);
}

// Own entries are stored apart from the lists, so those of every level and tab can be checked
// while only daily level 1 is on screen.
TEST_F(PersonalReplies, NullOwnEntriesStoreThePlaceholderRow) {
    receive(fullPersonalReply());
    auto& s = personal();
    const game::PersonalLeaderBoardData placeholder{"#", "You", "-", "-"};
    EXPECT_EQ(s.level3DailyPersonalData, placeholder);
    EXPECT_EQ(s.level5DailyPersonalData, placeholder) << "a missing own entry reads like a null one";
    EXPECT_EQ(s.level1AllTimePersonalData, placeholder);
    // The members run rank, name, balls, runs, so the highscore of 44 comes last although the
    // reply sends it before the balls.
    EXPECT_EQ(s.level1DailyPersonalData, (game::PersonalLeaderBoardData{"17", "ravi", "20", "44"}));
    // A null list keeps what the field held.
    EXPECT_FALSE(s.arrLevel3AllTimeLBData.has_value());
}

TEST_F(PersonalReplies, AFailedRequestShowsThePlaceholderRows) {
    receive(fullPersonalReply());
    auto& s = personal();
    // The body is the same valid reply, so status 500 alone makes the request fail. Unlike a
    // refused reply, which leaves the screen as it was, this one redraws it and replaces the d1
    // names and ravi with placeholders.
    receive(fullPersonalReply(), 500);
    EXPECT_EQ(texts(s.RankLabel), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "#"}));
    EXPECT_EQ(texts(s.PlayerNameLabel),
              (std::vector<std::string>{"-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "You"}));
    EXPECT_EQ(texts(s.RunsLabel)[10], "-");
    EXPECT_EQ(s.RankLabel[0]->color, s.level1Color);
}

}  // namespace
}  // namespace leaderboards_test
