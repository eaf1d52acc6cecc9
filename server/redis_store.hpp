#pragma once
// The scale-out store: Redis, shared by any number of service processes. Boards are sorted
// sets, the daily ones one key per UTC day that expires; each request is one script call,
// sent through a few pipelined connections shared by all request threads.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "redis_pipeline.hpp"
#include "store.hpp"

namespace leaderboard {

struct RedisScript;

class RedisStore final : public Store {
 public:
  RedisStore(std::string host, int port, int connections);
  ~RedisStore() override;

  Registration register_device(const std::string& uid, const std::string& name,
                               const std::string& key, const std::string& address, std::int64_t now,
                               const WriteCaps& caps) override;
  std::vector<std::string> player_keys(const std::string& player_id) override;
  TeamWrite add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                           const WriteOrigin& origin, const WriteCaps& caps) override;
  std::vector<TeamTotal> team_board(TeamBoard board) override;
  PersonalWrite add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                   std::int64_t day, const WriteOrigin& origin,
                                   const WriteCaps& caps) override;
  PersonalBoards personal_boards(const std::string& player_id, std::int64_t day,
                                 std::span<const int> levels, int top) override;
  void seed_players(std::int64_t count, int level, std::int64_t day) override;
  void append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) override;
  std::vector<AuditRecord> audit_of(const std::string& player_id, std::int64_t from,
                                    std::int64_t to) override;
  std::vector<PlayerActivity> activity(std::int64_t from, std::int64_t to, int top) override;
  bool set_banned(const std::string& player_id, bool banned) override;
  bool delete_entries(const std::string& player_id) override;
  void recompute_team_totals() override;

 private:
  redis::Reply call(std::vector<std::string> args);
  redis::Reply eval(const RedisScript& script, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args);

  // The personal boards' top entries as last read, valid while Redis holds the same version.
  struct TopEntries {
    std::string version;
    std::int64_t day = 0;
    std::vector<int> levels;
    int top = 0;
    std::vector<std::vector<PersonalEntry>> daily, all_time;  // per level
  };
  std::mutex top_cache_mutex_;
  std::shared_ptr<const TopEntries> top_cache_;

  std::string host_;
  int port_;
  std::vector<std::unique_ptr<redis::Pipeline>> pipelines_;
  std::atomic<std::size_t> next_pipeline_{0};
};

}  // namespace leaderboard
