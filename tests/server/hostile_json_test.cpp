// JSON from outside nested far past any real document: request bodies, the feed file and
// the teams file are refused while parsing, never walked.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "bounded_json.hpp"
#include "clock.hpp"
#include "feed.hpp"
#include "leaderboard_service.hpp"
#include "sqlite_store.hpp"
#include "teams.hpp"

namespace leaderboard {
namespace {

// Opens and closes the same number of arrays, so deep(2) is "[[]]": well-formed JSON whose only
// oddity is its depth.
std::string deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

struct TempDir {
    TempDir() {
        path = std::filesystem::temp_directory_path() / ("hostile-json-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The error_code overload reports failure through ec instead of throwing, which matters
        // because an exception leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

struct FixedClock final : Clock {
    std::int64_t now_utc_seconds() const override { return 1'700'000'000; }
};

TEST(BoundedJson, RefusesNestingPastTheLimit) {
    // Both sides of the limit: 64 levels parse, 65 is the first depth refused, and text that is
    // merely cut short gets a different message.
    EXPECT_EQ(parse_bounded_json(deep(64)).error, "");
    EXPECT_EQ(parse_bounded_json(deep(65)).error, "nested deeper than 64 levels");
    EXPECT_EQ(parse_bounded_json(deep(100000)).error, "nested deeper than 64 levels");
    EXPECT_EQ(parse_bounded_json("{\"a\":").error, "not valid JSON");
}

TEST(BoundedJson, EveryEndpointRefusesADeepBodyWithoutWriting) {
    TempDir dir;
    // Declared after dir, so it is destroyed first and the database is closed before its directory
    // is removed.
    SqliteStore store((dir.path / "lb.db").string());
    FixedClock clock;
    LeaderboardService service(store, TeamLists{{"Mumbai"}, {"India"}}, clock, WriteLimits{});
    // A well-formed object with a uid and a pName, so the depth under "x" is what the 400 has to
    // come from.
    const std::string body = R"({"uid":"u1","pName":"ravi","x":)" + deep(100000) + "}";
    for (Endpoint e :
         {Endpoint::register_player, Endpoint::update_score, Endpoint::get_leaderboard, Endpoint::update_score_cwc,
          Endpoint::get_leaderboard_cwc, Endpoint::update_score_personal, Endpoint::get_leaderboard_personal}) {
        SCOPED_TRACE(static_cast<int>(e));
        Reply reply = service.handle(e, body, "127.0.0.1");
        EXPECT_EQ(reply.status, 400);
        EXPECT_NE(reply.body.find("nested deeper than 64 levels"), std::string::npos) << reply.body;
    }
    // A 400 alone would not show that registration left no trace, so the store itself is asked.
    EXPECT_TRUE(store.player_keys("1").empty()) << "nothing was registered";
}

TEST(BoundedJson, StartFilesThatAreDeepHugeOrNotRegularStopTheStart) {
    TempDir dir;
    auto write = [&](const char* name, const std::string& text) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed on.
        std::ofstream(dir.path / name) << text;
        return (dir.path / name).string();
    };
    const std::string fifo = (dir.path / "fifo").string();
    // Opening a FIFO to read normally blocks until a writer appears, and none ever does here, so a
    // loader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string path;
        // Matched as a substring, so a loader may put more text around it.
        const char* message;
    } cases[] = {
        {"deep", write("deep.json", R"({"on":)" + deep(100000) + "}"), "nested deeper than 64 levels"},
        {"huge", write("huge.json", R"({"on":")" + std::string(max_json_file_bytes, 'x') + "\"}"), "larger than"},
        {"fifo", fifo, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Feed feed(c.path);
            // Reached only if the constructor did not throw. It records the failure and carries
            // on, so the teams loader is still tried with the same file.
            ADD_FAILURE() << "the feed file was taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        try {
            load_team_lists(c.path);
            ADD_FAILURE() << "the teams file was taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace leaderboard
