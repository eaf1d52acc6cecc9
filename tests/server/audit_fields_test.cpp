// The audit record keeps every field of an accepted write, and a refusal over a daily cap
// leaves the day's counts as they were, even for the day's first submission.

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using AuditFields = StoreTest;

// Writes go through the running service, while the history is read by a separate admin process on
// the same store.
TEST_P(AuditFields, HistoryShowsEachAcceptedWriteWithItsFields) {
    const auto service = start();
    const Client client(*service);
    const auto player = client.register_player("device-audit", "recorded");
    ASSERT_TRUE(accepted(client.team_score(false, player, "12", "Delhi")));
    ASSERT_TRUE(accepted(client.team_score(true, player, "7", "India")));
    ASSERT_TRUE(accepted(client.personal_score(player, 40, 30, 3)));

    const auto history = run_service_to_exit({"admin", "--store", store_spec(), "history", player.id});
    ASSERT_EQ(history.exit_code, 0) << history.stderr_text;
    // Team scores carry no balls or level, so both are recorded as -1. A personal score has no
    // team, which leaves two spaces before "score".
    for (const auto* line :
         {"127.0.0.1 /update_score league Delhi score 12 balls -1 level -1 accepted",
          "127.0.0.1 /update_score_cwc worldcup India score 7 balls -1 level -1 accepted",
          "127.0.0.1 /update_score_personal personal  score 40 balls 30 level 3 accepted", "new player \"recorded\""}) {
        EXPECT_NE(history.stdout_text.find(line), std::string::npos) << line << "\n" << history.stdout_text;
    }
}

// With caps of 2 scores and 100 runs, 101 is refused, then 100 and 0 fit exactly and the third
// score breaks the count cap. Had the refusal been counted, either the 100 or the first 0 would
// have been refused.
TEST_P(AuditFields, TheDaysFirstSubmissionOverTheRunsCapCountsNothing) {
    const auto service = start({"--team-daily-count", "2", "--team-daily-runs", "100"});
    const Client client(*service);
    const auto player = client.register_player("device-capped", "capped");
    const auto over = client.team_score(false, player, "101", "Delhi");
    EXPECT_EQ(over.body.value("message", ""), "too many team runs from this player today");
    ASSERT_TRUE(accepted(client.team_score(false, player, "100", "Delhi")));
    ASSERT_TRUE(accepted(client.team_score(false, player, "0", "Delhi")));
    EXPECT_EQ(client.team_score(false, player, "0", "Delhi").body.value("message", ""),
              "too many team scores from this player today");
    // 100 + 0: the refused 101 did not reach the board either.
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "100"}));
}

RUN_ON_EVERY_STORE(AuditFields);

}  // namespace
}  // namespace server_test
