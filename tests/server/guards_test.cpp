// Rate limits, the feed and pictures, the health check, start-up errors and what reaches the log.

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "store.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

// Runs the real service against a fresh SQLite file and checks from outside what it refuses,
// serves, logs and prints when it cannot start. Four tests keep a service running and talk to it
// over HTTP; the last starts it with bad options and reads its exit code and standard error, then
// calls open_store directly for an address no command line can carry. Rate tests set a tiny refill
// and a small burst, so the allowance is a fixed number of requests and their order decides which
// is refused.
std::string sqlite_spec(const TempDir& dir) { return "sqlite:" + (dir.path() / "leaderboard.db").string(); }

// At 0.001 a second one request takes about 1000 seconds to come back, so the burst of 3 is all a
// player has during the test. The address rate of 0 keeps the other limit out of the way.
TEST(Guards, APlayerOverTheRateIsRefusedWithoutSpendingOtherPlayersAllowance) {
    const TempDir dir;
    const ServiceProcess service(
        {"--store", sqlite_spec(dir), "--player-rate", "0.001", "--player-burst", "3", "--address-rate", "0"});
    const Client client(service);
    const auto a = client.register_player("device-a", "aaa");
    const auto b = client.register_player("device-b", "bbb");

    // Forged submissions in a's name do not use up a's allowance.
    for (int i = 0; i < 5; ++i) {
        // Five forgeries are more than the burst of 3. They must come before a's own submissions:
        // if they were counted, the first genuine one below would already be refused.
        EXPECT_FALSE(accepted(client.team_score(false, Player{a.id, "wrong", a.name}, "1", "Delhi")));
    }
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(accepted(client.team_score(false, a, "10", "Delhi")));
    const auto refused = client.team_score(false, a, "10", "Delhi");
    EXPECT_EQ(refused.status, 429);
    // The default of true makes a reply without the member fail the check too.
    EXPECT_EQ(refused.body.value("result", true), false);
    EXPECT_TRUE(accepted(client.team_score(false, b, "1", "Delhi")));
    // Three accepted tens and b's single run make 31; neither the five forged runs nor the refused
    // 10 may be in the total.
    EXPECT_EQ(team_rows(client.team_board(false)).at(0), (TeamRow{"Delhi", "31"}));
}

TEST(Guards, AnAddressOverTheRateIsRefused) {
    const TempDir dir;
    const ServiceProcess service(
        {"--store", sqlite_spec(dir), "--player-rate", "0", "--address-rate", "0.001", "--address-burst", "4"});
    const Client client(service);
    for (int i = 0; i < 4; ++i) client.register_player("device-" + std::to_string(i), "ppp");
    // The four registrations above used up the burst. This one has a new uid, so only the address
    // can be over its limit, and it is posted directly because the status of the reply is needed.
    const auto refused = service.post("/register", nlohmann::json{{"uid", "device-9"}, {"pName", "ppp"}});
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("result", true), false);
    // Reads are not writes.
    EXPECT_TRUE(accepted(client.team_board(true)));
}

TEST(Guards, TheFeedPointsPicturesAtTheServiceAndTheyDownload) {
    const TempDir dir;
    const ServiceProcess service({"--store", sqlite_spec(dir)});
    httplib::Client http("127.0.0.1", service.port());
    const auto feed = http.Post("/feed", "", "application/json");  // as the game asks for it
    ASSERT_TRUE(feed);
    ASSERT_EQ(feed->status, 200);
    const auto doc = nlohmann::json::parse(feed->body);
    EXPECT_EQ(doc.at("on"), 1);
    for (const char* member : {"game_Image", "game_Image1", "game_Image2", "game_Image3", "game_Image4"}) {
        SCOPED_TRACE(member);
        const auto address = doc.at(member).get<std::string>();
        const auto prefix = service.base_url();
        // Searching from position 0 backwards can only match at the start, so this tests for a
        // prefix. The rest of the address is then the path to download.
        ASSERT_EQ(address.rfind(prefix, 0), 0u) << address;
        const auto picture = http.Get(address.substr(prefix.size()).c_str());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->status, 200);
        // A PNG file begins with the byte 0x89 followed by these three letters, so the comparison
        // skips the first byte.
        EXPECT_EQ(picture->body.substr(1, 3), "PNG");
    }
    // Picture paths cannot climb out of the picture folder.
    for (const char* path : {"/promo/../leaderboard-teams.json", "/promo/..%2fleaderboard-teams.json",
                             "/promo/%2e%2e/leaderboard-teams.json"}) {
        // The spellings are plain dots, an encoded slash and encoded dots, so the refusal has to
        // hold after decoding as well.
        const auto escaped = http.Get(path);
        ASSERT_TRUE(escaped) << path;
        EXPECT_EQ(escaped->status, 404) << path;
    }
    const auto health = http.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    const auto unknown = http.Post("/update_everything", "{}", "application/json");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(nlohmann::json::parse(unknown->body).value("result", true), false);
}

TEST(Guards, KeysAndSignaturesNeverReachTheLog) {
    const TempDir dir;
    const auto log = (dir.path() / "service.log").string();
    std::vector<Player> players;
    {
        const ServiceProcess service({"--store", sqlite_spec(dir), "--player-rate", "0", "--address-rate", "0"}, log);
        const Client client(service);
        players.push_back(client.register_player("device-a", "aaa"));
        // The same device registers twice, and both results are kept so that the search below
        // covers the key from each registration.
        players.push_back(client.register_player("device-a", "aaa again"));
        ASSERT_TRUE(accepted(client.team_score(false, players[1], "77", "Delhi")));
        EXPECT_FALSE(
            accepted(client.team_score(false, Player{players[0].id, players[1].key + "x", ""}, "77", "Delhi")));
        EXPECT_FALSE(accepted(client.personal_score(players[0], 5, 5, 0)));
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // An empty log would pass the searches below, so a line about the refused submissions has to
    // be there first.
    ASSERT_NE(text.str().find("refused"), std::string::npos) << "the log was not captured";
    for (const auto& p : players) {
        EXPECT_EQ(text.str().find(p.key), std::string::npos);
        // The score 77 was submitted above, so this hash of score and key is what a logged
        // signature would look like.
        EXPECT_EQ(text.str().find(sha1_hex("77" + p.key)), std::string::npos);
    }
}

TEST(Guards, BadStartOptionsStopWithAMessage) {
    const TempDir dir;
    // A socket path fills sun_path with its NUL: 107 bytes fit, 108 do not.
    const auto path_of = [](std::size_t bytes) { return "/" + std::string(bytes - 1, 's'); };
    // This path is absolute and must stay within 107 bytes, so that the case fails on connecting
    // and not on its form or length.
    const auto nowhere = (dir.path() / "none.sock").string();
    // Each message is a fragment looked for in standard error. The 107-byte path has to get as far
    // as connecting, which shows that the length check stops only the 108-byte one. The case with
    // /run//./r.sock names the same socket as /run/r.sock in another spelling, and the message
    // quotes the spelling given.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--store", "postgres://db"}, "--store must be"},
        {{"--store", "redis://unix:"}, "a Redis socket needs an absolute path"},
        {{"--store", "redis://unix:run/redis.sock"}, "a Redis socket needs an absolute path"},
        {{"--store", "redis://127.0.0.1:6379,unix:"}, "a Redis socket needs an absolute path"},
        {{"--store", "redis://unix:" + path_of(108)}, "107 bytes at most, this one is 108"},
        {{"--store", "redis://unix:" + path_of(107)}, "cannot connect to Redis at unix:/sss"},
        {{"--store", "redis://unix:/run/r.sock,127.0.0.1:6379,unix:/run//./r.sock"}, "unix:/run//./r.sock twice"},
        {{"--store", "redis://unix:" + nowhere}, "cannot connect to Redis at unix:" + nowhere},
        {{"--store", "redis://127.0.0.1:6379,unix/r.sock"}, "needs HOST:PORT or unix:/PATH for each Redis"},
        {{"--store", "sqlite:" + (dir.path() / "no-such-folder" / "x.db").string()}, "cannot open"},
        {{"--listen", "localhost"}, "--listen must be"},
        {{"--store", sqlite_spec(dir), "--teams", (dir.path() / "missing.json").string()}, "cannot open teams file"},
        {{"--store", sqlite_spec(dir), "--feed", (dir.path() / "missing.json").string()}, "cannot open feed file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = run_service_to_exit(c.args);
        EXPECT_NE(result.exit_code, 0);
        EXPECT_NE(result.stderr_text.find(c.message), std::string::npos) << result.stderr_text;
    }
    // No command line carries a NUL, but a store address given any other way might.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. As a plain C string the address would end at
    // /run/r.sock, a well-formed path, and the check would not be reached.
    EXPECT_THROW(leaderboard::open_store("redis://unix:/run/r.sock\0.txt"s, {}), std::invalid_argument);
}

}  // namespace
}  // namespace server_test
