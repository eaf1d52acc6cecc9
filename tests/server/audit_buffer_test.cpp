// Refused and repeated writes reach the audit record in short appends, so a flood of them never
// holds the store's single writer for long, and none of them is lost on the way.

#include "audit_buffer.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace leaderboard {
namespace {

// A store that only takes audit lines, keeping the size of every append.
class AuditOnlyStore : public Store {
public:
    std::vector<std::size_t> appends() {
        std::lock_guard lock(mutex_);
        return appends_;
    }
    std::vector<std::int64_t> times() {
        std::lock_guard lock(mutex_);
        return times_;
    }

    void append_audit(const std::vector<AuditRecord>& records, const WriteCaps&) override {
        std::lock_guard lock(mutex_);
        appends_.push_back(records.size());
        for (const auto& record : records) times_.push_back(record.time);
    }

    Registration register_device(const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::int64_t, const WriteCaps&) override {
        throw StoreError("not here");
    }
    std::vector<std::string> player_keys(const std::string&) override { throw StoreError("not here"); }
    TeamWrite add_team_score(TeamBoard, const std::string&, std::int64_t, const WriteOrigin&,
                             const WriteCaps&) override {
        throw StoreError("not here");
    }
    std::vector<TeamTotal> team_board(TeamBoard) override { throw StoreError("not here"); }
    PersonalWrite add_personal_score(int, std::int64_t, std::int64_t, std::int64_t, const WriteOrigin&,
                                     const WriteCaps&) override {
        throw StoreError("not here");
    }
    PersonalBoards personal_boards(const std::string&, std::int64_t, std::span<const int>, int) override {
        throw StoreError("not here");
    }
    void seed_players(std::int64_t, int, std::int64_t) override {}
    std::vector<AuditRecord> audit_of(const std::string&, std::int64_t, std::int64_t) override { return {}; }
    std::vector<PlayerActivity> activity(std::int64_t, std::int64_t, int) override { return {}; }
    bool set_banned(const std::string&, bool) override { return false; }
    bool delete_entries(const std::string&) override { return false; }
    void recompute_team_totals() override {}

private:
    std::mutex mutex_;
    std::vector<std::size_t> appends_;
    std::vector<std::int64_t> times_;
};

AuditRecord line(std::int64_t time) {
    AuditRecord record;
    record.time = time;
    record.verdict = "refused";
    record.reason = "signature does not match";
    return record;
}

TEST(AuditBuffer, AFloodIsAppendedInShortChunksInOrderWithNothingLost) {
    AuditOnlyStore store;
    {
        AuditBuffer buffer(store, WriteCaps{}, 20000, 128, std::chrono::seconds(10));
        for (int i = 0; i < 5000; ++i) buffer.add(line(i));
    }  // the rest goes at the stop, long before the linger is over
    const auto appends = store.appends();
    ASSERT_FALSE(appends.empty());
    for (const auto size : appends) EXPECT_LE(size, 128u);
    const auto times = store.times();
    ASSERT_EQ(times.size(), 5000u);
    for (std::size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], static_cast<std::int64_t>(i));
}

TEST(AuditBuffer, FullChunksGoAtOnceAndAPartialOneAfterItsLinger) {
    AuditOnlyStore store;
    AuditBuffer buffer(store, WriteCaps{}, 20000, 100, std::chrono::seconds(2));
    const auto appended = [&] {
        std::size_t total = 0;
        for (const auto size : store.appends()) total += size;
        return total;
    };
    const auto wait_until = [&](std::size_t total, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (appended() < total && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return appended();
    };
    for (int i = 0; i < 250; ++i) buffer.add(line(i));
    // Two full chunks without waiting for the linger; the 50 left wait for it.
    EXPECT_EQ(wait_until(200, std::chrono::milliseconds(1500)), 200u);
    EXPECT_EQ(wait_until(250, std::chrono::seconds(5)), 250u);
}

TEST(AuditBuffer, LinesPastTheBoundAreDroppedNotQueued) {
    // A store that is slow to take lines: the buffer holds at most its bound meanwhile.
    class SlowStore : public AuditOnlyStore {
    public:
        void append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            AuditOnlyStore::append_audit(records, caps);
        }
    } store;
    {
        AuditBuffer buffer(store, WriteCaps{}, 300, 100, std::chrono::seconds(10));
        for (int i = 0; i < 1000; ++i) buffer.add(line(i));
    }
    std::size_t total = 0;
    for (const auto size : store.appends()) total += size;
    // The thread may have taken one chunk before the bound was reached, never more than that.
    EXPECT_GE(total, 300u);
    EXPECT_LE(total, 400u);
}

}  // namespace
}  // namespace leaderboard
