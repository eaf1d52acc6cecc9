// The pieces of a store split over several Redis processes that need no Redis: where a player,
// device or address lives, the read that many requests share, and the merge of the shards'
// personal boards.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "personal_boards_merge.hpp"
#include "shard_routing.hpp"
#include "single_flight_read.hpp"

namespace leaderboard {
namespace {

TEST(ShardRouting, TextHashIsSixtyFourBitFnv1a) {
    // Published test values of 64-bit FNV-1a.
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
    // Bytes past 0x7f count as unsigned.
    EXPECT_EQ(fnv1a64("\xff"), (14695981039346656037ull ^ 0xffull) * 1099511628211ull);
    EXPECT_EQ(shard_of_text("foobar", 3), static_cast<int>(0x85944171f73967e8ull % 3));
}

TEST(ShardRouting, PlayersLiveOnTheirIdModuloTheCount) {
    const struct {
        const char* id;
        int count;
        int shard;
    } cases[] = {
        {"7", 3, 1},
        {"9", 3, 0},
        {"11", 2, 1},
        {"18446744073709551615", 3, 0},
        {"5", 1, 0},
        // Not a player id: shard 0, which knows no such player either.
        {"", 3, 0},
        {"-4", 3, 0},
        {"4x", 3, 0},
        {"18446744073709551616", 3, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(shard_of_player(c.id, c.count), c.shard) << c.id;
}

// A read whose answers the test gives by hand, in the order the reads were sent.
struct ManualRead {
    std::vector<Done<int>> sent;
    SingleFlightRead<int> read{[this](Done<int> done) { sent.push_back(std::move(done)); }};
    std::vector<int> answers;  // what each request got, in the order they were answered
    void request() {
        read.read([this](std::shared_ptr<const int> value, std::exception_ptr error) {
            answers.push_back(error ? -1 : *value);
        });
    }
};

TEST(SingleFlightRead, RequestsJoinOnlyAReadThatStartsAfterThem) {
    ManualRead r;
    r.request();  // sends read 1
    r.request();  // read 1 is out: waits for the next
    r.request();
    ASSERT_EQ(r.sent.size(), 1u);
    r.sent[0](10, nullptr);  // answers the first only, and sends read 2 for the other two
    EXPECT_EQ(r.answers, (std::vector<int>{10}));
    ASSERT_EQ(r.sent.size(), 2u);
    r.request();  // arrives while read 2 is out
    r.sent[1](20, nullptr);
    EXPECT_EQ(r.answers, (std::vector<int>{10, 20, 20}));
    ASSERT_EQ(r.sent.size(), 3u);
    r.sent[2](30, nullptr);
    EXPECT_EQ(r.answers, (std::vector<int>{10, 20, 20, 30}));
    // Nobody waits: nothing more is sent until the next request.
    EXPECT_EQ(r.sent.size(), 3u);
    r.request();
    EXPECT_EQ(r.sent.size(), 4u);
}

TEST(SingleFlightRead, AFailedReadFailsItsRequestsAndTheNextReadStillGoes) {
    ManualRead r;
    r.request();
    r.request();
    r.sent[0](0, std::make_exception_ptr(StoreError("down")));
    EXPECT_EQ(r.answers, (std::vector<int>{-1}));
    ASSERT_EQ(r.sent.size(), 2u);
    r.sent[1](5, nullptr);
    EXPECT_EQ(r.answers, (std::vector<int>{-1, 5}));
}

TEST(SingleFlightRead, AReadAnsweredAtOnceServesEachRequest) {
    int reads = 0;
    SingleFlightRead<int> read([&](Done<int> done) { done(++reads, nullptr); });
    std::vector<int> answers;
    for (int i = 0; i < 3; ++i)
        read.read([&](std::shared_ptr<const int> value, std::exception_ptr) { answers.push_back(*value); });
    EXPECT_EQ(answers, (std::vector<int>{1, 2, 3}));
}

PersonalEntry entry(const char* name, std::int64_t runs, std::int64_t balls, const char* order) {
    return PersonalEntry{name, runs, balls, order};
}

std::vector<std::string> names(const PersonalBoard& board) {
    std::vector<std::string> out;
    for (const auto& e : board.top) out.push_back(e.name);
    return out;
}

// One board on each list (one level): daily and all-time.
PersonalBoards boards(PersonalBoard daily, PersonalBoard all_time) {
    return {{std::move(daily)}, {std::move(all_time)}};
}

TEST(PersonalBoardsMerge, TopEntriesMergeByRunsThenBallsThenRecordOrder) {
    // Record orders: larger is earlier.
    const PersonalBoards home =
        boards({{entry("h1", 50, 10, "999999999999990"), entry("h2", 40, 5, "999999999999980")}, {}},
               {{entry("old", 30, 9, "999999999999991")}, {}});
    const std::vector<PersonalBoards> others{
        boards({{entry("a1", 50, 10, "999999999999995"), entry("a2", 50, 9, "999999999999970")}, {}},
               {{entry("new", 30, 9, "999999999999000")}, {}}),
        boards({{entry("b1", 60, 20, "999999999999900"), entry("b2", 40, 5, "999999999999985")}, {}}, {}),
    };
    const auto merged = merge_personal_boards(home, others, 4);
    // b1 most runs; a2 fewer balls than h1 and a1; a1 recorded before h1; b2 and h2 are cut.
    EXPECT_EQ(names(merged.daily[0]), (std::vector<std::string>{"b1", "a2", "a1", "h1"}));
    EXPECT_EQ(names(merged.all_time[0]), (std::vector<std::string>{"old", "new"}));
    EXPECT_EQ(merge_personal_boards(home, others, 0).daily[0].top.size(), 0u);
}

TEST(PersonalBoardsMerge, OwnRankAddsTheEntriesAboveOnEveryShard) {
    const auto own = [](std::int64_t rank) { return OwnEntry{entry("me", 40, 5, "999999999999980"), rank}; };
    const PersonalBoards home = boards({{}, own(3)}, {{}, std::nullopt});
    const std::vector<PersonalBoards> others{boards({{}, own(2)}, {}), boards({{}, own(0)}, {})};
    const auto merged = merge_personal_boards(home, others, 10);
    ASSERT_TRUE(merged.daily[0].own);
    EXPECT_EQ(merged.daily[0].own->rank, 5);
    EXPECT_EQ(merged.daily[0].own->entry.name, "me");
    EXPECT_FALSE(merged.all_time[0].own);  // no entry of the player's: none on the others either
}

TEST(PersonalBoardsMerge, AShardAnsweringForOtherBoardsIsAnError) {
    const PersonalBoards home = boards({}, {});
    const std::vector<PersonalBoards> others{PersonalBoards{}};
    EXPECT_THROW(merge_personal_boards(home, others, 10), StoreError);
}

}  // namespace
}  // namespace leaderboard
