// The seven leaderboard replies as the client reads them: the envelope (bounded parse,
// the reply log with the registration key masked, the result flag), the registration's
// members, the team rows of the league and world-cup boards and the six personal boards.

#include "fuzz_support.hpp"
#include "leaderboards/BoardReplies.hpp"
#include "leaderboards/ServiceCall.hpp"
#include "leaderboards/ServiceEnvelope.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_test::Platform platform("replies");
    platform::HttpReply http;
    http.ok = true;
    http.status = 200;
    http.body = std::string(fuzz_test::text(data, size));
    for (auto mode : {game::ReplyLog::whole, game::ReplyLog::maskSigningKey}) {
        game::ServiceReply reply = game::readServiceReply("fuzz", http, mode);
        if (!game::resultIsTrue(reply.json)) continue;
        platform::JsonReader body = reply.json["data"];
        (void)game::maskedId(body["key"].text());
        (void)body["dId"].text();
        (void)body["name"].text();
        (void)game::teamBoardRows(reply.json, 8);
        (void)game::teamBoardRows(reply.json, 18);
        (void)game::personalBoards(body, game::PersonalLeaderBoardData{"#", "You", "-", "-"});
    }
    platform::Services::get().log().takeLines();
    return 0;
}
