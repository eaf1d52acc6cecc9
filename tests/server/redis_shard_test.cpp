// One Redis as one shard of a split store: ids name their shard, a Redis refuses to be opened as
// another shard than it holds, record orders follow time across Redis processes, another
// shard counts the entries above a caller's, and an address's registrations of a day are taken
// one slot at a time.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "redis_connection.hpp"
#include "redis_store.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using leaderboard::PersonalBoards;
using leaderboard::PersonalEntry;
using leaderboard::RedisShard;
using leaderboard::RedisStore;
using leaderboard::Verdict;
using leaderboard::redis::Connection;

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::int64_t today() { return now() / 86400; }

std::string text(const redisReply* reply) { return std::string(reply->str, reply->len); }
std::string text(const leaderboard::redis::Reply& reply) { return text(reply.get()); }

std::string packed(long long runs, long long balls) { return std::to_string(runs * 131072 + (131071 - balls)); }

// Registers players and records their scores on one store, each write with a fresh stamp.
class Writer {
public:
    explicit Writer(RedisStore& store) : store_(store) {}

    leaderboard::PlayerRecord add(const std::string& uid) {
        const auto r = store_.register_device(uid, "player " + uid, "key-" + uid, "127.0.0.1", now(), caps_);
        EXPECT_EQ(r.verdict, Verdict::accepted);
        return r.player;
    }

    void best(const leaderboard::PlayerRecord& p, int level, long long runs, long long balls,
              std::int64_t day = today()) {
        const leaderboard::WriteOrigin origin{
            p.id, p.key, "127.0.0.1", "/update_personal_score", std::to_string(++stamp_), now()};
        EXPECT_EQ(store_.add_personal_score(level, runs, balls, day, origin, caps_).verdict, Verdict::accepted);
    }

private:
    RedisStore& store_;
    leaderboard::WriteCaps caps_;
    long long stamp_ = 30000000000000000;
};

TEST(RedisShard, NewPlayersAndSeededOnesGetIdsThatNameTheirShard) {
    const RedisProcess redis;
    Connection raw(redis.address());
    for (const auto shard : {RedisShard{0, 1}, RedisShard{1, 3}, RedisShard{0, 3}, RedisShard{2, 3}}) {
        SCOPED_TRACE(std::to_string(shard.index) + "/" + std::to_string(shard.count));
        raw.command({"FLUSHALL"});
        RedisStore store(redis.address(), 1, 86400, shard);
        Writer writer(store);
        std::vector<std::string> ids;
        for (const auto* uid : {"a", "b", "c"}) ids.push_back(writer.add(uid).id);
        // The n-th new player of the shard is n * count + index: on a store of its own, 1, 2, 3.
        const auto id = [&](int n) { return std::to_string(n * shard.count + shard.index); };
        EXPECT_EQ(ids, (std::vector<std::string>{id(1), id(2), id(3)}));
        EXPECT_EQ(writer.add("b").id, id(2));  // a known device keeps its player

        store.seed_players(4, 1, today());
        std::set<std::string> seeded;
        const auto members = raw.command({"HKEYS", "{lb}:member:all:1"});
        for (std::size_t i = 0; i < members->elements; ++i) seeded.insert(text(members->element[i]));
        EXPECT_EQ(seeded, (std::set<std::string>{id(4), id(5), id(6), id(7)}));
        EXPECT_EQ(writer.add("d").id, id(8));
    }
}

TEST(RedisShard, ARedisRefusesToOpenAsAnotherShardThanItHolds) {
    const RedisProcess redis;
    Connection raw(redis.address());
    const auto open = [&](RedisShard shard) { return RedisStore(redis.address(), 1, 86400, shard); };
    const auto with_players = [&] {
        // Players as a version without shards left them.
        raw.command({"HSET", "{lb}:devices", "device-1", "1"});
        raw.command({"HSET", "{lb}:names", "1", "veteran"});
        raw.command({"SET", "{lb}:next_id", "1"});
    };
    struct Case {
        const char* what;
        std::function<void()> before;  // on an empty Redis
        RedisShard shard;
        std::vector<std::string> refusal;  // what the error names; empty: opens
        const char* layout_after;
    };
    const std::vector<Case> cases{
        {"an empty Redis takes the layout", [] {}, {1, 3}, {}, "1/3"},
        {"the same shard again",
         [&] {
             open({1, 3});
         },
         {1, 3},
         {},
         "1/3"},
        {"the same Redis given twice",
         [&] {
             open({0, 2});
         },
         {1, 2},
         {"0/2", "1/2"},
         "0/2"},
        {"a store of its own split",
         [&] {
             open({0, 1});
         },
         {0, 2},
         {"0/1", "0/2"},
         "0/1"},
        {"a shard opened as a store of its own",
         [&] {
             open({1, 2});
         },
         {0, 1},
         {"1/2", "0/1"},
         "1/2"},
        {"players of a version without shards, split", with_players, {0, 2}, {"holds players", "0/2"}, ""},
        {"players of a version without shards, whole", with_players, {0, 1}, {}, "0/1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        raw.command({"FLUSHALL"});
        c.before();
        if (c.refusal.empty()) {
            EXPECT_NO_THROW(open(c.shard));
        } else {
            try {
                open(c.shard);
                ADD_FAILURE() << "opened";
            } catch (const leaderboard::StoreError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("127.0.0.1:" + std::to_string(redis.port())), std::string::npos) << message;
                for (const auto& part : c.refusal) EXPECT_NE(message.find(part), std::string::npos) << message;
            }
        }
        const auto layout = raw.command({"GET", "{lb}:shard"});
        EXPECT_EQ(layout->type == REDIS_REPLY_STRING ? text(layout) : "", c.layout_after);
    }
    for (const auto shard : {RedisShard{2, 2}, RedisShard{-1, 2}, RedisShard{0, 0}}) {
        EXPECT_THROW(open(shard), leaderboard::StoreError);
    }
}

const int level_one[] = {1};

// The order of each top entry of level 1's all-time board, by player name.
std::vector<std::pair<std::string, long long>> all_time_orders(RedisStore& store) {
    std::vector<std::pair<std::string, long long>> orders;
    const auto boards = store.personal_boards("", today(), level_one, 10);
    for (const auto& e : boards.all_time[0].top) {
        EXPECT_EQ(e.order.size(), 15u) << e.order;
        orders.emplace_back(e.name, std::stoll(e.order));
    }
    return orders;
}

TEST(RedisShard, RecordOrdersFollowRecordTimeAcrossRedisProcessesAndNeverGoBack) {
    const RedisProcess first_redis, second_redis;
    RedisStore first(first_redis.address(), 1, 86400, {0, 2});
    RedisStore second(second_redis.address(), 1, 86400, {1, 2});
    Writer on_first(first), on_second(second);
    const auto early = on_second.add("early"), middle = on_first.add("middle"), late = on_second.add("late");
    on_second.best(early, 1, 50, 20);
    on_first.best(middle, 1, 50, 20);
    on_second.best(late, 1, 50, 20);

    const auto firsts = all_time_orders(first), seconds = all_time_orders(second);
    ASSERT_EQ(firsts.size(), 1u);
    ASSERT_EQ(seconds.size(), 2u);
    EXPECT_EQ(seconds[0].first, "player early");  // equal scores: the earlier record first
    // Larger is earlier, whichever Redis took the record.
    EXPECT_GT(seconds[0].second, firsts[0].second);
    EXPECT_GT(firsts[0].second, seconds[1].second);

    // A Redis whose last seq is ahead of its clock (it was moved, or the clock was set back)
    // carries on from that seq.
    Connection raw(first_redis.address());
    raw.command({"SET", "{lb}:seq", "900000000000000"});
    on_first.best(on_first.add("ahead"), 1, 40, 20);
    on_first.best(on_first.add("after"), 1, 30, 20);
    const auto orders = all_time_orders(first);
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[1], std::make_pair(std::string("player ahead"), 999999999999999LL - 900000000000001LL));
    EXPECT_EQ(orders[2], std::make_pair(std::string("player after"), 999999999999999LL - 900000000000002LL));
}

// A caller's entry as its own shard would hand it on.
PersonalBoards home_with(long long runs, long long balls, const std::string& order) {
    PersonalBoards home;
    home.daily.resize(1);
    home.all_time.resize(1);
    home.all_time[0].own = leaderboard::OwnEntry{PersonalEntry{"caller", runs, balls, order}, 1};
    return home;
}

TEST(RedisShard, AnotherShardCountsTheHigherScoresAndTheEarlierRecordsOfEqualScoreAboveTheCaller) {
    const RedisProcess redis;
    Connection raw(redis.address());
    RedisStore store(redis.address(), 1, 86400, {1, 2});
    constexpr long long caller_order = 500000000000000;
    struct Case {
        int earlier, later;  // ties on the caller's score recorded before and after it
        int same;            // ties with the caller's very order (another shard's same microsecond)
    };
    // Odd and even tie counts, ties only on one side, and long runs of them: a few earlier ties
    // are counted as read (also when many later ones follow), and runs of earlier ties longer
    // than what is read at once (16) are searched, so every step of the search is taken.
    for (const auto c : {Case{0, 0, 0}, Case{0, 5, 0}, Case{5, 0, 0}, Case{3, 4, 0}, Case{1, 1, 1}, Case{2, 40, 0},
                         Case{15, 20, 1}, Case{16, 0, 0}, Case{16, 1, 0}, Case{17, 12, 2}, Case{64, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.earlier) + " earlier, " + std::to_string(c.later) + " later, " +
                     std::to_string(c.same) + " same");
        raw.command({"DEL", "{lb}:best:all:1"});
        int id = 1;
        const auto entry = [&](const std::string& score, long long order) {
            char member[64];
            std::snprintf(member, sizeof member, "%015lld:%d", order, 2 * id++ + 1);
            raw.command({"ZADD", "{lb}:best:all:1", score, member});
        };
        for (int i = 0; i < 2; ++i) entry(packed(51, 40), 100 + i);              // more runs, recorded later
        entry(packed(50, 19), 200);                                              // fewer balls
        for (int i = 0; i < 3; ++i) entry(packed(50, 21), 900000000000000 + i);  // more balls, earlier
        entry(packed(49, 1), 999999999999999);
        for (int i = 0; i < c.earlier; ++i) entry(packed(50, 20), caller_order + 1 + i * 1000);
        for (int i = 0; i < c.later; ++i) entry(packed(50, 20), caller_order - 1 - i * 1000);
        for (int i = 0; i < c.same; ++i) entry(packed(50, 20), caller_order);
        raw.command({"INCR", "{lb}:boards_version"});

        const auto above = store.boards_above(today(), level_one, 3, home_with(50, 20, std::to_string(caller_order)));
        ASSERT_TRUE(above.all_time[0].own.has_value());
        EXPECT_EQ(above.all_time[0].own->rank, 3 + c.earlier);
        EXPECT_EQ(above.all_time[0].own->entry.name, "caller");
        EXPECT_FALSE(above.daily[0].own.has_value());  // no entry of the caller's: nothing counted
        ASSERT_EQ(above.all_time[0].top.size(), 3u);   // this shard's own top entries
        EXPECT_EQ(above.all_time[0].top[0].runs, 51);
        EXPECT_EQ(above.all_time[0].top[0].order, "000000000000101");
        EXPECT_EQ(above.all_time[0].top[2].balls, 19);
    }
}

TEST(RedisShard, APlayersRankOverTwoShardsCountsEachDailyBoardOfItsOwnDayOnly) {
    const RedisProcess home_redis, other_redis;
    RedisStore home(home_redis.address(), 1, 86400, {0, 2});
    RedisStore other(other_redis.address(), 1, 86400, {1, 2});
    Writer on_home(home), on_other(other);
    const auto rival = on_other.add("rival"), yesterday_star = on_other.add("yesterday"),
               caller = on_home.add("caller"), slower = on_home.add("slower");
    on_other.best(rival, 1, 50, 20);  // equal to the caller's, recorded first
    on_other.best(yesterday_star, 1, 90, 10, today() - 1);
    on_other.best(rival, 3, 10, 6);  // a level the caller has no entry on
    on_home.best(caller, 1, 50, 20);
    on_home.best(slower, 1, 50, 30);

    const int levels[] = {1, 3};
    const auto own = home.personal_boards(caller.id, today(), levels, 5);
    ASSERT_TRUE(own.daily[0].own.has_value());
    EXPECT_EQ(own.daily[0].own->rank, 1);
    EXPECT_EQ(own.daily[0].own->entry.order.size(), 15u);
    const auto above = other.boards_above(today(), levels, 5, own);
    // Today's board: the rival only; all time: the rival and yesterday's best.
    ASSERT_TRUE(above.daily[0].own && above.all_time[0].own);
    EXPECT_EQ(above.daily[0].own->rank, 1);
    EXPECT_EQ(above.all_time[0].own->rank, 2);
    EXPECT_EQ(above.daily[0].own->entry.runs, 50);
    EXPECT_FALSE(above.daily[1].own || above.all_time[1].own);
    ASSERT_EQ(above.daily[1].top.size(), 1u);
    EXPECT_EQ(above.daily[1].top[0].name, "player rival");
    ASSERT_EQ(above.all_time[0].top.size(), 2u);
    EXPECT_EQ(above.all_time[0].top[0].name, "player yesterday");

    // A new best on the other shard shows in its next answer (its top entries are cached only
    // while no best changes).
    on_other.best(on_other.add("newcomer"), 1, 60, 30);
    const auto again = other.boards_above(today(), levels, 5, own);
    EXPECT_EQ(again.daily[0].own->rank, 2);
    EXPECT_EQ(again.daily[0].top.size(), 2u);
}

long long evalsha_calls(Connection& redis) {
    const auto stats = text(redis.command({"INFO", "commandstats"}));
    const auto at = stats.find("cmdstat_evalsha:calls=");
    return at == std::string::npos ? 0 : std::stoll(stats.substr(at + 22));
}

TEST(RedisShard, OwnReadsAndReadsForOtherShardsThatMeetInOneBatchAreOneScriptRun) {
    const RedisProcess redis;
    Connection raw(redis.address());
    RedisStore store(redis.address(), 1, 86400, {1, 2});
    Writer writer(store);
    const auto first = writer.add("first"), second = writer.add("second");
    writer.best(first, 1, 60, 10);
    writer.best(second, 1, 40, 10);
    store.personal_boards(first.id, today(), level_one, 5);  // Redis knows the script now

    const auto before = evalsha_calls(raw);
    raw.command({"CLIENT", "PAUSE", "500"});
    std::counting_semaphore<8> answered{0};
    // Redis holds this one, so the reads below queue up as the next batch.
    store.async_player_keys(first.id, [&](std::vector<std::string>, std::exception_ptr) { answered.release(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    PersonalBoards own, above, odd;
    const auto keep = [&](PersonalBoards& into) {
        return [&](PersonalBoards boards, std::exception_ptr error) {
            if (!error) into = std::move(boards);
            answered.release();
        };
    };
    store.async_personal_boards(second.id, today(), level_one, 5, keep(own));
    store.async_boards_above(today(), level_one, 5, home_with(50, 10, "500000000000000"), keep(above));
    store.async_personal_boards("a", today(), level_one, 5, keep(odd));  // names nobody, disturbs nobody
    for (int i = 0; i < 4; ++i) answered.acquire();

    EXPECT_EQ(evalsha_calls(raw) - before, 1);
    ASSERT_TRUE(own.all_time.size() == 1 && own.all_time[0].own);
    EXPECT_EQ(own.all_time[0].own->rank, 2);
    ASSERT_TRUE(above.all_time.size() == 1 && above.all_time[0].own);
    EXPECT_EQ(above.all_time[0].own->rank, 1);
    EXPECT_EQ(above.all_time[0].top.size(), 2u);
    ASSERT_EQ(odd.all_time.size(), 1u);
    EXPECT_FALSE(odd.all_time[0].own.has_value());
    EXPECT_EQ(odd.all_time[0].top.size(), 2u);
}

TEST(RedisShard, AddressSlotsAreTakenUpToTheCapAndCountWithTheShardsRegistrations) {
    const RedisProcess redis;
    RedisStore store(redis.address(), 1, 86400, {0, 3});
    const auto take = [&](const std::string& address, std::int64_t at, std::int64_t cap) {
        return leaderboard::wait_for<bool>(
            [&](leaderboard::Done<bool> done) { store.async_take_address_slot(address, at, cap, std::move(done)); });
    };
    const auto known = [&](const std::string& uid) {
        return leaderboard::wait_for<bool>(
            [&](leaderboard::Done<bool> done) { store.async_device_known(uid, std::move(done)); });
    };
    const auto t = now();
    EXPECT_TRUE(take("10.0.0.1", t, 2));
    EXPECT_TRUE(take("10.0.0.1", t, 2));
    EXPECT_FALSE(take("10.0.0.1", t, 2));
    EXPECT_TRUE(take("10.0.0.2", t, 2));          // another address
    EXPECT_TRUE(take("10.0.0.1", t + 86400, 2));  // the next UTC day
    EXPECT_FALSE(take("10.0.0.1", t, 2));

    // The registrations of the shard count the same slots.
    leaderboard::WriteCaps caps;
    caps.registrations_per_address = 2;
    EXPECT_FALSE(known("device-1"));
    EXPECT_EQ(store.register_device("device-1", "first", "k1", "10.0.0.1", t, caps).verdict, Verdict::over_address_cap);
    EXPECT_FALSE(known("device-1"));
    caps.registrations_per_address = 3;
    EXPECT_EQ(store.register_device("device-1", "first", "k1", "10.0.0.1", t, caps).verdict, Verdict::accepted);
    EXPECT_TRUE(known("device-1"));
    EXPECT_FALSE(take("10.0.0.1", t, 3));
    EXPECT_TRUE(take("10.0.0.1", t, 0));  // no cap

    Connection raw(redis.address());
    const auto key = "{lb}:registrations:" + std::to_string(t / 86400);
    EXPECT_EQ(text(raw.command({"HGET", key, "a:10.0.0.1"})), "4");
    const auto ttl = raw.command({"TTL", key})->integer;
    EXPECT_GT(ttl, 86400);
    EXPECT_LE(ttl, 2 * 86400);
}

}  // namespace
}  // namespace server_test
