// The service killed with SIGKILL in the middle of a stream of submissions keeps, after a
// restart on the same file, every submission it had acknowledged, and a team total that is the
// sum of the accepted lines of the audit record.

#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

#include "sqlite_store.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using namespace std::chrono_literals;

struct Stream {
    Player player;
    long long acknowledged_sum = 0;  // team runs of acknowledged submissions
    long long in_flight = 0;         // runs of the submission without a reply when the service died
    int best_acknowledged = -1;      // highest personal runs acknowledged
    int acknowledged = 0;
};

TEST(Crash, AcknowledgedSubmissionsSurviveSigkill) {
    const TempDir dir;
    const auto args = without_limits({"--store", "sqlite:" + (dir.path() / "leaderboard.db").string()});
    auto service = std::make_unique<ServiceProcess>(args);
    const Client client(*service);

    constexpr int writers = 4;
    std::vector<Stream> streams(writers);
    for (int i = 0; i < writers; ++i)
        streams[i].player = client.register_player("device-" + std::to_string(i), "writer");

    std::atomic<int> total_acknowledged{0};
    std::vector<std::thread> threads;
    for (auto& stream : streams) {
        threads.emplace_back([&client, &stream, &total_acknowledged] {
            for (int runs = 1;; ++runs) {
                // Alternate the two kinds of write; each carries new runs.
                const bool team = runs % 2 == 1;
                stream.in_flight = team ? runs : 0;
                const auto reply = team ? client.team_score(false, stream.player, std::to_string(runs), "Delhi")
                                        : client.personal_score(stream.player, runs, runs, 1);
                if (!accepted(reply)) return;  // the service is gone
                if (team) {
                    stream.acknowledged_sum += runs;
                } else {
                    stream.best_acknowledged = runs;
                }
                stream.in_flight = 0;
                ++stream.acknowledged;
                ++total_acknowledged;
            }
        });
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (total_acknowledged < 200 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    service->kill_now();
    for (auto& t : threads) t.join();
    ASSERT_GE(total_acknowledged.load(), 200);

    // The file as the crash left it: the total, the audit record and the ledger agree.
    {
        leaderboard::SqliteStore store((dir.path() / "leaderboard.db").string());
        long long audited = 0;
        for (const auto& s : streams)
            for (const auto& r : store.audit_of(s.player.id, 0, std::numeric_limits<std::int64_t>::max()))
                if (r.verdict == "accepted" && r.board == "league") audited += r.score;
        const auto totals = store.team_board(leaderboard::TeamBoard::league);
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(totals[0].score, audited);
        store.recompute_team_totals();
        EXPECT_EQ(store.team_board(leaderboard::TeamBoard::league).at(0).score, audited);
    }

    service = std::make_unique<ServiceProcess>(args);
    const Client after(*service);
    long long acknowledged = 0;
    long long unacknowledged = 0;
    for (const auto& s : streams) {
        acknowledged += s.acknowledged_sum;
        unacknowledged += s.in_flight;
        const auto own = own_position(after.personal_boards(s.player.id), "leaderboard", 1);
        ASSERT_TRUE(own.is_object());
        EXPECT_GE(std::stoi(own.at("highscore").get<std::string>()), s.best_acknowledged);
    }
    const auto delhi = team_rows(after.team_board(false)).at(0);
    ASSERT_EQ(delhi.team, "Delhi");
    // Everything acknowledged is there; at most the unanswered requests were also written.
    EXPECT_GE(std::stoll(delhi.score), acknowledged);
    EXPECT_LE(std::stoll(delhi.score), acknowledged + unacknowledged);
}

}  // namespace
}  // namespace server_test
