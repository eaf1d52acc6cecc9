// What the SQLite store leaves on disk under a steady stream of writes stays bounded, and a file
// written by an earlier version keeps what it remembers.

#include <atomic>
#include <filesystem>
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

TEST(Storage, StampsRememberedInAFileKeyedByPlayerStillCountAfterItIsReKeyed) {
    const TempDir dir;
    const auto db = dir.path() / "leaderboard.db";
    const std::vector<std::string> args = without_limits({"--store", "sqlite:" + db.string()});
    const std::string stamp = "202612231015001234";
    Player player;
    auto team_score = [](const Player& p) {
        return nlohmann::json{
            {"dId", p.id}, {"hash", sha1_hex("5" + p.key)}, {"score", "5"}, {"pName", p.name}, {"tName", "Mumbai"}}
            .dump();
    };
    {
        ServiceProcess service(args);
        player = Client(service).register_player("device-1", "batter");
        ASSERT_TRUE(accepted(service.post_with_unq("/update_score", team_score(player), stamp)));
        ASSERT_EQ(service.terminate(), 0);
    }
    // The table as earlier versions made it: keyed by player, then path, then stamp.
    run_sql(db, R"sql(
CREATE TABLE old_seen(player INTEGER NOT NULL, path TEXT NOT NULL, unq TEXT NOT NULL,
  time INTEGER NOT NULL, outcome INTEGER NOT NULL, PRIMARY KEY(player, path, unq)) WITHOUT ROWID;
INSERT INTO old_seen SELECT player, path, unq, time, outcome FROM seen_requests;
DROP TABLE seen_requests;
ALTER TABLE old_seen RENAME TO seen_requests;
CREATE INDEX seen_time ON seen_requests(time);
)sql");
    ASSERT_EQ(run_sql(db, "SELECT name FROM pragma_table_info('seen_requests') WHERE pk = 1"), "player");

    ServiceProcess service(args);
    const auto again = service.post_with_unq("/update_score", team_score(player), stamp);
    ASSERT_TRUE(accepted(again));
    EXPECT_EQ(team_rows(again).at(0), (TeamRow{"Mumbai", "5"})) << "the retry was counted again";
    EXPECT_EQ(run_sql(db, "SELECT name FROM pragma_table_info('seen_requests') WHERE pk = 1"), "unq");
    EXPECT_EQ(run_sql(db, "SELECT COUNT(*) FROM seen_requests"), "1");
}

}  // namespace
}  // namespace server_test
