// The leaderboard service's request handling on any body, over an in-memory SQLite store:
// validation, the signature check and the store calls. The first byte picks the endpoint;
// with its high bit set, a JSON body's "hash" is replaced by the right signature of its
// "score" for a player registered at start, so the fuzzer also reaches the writes.

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "bounded_json.hpp"
#include "clock.hpp"
#include "leaderboard_service.hpp"
#include "signature.hpp"
#include "sqlite_store.hpp"
#include "teams.hpp"

namespace {

struct FixedClock final : leaderboard::Clock {
    std::int64_t now_utc_seconds() const override { return 1'700'000'000; }
};

struct Service {
    Service()
        : store("file:cricket-fuzz-service?mode=memory&cache=shared"),
          service(store, leaderboard::TeamLists{{"Mumbai", "Delhi"}, {"India", "Nepal"}}, clock,
                  leaderboard::WriteLimits{}) {
        auto reply = service.handle(leaderboard::Endpoint::register_player, R"({"uid":"fuzz-device","pName":"fuzzer"})",
                                    "127.0.0.1");
        auto doc = nlohmann::json::parse(reply.body);
        key = doc["data"]["key"].get<std::string>();
        playerId = doc["data"]["dId"].get<std::string>();
    }
    FixedClock clock;
    leaderboard::SqliteStore store;
    leaderboard::LeaderboardService service;
    std::string key, playerId;
};

constexpr leaderboard::Endpoint kEndpoints[] = {
    leaderboard::Endpoint::register_player,          leaderboard::Endpoint::update_score,
    leaderboard::Endpoint::get_leaderboard,          leaderboard::Endpoint::update_score_cwc,
    leaderboard::Endpoint::get_leaderboard_cwc,      leaderboard::Endpoint::update_score_personal,
    leaderboard::Endpoint::get_leaderboard_personal,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Service s;
    if (size == 0) return 0;
    const auto endpoint = kEndpoints[(data[0] & 0x7f) % std::size(kEndpoints)];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 0x80) {
        auto parsed = leaderboard::parse_bounded_json(body);
        if (parsed.error.empty() && parsed.doc.is_object()) {
            auto& doc = parsed.doc;
            if (doc.contains("dId") && doc["dId"] == "me") doc["dId"] = s.playerId;
            if (doc.contains("score") && doc["score"].is_string())
                doc["hash"] = leaderboard::sha1_hex(doc["score"].get<std::string>() + s.key);
            body = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        }
    }
    leaderboard::Reply reply = s.service.handle(endpoint, body, "127.0.0.1");
    // Every answer is one JSON object with a "result".
    auto answer = leaderboard::parse_bounded_json(reply.body);
    if (!answer.error.empty() || !answer.doc.is_object() || !answer.doc.contains("result")) std::abort();
    return 0;
}
