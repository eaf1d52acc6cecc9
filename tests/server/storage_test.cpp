// What the SQLite store leaves on disk under a steady stream of writes stays bounded, and a file
// written by an earlier version keeps what it remembers.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "store_fixture.hpp"

namespace server_test {
namespace {

using namespace std::chrono_literals;

TEST(Storage, TheWriteAheadLogStaysUnderItsLimitWhileWritesKeepComing) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    const auto wal = dir.path() / "leaderboard.db-wal";
    const ServiceProcess service(without_limits({"--store", "sqlite:" + db.string(), "--wal-limit-mb", "2"}));
    const Client client(service);

    constexpr int writers = 6;
    constexpr int writes_each = 900;  // several KiB of log each: well past the limit in all
    std::vector<Player> players;
    for (int i = 0; i < writers; ++i)
        players.push_back(client.register_player("device-" + std::to_string(i), "writer"));

    std::atomic<bool> done{false};
    std::atomic<int> accepted_writes{0};
    std::uintmax_t largest = 0;
    std::thread watcher([&] {
        while (!done) {
            std::error_code ignored;
            const auto size = std::filesystem::file_size(wal, ignored);
            if (!ignored) largest = std::max(largest, size);
            std::this_thread::sleep_for(2ms);
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < writes_each; ++i) {
                // Alternating kinds, and a board read now and then to hold readers on the log.
                const bool ok = i % 2 == 0
                                    ? accepted(client.team_score(false, players[w], std::to_string(i % 50), "Delhi"))
                                    : accepted(client.personal_score(players[w], i % 300, 300, 5));
                if (ok) ++accepted_writes;
                if (i % 16 == 0) client.personal_boards(players[w].id);
            }
        });
    }
    for (auto& t : threads) t.join();
    done = true;
    watcher.join();

    EXPECT_EQ(accepted_writes, writers * writes_each);
    EXPECT_LE(largest, std::uintmax_t{2} << 20) << "largest write-ahead log: " << largest << " bytes";
    EXPECT_GT(largest, 0u) << "the log was never seen";
}

// Runs fixed SQL on the file and returns the first column of the last row, as text.
std::string run_sql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string last;
    char* error = nullptr;
    const auto keep = [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql, keep, &last, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return last;
}

std::string team_score_body(const Player& p, int score, const std::string& team = "Mumbai") {
    return nlohmann::json{{"dId", p.id},
                          {"hash", sha1_hex(std::to_string(score) + p.key)},
                          {"score", std::to_string(score)},
                          {"pName", p.name},
                          {"tName", team}}
        .dump();
}

// Layouts of the remembered stamps that earlier versions wrote: one table indexed by time, keyed
// by the stamp first or by the player first. Each turns today's file back into that layout.
struct EarlierStampLayout {
    const char* name;
    const char* sql;
};

class StampsOfAnEarlierLayout : public ::testing::TestWithParam<EarlierStampLayout> {};

TEST_P(StampsOfAnEarlierLayout, StillCountAsRetriesOnceTheFileIsOpenedAgain) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    const std::vector<std::string> args = without_limits({"--store", "sqlite:" + db.string()});
    const std::string stamp = "202612231015001234";
    Player player;
    {
        ServiceProcess service(args);
        player = Client(service).register_player("device-1", "batter");
        ASSERT_TRUE(accepted(service.post_with_unq("/update_score", team_score_body(player, 5), stamp)));
        ASSERT_EQ(service.terminate(), 0);
    }
    run_sql(db, "DROP TABLE seen_requests_before; DROP TABLE seen_since");
    run_sql(db, GetParam().sql);
    ASSERT_EQ(run_sql(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'seen_time'"), "1");

    ServiceProcess service(args);
    const auto again = service.post_with_unq("/update_score", team_score_body(player, 5), stamp);
    ASSERT_TRUE(accepted(again));
    EXPECT_EQ(team_rows(again).at(0), (TeamRow{"Mumbai", "5"})) << "the retry was counted again";
    EXPECT_EQ(run_sql(db, "SELECT name FROM pragma_table_info('seen_requests') WHERE pk = 1"), "unq");
    EXPECT_EQ(run_sql(db, "SELECT COUNT(*) FROM seen_requests"), "1");
    EXPECT_EQ(run_sql(db, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'seen_time'"), "0");
    // A new stamp after the retry is counted, and remembered beside the old one.
    ASSERT_TRUE(accepted(service.post_with_unq("/update_score", team_score_body(player, 2), stamp + "1")));
    EXPECT_EQ(run_sql(db,
                      "SELECT (SELECT COUNT(*) FROM seen_requests) + (SELECT COUNT(*) FROM seen_requests_before) "
                      "+ (SELECT COUNT(*) FROM seen_pending)"),
              "2");
}

INSTANTIATE_TEST_SUITE_P(Storage, StampsOfAnEarlierLayout,
                         ::testing::Values(EarlierStampLayout{"KeyedByStamp", R"sql(
CREATE INDEX seen_time ON seen_requests(time);
)sql"},
                                           EarlierStampLayout{"KeyedByPlayer", R"sql(
CREATE TABLE old_seen(player INTEGER NOT NULL, path TEXT NOT NULL, unq TEXT NOT NULL,
  time INTEGER NOT NULL, outcome INTEGER NOT NULL, PRIMARY KEY(player, path, unq)) WITHOUT ROWID;
INSERT INTO old_seen SELECT player, path, unq, time, outcome FROM seen_requests;
DROP TABLE seen_requests;
ALTER TABLE old_seen RENAME TO seen_requests;
CREATE INDEX seen_time ON seen_requests(time);
)sql"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Written whole and renamed into place, so the service never reads half a number.
void set_clock(const std::filesystem::path& file, long long epoch_second) {
    const auto temp = file.string() + ".tmp";
    std::ofstream(temp) << epoch_second << "\n";
    std::filesystem::rename(temp, file);
}

TEST(Storage, AStampIsAnsweredAsARetryAcrossATurnOfTheStampTablesAndForgottenTwoTurnsOn) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    const auto clock = dir.path() / "clock";
    constexpr long long t0 = 1798070400;    // 2026-12-24T00:00:00Z; the stamps below read as that day
    constexpr long long turn = 360 + 3600;  // a six-minute window, and the hour past it
    set_clock(clock, t0);
    const ServiceProcess service(without_limits(
        {"--store", "sqlite:" + db.string(), "--clock-file", clock.string(), "--replay-window-hours", "0.1"}));
    const auto player = Client(service).register_player("device-1", "batter");
    const auto post = [&](int score, const std::string& stamp) {
        const auto reply = service.post_with_unq("/update_score", team_score_body(player, score), stamp);
        EXPECT_TRUE(accepted(reply)) << stamp;
        return team_rows(reply).at(0);
    };
    const auto remembered = [&] {
        return run_sql(db,
                       "SELECT group_concat(unq) FROM (SELECT unq FROM seen_requests UNION ALL SELECT unq FROM "
                       "seen_requests_before UNION ALL SELECT unq FROM seen_pending ORDER BY unq)");
    };

    EXPECT_EQ(post(5, "202612240000000001"), (TeamRow{"Mumbai", "5"}));
    set_clock(clock, t0 + turn - 100);
    EXPECT_EQ(post(7, "202612240000000002"), (TeamRow{"Mumbai", "12"}));
    set_clock(clock, t0 + turn + 10);  // the first write after this turns the tables
    EXPECT_EQ(post(1, "202612240000000003"), (TeamRow{"Mumbai", "13"}));
    EXPECT_EQ(post(7, "202612240000000002"), (TeamRow{"Mumbai", "13"})) << "a retry 110 s on was counted again";
    EXPECT_EQ(remembered(), "202612240000000001,202612240000000002,202612240000000003");

    set_clock(clock, t0 + 2 * turn + 20);  // the next turn drops what the first one set aside
    EXPECT_EQ(post(2, "202612240000000004"), (TeamRow{"Mumbai", "15"}));
    EXPECT_EQ(remembered(), "202612240000000004");
    EXPECT_EQ(post(2, "202612240000000004"), (TeamRow{"Mumbai", "15"}));
}

// A stamp waits in a small table (mirrored in the writer's memory) before it is folded into
// the keyed one: a second service on the file, and the service started again after a crash,
// still know it.
TEST(Storage, AStampNotYetFoldedInIsKnownToAnotherServiceOnTheFileAndAfterACrash) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    const std::vector<std::string> args = without_limits({"--store", "sqlite:" + db.string()});
    auto first = std::make_unique<ServiceProcess>(args);
    const ServiceProcess second(args);
    const auto player = Client(*first).register_player("device-1", "batter");
    // Each service prunes (and folds the waiting stamps in) at its first write, then not for a minute.
    ASSERT_TRUE(accepted(first->post_with_unq("/update_score", team_score_body(player, 1), "202612240000000001")));
    ASSERT_TRUE(accepted(second.post_with_unq("/update_score", team_score_body(player, 1), "202612240000000002")));

    const std::string stamp = "202612240000000003";
    ASSERT_EQ(team_rows(first->post_with_unq("/update_score", team_score_body(player, 5), stamp)).at(0),
              (TeamRow{"Mumbai", "7"}));
    ASSERT_EQ(run_sql(db, "SELECT group_concat(unq) FROM seen_pending"), stamp) << "the test needs it waiting";
    EXPECT_EQ(team_rows(second.post_with_unq("/update_score", team_score_body(player, 5), stamp)).at(0),
              (TeamRow{"Mumbai", "7"}))
        << "the other service counted the retry again";

    first->kill_now();
    first = std::make_unique<ServiceProcess>(args);
    EXPECT_EQ(team_rows(first->post_with_unq("/update_score", team_score_body(player, 5), stamp)).at(0),
              (TeamRow{"Mumbai", "7"}))
        << "the retry was counted again after the crash";
}

// Each service skips looking up stamps its memory says it has never folded in; a stamp another
// service on the file folded in, or that one turned the tables over, must still be found.
TEST(Storage, AStampAnotherServiceFoldedInIsStillAnsweredAsARetry) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    // A small log folds the waiting stamps in every 64.
    const std::vector<std::string> args = without_limits({"--store", "sqlite:" + db.string(), "--wal-limit-mb", "1"});
    const ServiceProcess first(args);
    const ServiceProcess second(args);
    const auto player = Client(first).register_player("device-1", "batter");
    ASSERT_TRUE(accepted(second.post_with_unq("/update_score", team_score_body(player, 1), "202612240000000001")));

    const std::string stamp = "202612240000000002";
    ASSERT_TRUE(accepted(first.post_with_unq("/update_score", team_score_body(player, 5), stamp)));
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(accepted(first.post_with_unq("/update_score", team_score_body(player, 1),
                                                 "2026122401" + std::to_string(10000000 + i))));
    }
    ASSERT_EQ(run_sql(db, ("SELECT COUNT(*) FROM seen_requests WHERE unq = '" + stamp + "'").c_str()), "1")
        << "the test needs it folded in";
    const auto before = team_rows(Client(second).team_board(false)).at(0);
    EXPECT_EQ(team_rows(second.post_with_unq("/update_score", team_score_body(player, 5), stamp)).at(0), before)
        << "the other service counted the retry again";
}

}  // namespace
}  // namespace server_test
