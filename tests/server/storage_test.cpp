// What the SQLite store leaves on disk under a steady stream of writes stays bounded.

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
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

}  // namespace
}  // namespace server_test
