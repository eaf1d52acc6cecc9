// Replay stamps on Redis live in one hash per span of the replay window: a retry is still known
// in the span after its own, and a span's hash is dropped once no window reaches back to it, so
// stamps do not pile up.

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

#include "redis_connection.hpp"
#include "redis_store.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::redis::Connection;
using namespace std::chrono_literals;

// Redis's clock, which the spans are counted by, in microseconds.
long long redis_micros(Connection& redis) {
    const auto time = redis.command({"TIME"});
    return std::stoll(std::string(time->element[0]->str, time->element[0]->len)) * 1000000 +
           std::stoll(std::string(time->element[1]->str, time->element[1]->len));
}

// Sleeps until Redis's clock is at offset microseconds into a span of two seconds; returns
// that span's number.
long long at_offset_in_span(Connection& redis, long long offset) {
    constexpr long long span = 2000000;
    const auto now = redis_micros(redis);
    auto target = now / span * span + offset;
    if (target <= now) target += span;
    std::this_thread::sleep_for(std::chrono::microseconds(target - now));
    return target / span;
}

TEST(RedisStamps, ARetryIsKnownInTheNextSpanAndItsSpanIsDroppedTwoSpansLater) {
    const RedisProcess redis;
    Connection raw(redis.address());
    leaderboard::RedisStore store(redis.address(), 1, 2);
    leaderboard::WriteCaps caps;
    caps.replay_window_seconds = 2;
    const auto now = static_cast<std::int64_t>(std::time(nullptr));
    const auto player = store.register_device("device-1", "stamper", "key1", "127.0.0.1", now, caps).player;
    const leaderboard::WriteOrigin origin{player.id, "key1", "127.0.0.1", "/update_score", "30000000000000001", now};
    const auto send = [&] { return store.add_team_score(leaderboard::TeamBoard::league, "Pune", 5, origin, caps); };
    const auto span_hash = [](long long span) { return "{lb}:stamps:2:" + std::to_string(span); };
    const auto pune = [](const leaderboard::TeamWrite& write) {
        return write.totals.size() == 1 && write.totals[0].team == "Pune" ? write.totals[0].score : -1;
    };

    // Sent late in a span, retried early in the next one: counted once.
    const auto first_span = at_offset_in_span(raw, 1600000);
    EXPECT_EQ(send().verdict, leaderboard::Verdict::accepted);
    ASSERT_EQ(at_offset_in_span(raw, 400000), first_span + 1);
    const auto retry = send();
    EXPECT_EQ(retry.verdict, leaderboard::Verdict::repeated);
    EXPECT_EQ(pune(retry), 5);
    EXPECT_EQ(raw.command({"EXISTS", span_hash(first_span)})->integer, 1);

    // Two spans on, no window reaches back to the first: the stamp is forgotten (the same
    // request counts again) and the first span's hash is gone.
    ASSERT_EQ(at_offset_in_span(raw, 400000), first_span + 2);
    const auto later = send();
    EXPECT_EQ(later.verdict, leaderboard::Verdict::accepted);
    EXPECT_EQ(pune(later), 10);
    EXPECT_EQ(raw.command({"EXISTS", span_hash(first_span)})->integer, 0);
}

}  // namespace
}  // namespace server_test
