// The match catalogue as the menu scene loads it: the lock states after the stored
// unlock count is applied, and the load stopping at a fault with the error logged.

#include <gtest/gtest.h>

#include "match_port.hpp"

using namespace game_test;

namespace {

// Lock states in list order, so a comparison also checks how many rows were kept. An empty list
// gives an empty vector, which is what a load that kept nothing is compared with.
std::vector<int> locks(const Json& singleton) {
    std::vector<int> out;
    for (auto& row : singleton["list"]) out.push_back(row["lock_status"]);
    return out;
}

// A well-formed document of four rows whose third has no Ground. The 11 characters cut from the
// first piece are "</History>" and its newline, which leaves the root open for the handwritten
// row. The last piece loses its XML declaration and opening root tag, so row 4 and the closing tag
// follow on. The splice depends on catalogue() writing exactly that head and tail.
const std::string kRow3MissingGround =
    catalogue({{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 160, 100, 30, 6, 0}})
        .substr(0, catalogue({{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 160, 100, 30, 6, 0}}).size() - 11) +
    "<history><Id>3</Id><Team1>1</Team1><Team2>2</Team2><TargetScore>1</TargetScore><CurrScore>0</CurrScore>"
    "<RemainingBalls>6</RemainingBalls><RemainingWickets>1</RemainingWickets><LockStatus>0</LockStatus>"
    "<Flag>1</Flag><Details>d</Details><Date>x</Date><Result>r</Result></history>\n" +
    catalogue({{4, 3, 5, 150, 120, 30, 4, 0}}).substr(std::string("<?xml version=\"1.0\"?>\n<History>\n").size());

TEST(Catalogue, StoredUnlockCountRaisesTheLeadingRows) {
    // The expected count is held apart from the expected locks because it is not cut down to the
    // number of rows: 9 stored over two rows unlocks both and still reads back as 9.
    struct Case {
        const char* name;
        std::vector<Row> rows;
        Json prefs;
        std::vector<int> locks;
        int unlocked;
    };
    // Row columns run id, two teams, target, score, balls, wickets, lock state. With nothing
    // stored the count is 1. Rows within the count are set to 1 whatever they held, so a 2 becomes
    // 1 in the first row and stays 2 in the second. Rows beyond it keep the file's state, as row 5
    // does with a count of 3.
    const Case cases[] = {
        {"all locked, no stored count: the first row only",
         {{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 160, 100, 30, 6, 0}, {3, 1, 9, 170, 120, 24, 5, 0}},
         nullptr,
         {1, 0, 0},
         1},
        {"stored count 3: the first three, and a later row the file unlocks",
         {{1, 3, 5, 150, 120, 30, 4, 0},
          {2, 2, 4, 160, 100, 30, 6, 0},
          {3, 1, 9, 170, 120, 24, 5, 0},
          {4, 6, 7, 140, 90, 40, 6, 0},
          {5, 8, 10, 180, 150, 20, 3, 1}},
         Json{{"unlockedMatches", 3}},
         {1, 1, 1, 0, 1},
         3},
        {"stored count above the row count: every row",
         {{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 160, 100, 30, 6, 0}},
         Json{{"unlockedMatches", 9}},
         {1, 1},
         9},
        {"a lock state other than 0 or 1 is raised within the count",
         {{1, 3, 5, 150, 120, 30, 4, 2}, {2, 2, 4, 160, 100, 30, 6, 2}},
         nullptr,
         {1, 2},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchGame g(Setup::withCatalogue(catalogue(c.rows), c.prefs));
        Json st = g.state();
        EXPECT_EQ(locks(st["Singleton"]), c.locks);
        EXPECT_EQ(st["TopMatches.unlockedMatches"], c.unlocked);
        EXPECT_TRUE(contains(g.log(), "unlockedMatches: " + std::to_string(c.unlocked)));
    }
}

TEST(Catalogue, RowsAreReadWithEveryField) {
    // The elements stand in reverse order and there is no XML declaration, so fields have to be
    // found by name and not by position.
    const std::string xml =
        "<History><history><Result> won by 3 </Result><Ground>Harbour <b>Oval</b></Ground><Date>04 Mar 2016</Date>"
        "<Details><![CDATA[Need 56 & more]]></Details><Flag> +2 </Flag><LockStatus>1</LockStatus>"
        "<RemainingWickets>6</RemainingWickets><RemainingBalls>42</RemainingBalls><CurrScore>-3</CurrScore>"
        "<TargetScore>32767</TargetScore><Team2>1</Team2><Team1>3</Team1><Id>1</Id><Extra>ignored</Extra>"
        "</history></History>";
    MatchGame g(Setup::withCatalogue(xml));
    Json row = g.singleton()["list"][0];
    // Numbers lose surrounding blanks and may carry one sign: " +2 " reads as 2. Text keeps its
    // blanks, as in the result, and drops inner tags but not their words, as in the ground. 32767
    // is the largest value 16 bits allow.
    Json expected{{"matchId", 1},
                  {"team1_id", 3},
                  {"team2_id", 1},
                  {"target_score", 32767},
                  {"curr_score", -3},
                  {"remaining_balls", 42},
                  {"remaining_wickets", 6},
                  {"lock_status", 1},
                  {"flag", 2},
                  {"details", "Need 56 & more"},
                  {"date", "04 Mar 2016"},
                  {"ground", "Harbour Oval"},
                  {"result", " won by 3 "}};
    // Comparing the whole object means a missing field, or an extra one taken from the Extra
    // element, fails as well.
    EXPECT_EQ(row, expected);
}

TEST(Catalogue, EmptyHistoryStillReadsTheCount) {
    // A root without rows is no fault: the load goes on to the count step, which reads and logs 4
    // with nothing to raise.
    MatchGame g(Setup::withCatalogue("<?xml version=\"1.0\"?>\n<History>\n</History>\n", Json{{"unlockedMatches", 4}}));
    Json st = g.state();
    EXPECT_TRUE(st["Singleton"]["list"].empty());
    EXPECT_EQ(st["TopMatches.unlockedMatches"], 4);
    EXPECT_TRUE(contains(g.log(), "unlockedMatches: 4"));
}

TEST(Catalogue, AFaultStopsTheLoadWhereItIsAndIsLogged) {
    struct Case {
        const char* name;
        std::string xml;
        std::vector<int> locks;  // the rows kept, with the file's lock states (none raised)
        std::string error;
    };
    // Rows before the fault stay and later ones are not read, so row 4 is absent after row 3
    // fails. A document that is not well-formed keeps nothing, not even a row that is closed. The
    // two replace() calls look up their position in a one-row catalogue, which holds for the
    // longer one since row 1 starts both. 14 is the length of "<Flag>1</Flag>", and 18 skips
    // "<RemainingWickets>" to reach the digit.
    const Case cases[] = {
        {"not well-formed", "<History><history><Id>1</Id></history>", {}, "not well-formed"},
        {"row 3 lacks Ground", kRow3MissingGround, {0, 0}, "catalogue row 3: missing element Ground"},
        {"a number beyond 16 bits",
         catalogue({{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 40000, 100, 30, 6, 0}}),
         {0},
         "catalogue row 2: TargetScore is not a 16-bit integer: \"40000\""},
        {"a number that is not one",
         catalogue({{1, 3, 5, 150, 120, 30, 4, 0}})
             .replace(catalogue({{1, 3, 5, 150, 120, 30, 4, 0}}).find("<Flag>1</Flag>"), 14, "<Flag>1.5</Flag>"),
         {},
         "catalogue row 1: Flag is not a 16-bit integer"},
        {"a number with two signs",
         catalogue({{1, 3, 5, 150, 120, 30, 4, 0}, {2, 2, 4, 160, 100, 30, 6, 0}})
             .replace(catalogue({{1, 3, 5, 150, 120, 30, 4, 0}}).find("<RemainingWickets>4<") + 18, 1, "+-5"),
         {},
         "catalogue row 1: RemainingWickets is not a 16-bit integer: \"+-5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored count would unlock three rows if the load got that far.
        MatchGame g(Setup::withCatalogue(c.xml, Json{{"unlockedMatches", 3}}));
        Json st = g.state();
        // The kept rows still show 0 although three are stored as unlocked, because raising comes
        // after the last row has been read.
        EXPECT_EQ(locks(st["Singleton"]), c.locks);
        auto lines = g.log();
        EXPECT_TRUE(contains(lines, c.error)) << "no log line with: " << c.error;
        EXPECT_FALSE(contains(lines, "unlockedMatches: 3")) << "the count step is not reached";
    }
}

}  // namespace
