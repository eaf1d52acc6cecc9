#pragma once
// The scale-out store: Redis, shared by any number of service processes. Boards are sorted
// sets, the daily ones one key per UTC day that expires; each request is one script call,
// sent through a few pipelined connections shared by all request threads.

#include <atomic>
#include <memory>
#include <vector>

#include "redis_pipeline.hpp"
#include "store.hpp"

namespace leaderboard {

struct RedisScript;

class RedisStore final : public Store {
 public:
  RedisStore(std::string host, int port, int connections);
  ~RedisStore() override;

  PlayerRecord register_device(const std::string& uid, const std::string& name, const std::string& key) override;
  std::optional<std::string> player_key(const std::string& player_id) override;
  std::optional<std::vector<TeamTotal>> add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                                       const std::string& player_id, const std::string& key) override;
  std::vector<TeamTotal> team_board(TeamBoard board) override;
  std::optional<PersonalWrite> add_personal_score(const std::string& player_id, const std::string& key, int level,
                                                  std::int64_t runs, std::int64_t balls, std::int64_t day) override;
  PersonalBoards personal_boards(const std::string& player_id, std::int64_t day, std::span<const int> levels,
                                 int top) override;
  void seed_players(std::int64_t count, int level, std::int64_t day) override;

 private:
  redis::Reply call(std::vector<std::string> args);
  redis::Reply eval(const RedisScript& script, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args);

  std::string host_;
  int port_;
  std::vector<std::unique_ptr<redis::Pipeline>> pipelines_;
  std::atomic<std::size_t> next_pipeline_{0};
};

}  // namespace leaderboard
