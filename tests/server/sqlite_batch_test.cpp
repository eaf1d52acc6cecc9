// The SQLite writer keeps a batch's audit lines, team additions and daily counts in memory until
// the batch commits. The operator's commands, queued among the writes, must see every write
// before them and leave theirs for the writes after: nothing lost, doubled or reordered.

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <numeric>
#include <thread>

#include "service_process.hpp"
#include "sqlite_store.hpp"

namespace leaderboard {
namespace {

constexpr std::int64_t now = 1'800'000'000;
constexpr std::int64_t far_future = now + 365 * 86400;

struct Submitted {
    int player;  // 0 or 1
    std::int64_t score;
    Verdict verdict = Verdict::accepted;
};

TEST(SqliteBatch, CommandsAmongQueuedWritesSeeEveryEarlierWriteAndKeepEveryLaterOne) {
    const server_test::TempDir dir;
    SqliteStore store((dir.path() / "leaderboard.db").string());
    WriteCaps caps;
    caps.team_daily_count = 400;  // each player passes it: the count decides which are accepted
    caps.team_daily_runs = 1'000'000;
    std::vector<PlayerRecord> players;
    for (const char* uid : {"device-honest", "device-vandal"}) {
        const auto r = store.register_device(uid, "player", std::string("key-") + uid, "10.0.0.1", now, caps);
        ASSERT_EQ(r.verdict, Verdict::accepted);
        players.push_back(r.player);
    }

    // Writes stream into the queue while the vandal is banned, the totals recomputed and the
    // ban lifted from another thread, so those commands land inside batches of writes.
    constexpr int writes = 1200;
    std::vector<Submitted> submitted(writes);
    std::mutex mutex;
    std::condition_variable cv;
    int answered = 0;
    std::atomic<int> posted{0};
    std::thread operator_thread([&] {
        for (const int at : {writes / 4, writes / 2, 3 * writes / 4}) {
            while (posted < at) std::this_thread::yield();
            if (at == writes / 2) {
                store.recompute_team_totals();
            } else {
                EXPECT_TRUE(store.set_banned(players[1].id, at == writes / 4));
            }
        }
    });
    for (int i = 0; i < writes; ++i) {
        const int p = i % 2;
        submitted[i] = Submitted{p, 1 + i % 7};
        const WriteOrigin origin{
            players[p].id, players[p].key, "10.0.0.1", "/update_score", "stamp-" + std::to_string(i), now + i / 100};
        store.async_add_team_score(TeamBoard::league, "Delhi", submitted[i].score, origin, caps,
                                   [&, i](TeamWrite result, std::exception_ptr error) {
                                       std::lock_guard lock(mutex);
                                       submitted[i].verdict = error ? Verdict::stale_key : result.verdict;
                                       ++answered;
                                       cv.notify_all();
                                   });
        ++posted;
    }
    operator_thread.join();
    {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return answered == writes; });
    }

    std::vector<std::int64_t> accepted_scores[2];
    int banned_refusals = 0;
    for (const auto& s : submitted) {
        if (s.verdict == Verdict::accepted) accepted_scores[s.player].push_back(s.score);
        if (s.verdict == Verdict::banned) ++banned_refusals;
        ASSERT_TRUE(s.verdict == Verdict::accepted || s.verdict == Verdict::banned ||
                    s.verdict == Verdict::over_daily_count)
            << static_cast<int>(s.verdict);
    }
    EXPECT_GT(banned_refusals, 0);
    // The daily count: exactly the cap for the player who was never refused otherwise.
    EXPECT_EQ(accepted_scores[0].size(), 400u);
    EXPECT_LE(accepted_scores[1].size(), 400u);

    // Every accepted write has its audit line, in the order the writes were queued.
    for (int p = 0; p < 2; ++p) {
        std::vector<std::int64_t> audited;
        for (const auto& r : store.audit_of(players[p].id, 0, far_future))
            if (r.verdict == "accepted" && r.board == "league") audited.push_back(r.score);
        EXPECT_EQ(audited, accepted_scores[p]) << "player " << p;
    }

    // The vandal is unbanned, so everything accepted counts; recomputing from the ledger agrees.
    const auto sum = [](const std::vector<std::int64_t>& v) { return std::accumulate(v.begin(), v.end(), 0LL); };
    const auto expected = sum(accepted_scores[0]) + sum(accepted_scores[1]);
    ASSERT_EQ(store.team_board(TeamBoard::league).size(), 1u);
    EXPECT_EQ(store.team_board(TeamBoard::league).at(0).score, expected);
    store.recompute_team_totals();
    EXPECT_EQ(store.team_board(TeamBoard::league).at(0).score, expected);
    // Banned again: the totals leave out exactly the vandal's runs.
    ASSERT_TRUE(store.set_banned(players[1].id, true));
    EXPECT_EQ(store.team_board(TeamBoard::league).at(0).score, sum(accepted_scores[0]));
}

TEST(SqliteBatch, DeletedEntriesStayDeletedWhileTheirPlayersWritesAreStillInTheBatch) {
    const server_test::TempDir dir;
    SqliteStore store((dir.path() / "leaderboard.db").string());
    const WriteCaps caps;
    const auto player = store.register_device("device-1", "player", "key-1", "10.0.0.1", now, caps).player;

    // Writes queued ahead of the deletion are in the ledger it clears; none comes back later.
    std::atomic<int> answered{0};
    std::atomic<int> accepted{0};
    constexpr int writes = 300;
    for (int i = 0; i < writes; ++i) {
        const WriteOrigin origin{player.id, player.key, "10.0.0.1", "/update_score", "s" + std::to_string(i), now};
        store.async_add_team_score(TeamBoard::league, "Delhi", 5, origin, caps,
                                   [&](TeamWrite result, std::exception_ptr error) {
                                       if (!error && result.verdict == Verdict::accepted) ++accepted;
                                       ++answered;
                                   });
    }
    ASSERT_TRUE(store.delete_entries(player.id));
    while (answered < writes) std::this_thread::yield();
    EXPECT_EQ(accepted, writes);
    // The audit record keeps every accepted write; only the entries went.
    EXPECT_EQ(store.audit_of(player.id, 0, far_future).size(), static_cast<std::size_t>(writes) + 1);  // + registration
    const auto totals = store.team_board(TeamBoard::league);
    const std::int64_t after = totals.empty() ? 0 : totals.at(0).score;
    store.recompute_team_totals();
    const auto recomputed = store.team_board(TeamBoard::league);
    EXPECT_EQ(recomputed.empty() ? 0 : recomputed.at(0).score, after);
    EXPECT_EQ(after, 0);
}

}  // namespace
}  // namespace leaderboard
