#pragma once
// A Redis store spread over several Redis processes (shards) for more write throughput. Each
// shard is a RedisStore holding whole players: a player lives on shard id % N, a device's entry
// (and so its new player) on shard fnv1a64(uid) % N, an address's daily registration count on
// shard fnv1a64(address) % N. A write goes to its player's shard alone. What spans players is
// put together here: a team's total is the sum of the shards' partial totals, read when the
// answer is made; a personal board merges every shard's top entries and counts the entries
// above the player's on every shard. The shard count is fixed for the store's life: each shard
// keeps its place and the count, and refuses to open in any other.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "redis_address.hpp"
#include "single_flight_read.hpp"
#include "store.hpp"

namespace leaderboard {

class RedisStore;

class ShardedRedisStore final : public Store {
 public:
  // One shard per address, in this order (the order is part of the store's layout).
  ShardedRedisStore(const std::vector<RedisAddress>& shards, int connections,
                    std::int64_t replay_window_seconds);
  // Only once no request is in flight (the service waits for its answers before it closes the
  // store): a shard's answer may go on to a call on another shard.
  ~ShardedRedisStore() override;

  void async_register_device(const std::string& uid, const std::string& name,
                             const std::string& key, const std::string& address, std::int64_t now,
                             const WriteCaps& caps, Done<Registration> done) override;
  void async_player_keys(const std::string& player_id,
                         Done<std::vector<std::string>> done) override;
  void async_add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                            const WriteOrigin& origin, const WriteCaps& caps,
                            Done<TeamWrite> done) override;
  void async_team_board(TeamBoard board, Done<std::vector<TeamTotal>> done) override;
  void async_add_personal_score(int level, std::int64_t runs, std::int64_t balls, std::int64_t day,
                                const WriteOrigin& origin, const WriteCaps& caps,
                                Done<PersonalWrite> done) override;
  void async_personal_boards(const std::string& player_id, std::int64_t day,
                             std::span<const int> levels, int top,
                             Done<PersonalBoards> done) override;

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
  using TotalsRead = SingleFlightRead<std::vector<TeamTotal>>;

  int count() const { return static_cast<int>(shards_.size()); }
  RedisStore& player_shard(const std::string& player_id);
  // The shard's partial totals of the board, by a read that starts after this call.
  void read_partials(int shard, TeamBoard board, TotalsRead::Reader done);

  // Declared first so the shards, whose completions may still start reads, go before them.
  std::vector<std::array<std::unique_ptr<TotalsRead>, 2>> totals_reads_;  // per shard, board
  std::vector<std::unique_ptr<RedisStore>> shards_;
};

}  // namespace leaderboard
