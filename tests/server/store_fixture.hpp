#pragma once
// A fixture that runs each test against the service on SQLite and on Redis, plus readers for
// the reply shapes the game reads.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "service_process.hpp"

namespace server_test {

// args with the rate limits and daily caps turned off (later flags in args win).
inline std::vector<std::string> without_limits(std::vector<std::string> args) {
    args.insert(args.begin(),
                {"--player-rate", "0", "--address-rate", "0", "--team-daily-count", "0", "--team-daily-runs", "0",
                 "--registrations-per-address", "0", "--reregistrations-per-device", "0"});
    return args;
}

// Private Redis processes that are the shards of one store, in their order.
class RedisShards {
public:
    explicit RedisShards(int count) {
        for (int i = 0; i < count; ++i) shards_.push_back(std::make_unique<RedisProcess>());
    }
    // "redis://127.0.0.1:P1,127.0.0.1:P2,..."
    std::string store_spec() const {
        std::string spec = "redis://";
        for (std::size_t i = 0; i < shards_.size(); ++i) {
            if (i > 0) spec += ',';
            spec += "127.0.0.1:" + std::to_string(shards_[i]->port());
        }
        return spec;
    }
    int count() const { return static_cast<int>(shards_.size()); }
    int port(int shard) const { return shards_.at(static_cast<std::size_t>(shard))->port(); }
    void stop(int shard) { shards_.at(static_cast<std::size_t>(shard)).reset(); }

private:
    std::vector<std::unique_ptr<RedisProcess>> shards_;
};

// Runs each test on SQLite, on one Redis, or on a store split over three ("redis3").
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "redis") redis_ = std::make_unique<RedisProcess>();
        if (GetParam() == "redis3") shards_ = std::make_unique<RedisShards>(3);
    }

    std::string store_spec() const {
        if (redis_) return redis_->store_spec();
        if (shards_) return shards_->store_spec();
        return "sqlite:" + (dir_.path() / "leaderboard.db").string();
    }

    // The service on this test's store, without rate limits or daily caps unless extra sets them.
    std::unique_ptr<ServiceProcess> start(std::vector<std::string> extra = {}, std::string stderr_path = {}) const {
        std::vector<std::string> args = without_limits({"--store", store_spec()});
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ServiceProcess>(args, stderr_path);
    }

    TempDir dir_;
    std::unique_ptr<RedisProcess> redis_;
    std::unique_ptr<RedisShards> shards_;
};

inline std::string store_name(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

#define RUN_ON_BOTH_STORES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values("sqlite", "redis"), store_name)
// Both stores, and Redis split over three shards.
#define RUN_ON_EVERY_STORE(Suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, Suite, ::testing::Values("sqlite", "redis", "redis3"), store_name)

struct TeamRow {
    std::string team;
    std::string score;
    bool operator==(const TeamRow&) const = default;
};

inline std::vector<TeamRow> team_rows(const HttpReply& reply) {
    std::vector<TeamRow> rows;
    for (const auto& e : reply.body.at("data").at("leaderboard")) {
        rows.push_back(TeamRow{e.at("Team").get<std::string>(), e.at("Score").get<std::string>()});
    }
    return rows;
}

struct PersonalRow {
    std::string name;
    std::string runs;
    std::string balls;
    bool operator==(const PersonalRow&) const = default;
};

// period "leaderboardDaily" or "leaderboard"; level 1, 3 or 5.
inline std::vector<PersonalRow> personal_rows(const HttpReply& reply, const char* period, int level) {
    std::vector<PersonalRow> rows;
    for (const auto& e : reply.body.at("data").at(period).at("level" + std::to_string(level))) {
        rows.push_back(PersonalRow{e.at("name").get<std::string>(), e.at("highscore").get<std::string>(),
                                   e.at("balls").get<std::string>()});
    }
    return rows;
}

inline const nlohmann::json& own_position(const HttpReply& reply, const char* period, int level) {
    return reply.body.at("data").at(period).at("level" + std::to_string(level) + "position");
}

inline bool accepted(const HttpReply& reply) {
    return reply.status == 200 && reply.body.is_object() && reply.body.value("result", false) == true;
}

}  // namespace server_test
