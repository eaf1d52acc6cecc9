// Every kind of bad request is refused with a message, writes nothing and never names a key.

#include <functional>
#include <gtest/gtest.h>

#include "shard_routing.hpp"
#include "store_fixture.hpp"

namespace server_test {
namespace {

using nlohmann::ordered_json;

using BadRequests = StoreTest;

struct BadRequest {
    const char* what;
    const char* path;
    // A function instead of a fixed text, because the player's id and key exist only once the test
    // has registered one.
    std::function<std::string(const Player&)> body;
    const char* unq = nullptr;  // the query's unq; nullptr: a fresh one, "": none
};

// The hash is the SHA-1 of the score text followed by the key. The score stays text, so a bad one
// such as "12a" is still signed correctly and must be refused for its content. The key is a
// parameter of its own, so that a row can sign with a wrong one.
std::string signed_team(const Player& p, const std::string& score, const std::string& team,
                        const std::string& hash_key) {
    return ordered_json{
        {"dId", p.id}, {"hash", sha1_hex(score + hash_key)}, {"score", score}, {"pName", p.name}, {"tName", team}}
        .dump();
}

// Signs with the player's own key. Only the score is covered by the hash; ball and level can be
// changed without making it wrong.
std::string signed_personal(const Player& p, const std::string& score, const std::string& ball,
                            const std::string& level) {
    return ordered_json{{"dId", p.id},     {"hash", sha1_hex(score + p.key)},
                        {"pName", p.name}, {"score", score},
                        {"ball", ball},    {"level", level},
                        {"daily", "1"}}
        .dump();
}

// Rows about a bad value keep the hash right for the score, so that the signature check does not
// refuse them first. The limits are crossed by one: 61 runs off 10 balls, where 6 a ball allow 60,
// and 2501 for a team. The 501 runs at level 1 come off 100 balls, which allow 600, so the level's
// cap is what refuses them.
std::vector<BadRequest> bad_requests() {
    return {
        {"forged hash", "/update_score", [](const Player& p) { return signed_team(p, "50", "Mumbai", "not-the-key"); }},
        {"hash of another score", "/update_score",
         [](const Player& p) {
             // A genuine signature made with the player's key, but for "5" while the body claims
             // "50".
             return ordered_json{{"dId", p.id},
                                 {"hash", sha1_hex("5" + p.key)},
                                 {"score", "50"},
                                 {"pName", p.name},
                                 {"tName", "Mumbai"}}
                 .dump();
         }},
        {"hash in capitals", "/update_score",
         [](const Player& p) {
             // The same digest with its letters raised; the comparison is by exact text, so it
             // does not match.
             auto hash = sha1_hex("50" + p.key);
             for (auto& c : hash) c = static_cast<char>(std::toupper(c));
             return ordered_json{{"dId", p.id}, {"hash", hash}, {"score", "50"}, {"pName", p.name}, {"tName", "Mumbai"}}
                 .dump();
         }},
        {"missing hash", "/update_score_cwc",
         [](const Player& p) {
             return ordered_json{{"dId", p.id}, {"score", "50"}, {"pName", p.name}, {"tName", "India"}}.dump();
         }},
        {"unknown player", "/update_score",
         [](const Player& p) {
             // Takes the real player's key and name, leaving the id as the only thing wrong.
             return signed_team(Player{"999999", p.key, p.name}, "50", "Mumbai", p.key);
         }},
        {"player id not a number", "/update_score_personal",
         [](const Player& p) {
             // Begins with a digit, so a parser that stops at the first other character would read
             // it as player 1.
             return signed_personal(Player{"1 OR 1=1", p.key, p.name}, "50", "20", "1");
         }},
        {"non-numeric score", "/update_score", [](const Player& p) { return signed_team(p, "12a", "Mumbai", p.key); }},
        {"fractional score", "/update_score", [](const Player& p) { return signed_team(p, "12.5", "Mumbai", p.key); }},
        {"negative score", "/update_score_cwc", [](const Player& p) { return signed_team(p, "-5", "India", p.key); }},
        {"score above 100000", "/update_score",
         [](const Player& p) { return signed_team(p, "100001", "Mumbai", p.key); }},
        {"huge score", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "99999999999999999999999", "20", "1"); }},
        {"empty score", "/update_score", [](const Player& p) { return signed_team(p, "", "Mumbai", p.key); }},
        {"score with a space", "/update_score", [](const Player& p) { return signed_team(p, " 5", "Mumbai", p.key); }},
        {"unknown team", "/update_score", [](const Player& p) { return signed_team(p, "50", "Atlantis", p.key); }},
        {"league team on the world-cup board", "/update_score_cwc",
         [](const Player& p) { return signed_team(p, "50", "Mumbai", p.key); }},
        {"level 0", "/update_score_personal", [](const Player& p) { return signed_personal(p, "50", "20", "0"); }},
        {"level not a number", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "50", "20", "one"); }},
        {"negative balls", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "50", "-1", "1"); }},
        {"malformed JSON", "/update_score", [](const Player& p) { return "{\"dId\":\"" + p.id + "\",\"score\":"; }},
        {"trailing comma", "/update_score",
         [](const Player& p) {
             // Put together by hand, since a JSON library does not write a trailing comma.
             return R"({"dId":")" + p.id + R"(","hash":")" + sha1_hex("50" + p.key) +
                    R"(","score":"50","pName":"x","tName":"Mumbai",})";
         }},
        {"a signed score repeated with another score last", "/update_score",
         [](const Player& p) {
             // Also by hand, as a JSON object value holds each key once. The hash fits the first
             // score, 50, while a parser that keeps the last of two equal keys would read 2000.
             return R"({"dId":")" + p.id + R"(","hash":")" + sha1_hex("50" + p.key) +
                    R"(","score":"50","pName":"x","tName":"Mumbai","score":"2000"})";
         }},
        {"JSON that is not an object", "/update_score_personal", [](const Player&) { return std::string("[1,2,3]"); }},
        {"empty body", "/update_score", [](const Player&) { return std::string(); }},
        {"score as a number", "/update_score",
         [](const Player& p) {
             // The number 50 prints the same as the signed text, so the hash is right and only the
             // JSON type is wrong.
             return ordered_json{
                 {"dId", p.id}, {"hash", sha1_hex("50" + p.key)}, {"score", 50}, {"pName", p.name}, {"tName", "Mumbai"}}
                 .dump();
         }},
        {"team as null", "/update_score",
         [](const Player& p) {
             return ordered_json{{"dId", p.id},
                                 {"hash", sha1_hex("50" + p.key)},
                                 {"score", "50"},
                                 {"pName", p.name},
                                 {"tName", nullptr}}
                 .dump();
         }},
        {"level as a number", "/update_score_personal",
         [](const Player& p) {
             return ordered_json{{"dId", p.id},     {"hash", sha1_hex("50" + p.key)},
                                 {"pName", p.name}, {"score", "50"},
                                 {"ball", "20"},    {"level", 1},
                                 {"daily", "1"}}
                 .dump();
         }},
        {"name as an object", "/update_score_personal",
         [](const Player& p) {
             // The inner braces make the name an object with one member, x.
             return ordered_json{{"dId", p.id},         {"hash", sha1_hex("50" + p.key)},
                                 {"pName", {{"x", 1}}}, {"score", "50"},
                                 {"ball", "20"},        {"level", "1"},
                                 {"daily", "1"}}
                 .dump();
         }},
        {"oversized body", "/update_score",
         [](const Player& p) {
             // The padding alone is 17 * 1024 = 17408 characters, while the usual fields hold
             // valid values.
             return ordered_json{{"dId", p.id},       {"hash", sha1_hex("50" + p.key)},
                                 {"score", "50"},     {"pName", p.name},
                                 {"tName", "Mumbai"}, {"padding", std::string(17 * 1024, 'x')}}
                 .dump();
         }},
        {"registration without uid", "/register",
         [](const Player&) {
             // The registration rows ignore the player passed in, as a new device has no id or key
             // yet.
             return ordered_json{{"pName", "eve"}}.dump();
         }},
        {"registration with a control character", "/register",
         [](const Player&) {
             // The dump escapes the newline, so the body is valid JSON and the control character
             // appears only in the decoded name.
             return ordered_json{{"uid", "device-new"}, {"pName", "eve\nadmin"}}.dump();
         }},
        {"registration with a blank name", "/register",
         [](const Player&) {
             return ordered_json{{"uid", "device-new"}, {"pName", "   "}}.dump();
         }},
        {"registration with a numeric name", "/register",
         [](const Player&) {
             return ordered_json{{"uid", "device-new"}, {"pName", 42}}.dump();
         }},
        {"registration with a uid holding spaces", "/register",
         [](const Player&) {
             return ordered_json{{"uid", "a b"}, {"pName", "eve"}}.dump();
         }},
        {"registration with a name of two letters", "/register",
         [](const Player&) {
             // Five characters with its blanks but only two without them, so the length has to be
             // judged after trimming.
             return ordered_json{{"uid", "device-new"}, {"pName", " ev  "}}.dump();
         }},
        {"registration with a zero-width space", "/register",
         [](const Player&) {
             // The escape takes exactly four hex digits, so the last e is a letter of the name. On
             // screen the name would look like "eve".
             return ordered_json{{"uid", "device-new"}, {"pName", "ev\u200be"}}.dump();
         }},
        {"registration with a bidirectional override", "/register",
         [](const Player&) {
             // Here too the escape ends after four digits and the name goes on with "eve", which
             // the override would display from right to left.
             return ordered_json{{"uid", "device-new"}, {"pName", "\u202eeve"}}.dump();
         }},
        {"more than 6 runs a ball", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "61", "10", "5"); }},
        {"runs off no balls", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "4", "0", "1"); }},
        {"above the level's cap", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "501", "100", "1"); }},
        {"team score above any innings", "/update_score",
         [](const Player& p) { return signed_team(p, "2501", "Mumbai", p.key); }},
        {"submission without unq", "/update_score",
         [](const Player& p) { return signed_team(p, "50", "Mumbai", p.key); }, ""},
        {"unq that is not digits", "/update_score_personal",
         [](const Player& p) { return signed_personal(p, "50", "20", "1"); }, "2026x"},
        {"unq of a request from 2010", "/update_score",
         [](const Player& p) { return signed_team(p, "50", "Mumbai", p.key); }, "201001011200000000"},
    };
}

// Everything a client can read, to compare before and after.
std::string snapshot(const Client& client, const Player& player) {
    // Both team boards and the player's personal boards joined as text, so a changed total, name
    // or order makes two snapshots differ.
    return client.team_board(false).body.dump() + client.team_board(true).body.dump() +
           client.personal_boards(player.id).body.dump();
}

// Registers one player with valid scores, sends each bad request in that player's name or as a new
// registration, and compares the boards after each one. The closing registration then checks for
// players created unnoticed, which the boards would not show.
TEST_P(BadRequests, AreRefusedAndWriteNothing) {
    const auto service = start();
    const Client client(*service);
    const auto player = client.register_player("device-1", "victim");
    // Gives the boards something to lose, and proves that this player's id and key work before the
    // bad requests use them.
    ASSERT_TRUE(accepted(client.team_score(false, player, "10", "Mumbai")));
    ASSERT_TRUE(accepted(client.personal_score(player, 10, 20, 1)));
    const auto before = snapshot(client, player);

    for (const auto& bad : bad_requests()) {
        // Adds the row's name to each failure in the loop, which otherwise would look the same for
        // all rows.
        SCOPED_TRACE(bad.what);
        // Tests the pointer, not the text: "" is not null and so goes to post_with_unq, which is
        // how a row asks for no unq at all.
        const auto reply = bad.unq ? service->post_with_unq(bad.path, bad.body(player), bad.unq)
                                   : service->post(bad.path, bad.body(player));
        // Ends the test at the first row without a reply, since the checks below need a body.
        ASSERT_NE(reply.status, 0) << "no reply";
        ASSERT_TRUE(reply.body.is_object()) << reply.body.dump();
        // The default is true, so a reply that lacks "result" fails as well.
        EXPECT_EQ(reply.body.value("result", true), false);
        const auto message = reply.body.value("message", "");
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(player.key), std::string::npos);
        // Checked after each row and not once at the end, so the trace names the request that
        // wrote something.
        EXPECT_EQ(snapshot(client, player), before);
    }
    // No refused registration created a player: the next one gets the next id (on a split
    // store, the next one of the first player's shard, whose ids step by the shard count).
    const int shards = shards_ ? shards_->count() : 1;
    std::string next_uid = "device-2";
    // Tries device-2, then device-3 and so on until a uid falls on the shard of device-1. With one
    // shard the first already does and the loop does not run.
    for (int n = 3; leaderboard::shard_of_text(next_uid, shards) != leaderboard::shard_of_text("device-1", shards); ++n)
        next_uid = "device-" + std::to_string(n);
    // With one shard and a first id of 1 the next must be 2; with four shards it must be 5. An id
    // used up on that shard by a refused registration would push it further.
    EXPECT_EQ(client.register_player(next_uid, "next").id, std::to_string(std::stoll(player.id) + shards));
}

// A TEST_P runs only for the parameters it is given, so the test above depends on this line.
RUN_ON_EVERY_STORE(BadRequests);

}  // namespace
}  // namespace server_test
