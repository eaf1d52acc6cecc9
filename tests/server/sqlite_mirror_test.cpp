// The SQLite writer keeps what its checks and replies read in memory; what another process
// writes to the file (the operator's commands) shows at once all the same.

#include <gtest/gtest.h>

#include "store_fixture.hpp"

namespace server_test {
namespace {

TEST(SqliteMirror, WritesAfterAnotherProcessChangedTheFileSeeItsChanges) {
    const TempDir dir;
    const std::string store = "sqlite:" + (dir.path() / "leaderboard.db").string();
    const ServiceProcess service(without_limits({"--store", store}));
    const Client client(service);
    const auto honest = client.register_player("device-h", "honest");
    const auto vandal = client.register_player("device-v", "vandal");
    ASSERT_TRUE(accepted(client.team_score(false, vandal, "100", "Delhi")));
    ASSERT_EQ(team_rows(client.team_score(false, honest, "5", "Delhi")).at(0), (TeamRow{"Delhi", "105"}));

    // The ban rebuilds the totals without the vandal's runs, from a process of its own.
    const auto ban = run_service_to_exit({"admin", "--store", store, "ban", vandal.id});
    ASSERT_EQ(ban.exit_code, 0) << ban.stderr_text;
    EXPECT_EQ(team_rows(client.team_score(false, honest, "1", "Delhi")).at(0), (TeamRow{"Delhi", "6"}));
    EXPECT_EQ(client.team_score(false, vandal, "1", "Delhi").body.value("message", ""), "player is banned");

    const auto unban = run_service_to_exit({"admin", "--store", store, "unban", vandal.id});
    ASSERT_EQ(unban.exit_code, 0) << unban.stderr_text;
    EXPECT_TRUE(accepted(client.team_score(false, vandal, "1", "Delhi")));
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "107"}));
}

}  // namespace
}  // namespace server_test
