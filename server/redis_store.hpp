#pragma once
// The scale-out store: Redis, shared by any number of service processes. Boards are sorted
// sets, the daily ones one key per UTC day that expires; a player's own data is one hash.
// Each request is one command or script call. A request taken on an event loop goes out on that
// loop's own connection; other callers (start-up, the audit writer, admin tools) share a few
// pipelined connections. The submissions that meet in one batch are one script run.
//
// A store may be split over several Redis processes (shards) that each hold some players whole;
// a RedisStore is one shard of it, and the shards' answers are put together above it. A shard
// holds its place in the split ("<index>/<count>") and refuses to open as another one.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "redis_pipeline.hpp"
#include "store.hpp"

namespace leaderboard {

struct RedisScript;

// This store's place in a split store: shard index of count. The default is a store of its own.
struct RedisShard {
  int index = 0;
  int count = 1;
};

class RedisStore final : public Store {
 public:
  // replay_window_seconds: the service's replay window, which names the stamp hashes that
  // stamps of older versions are moved into at start. Throws StoreError when Redis holds
  // another place in a split (or, for a split store, players but no place at all); new player
  // ids satisfy id % shard.count == shard.index.
  RedisStore(RedisAddress address, int connections, std::int64_t replay_window_seconds,
             RedisShard shard = {});
  ~RedisStore() override;

  // The other shards' part of a board read: per board (in the order of personal_boards) this
  // shard's top entries and, where home (the caller's own shard's answer) holds the caller's
  // entry, own = that entry with rank = how many of this shard's entries rank above it.
  void async_boards_above(std::int64_t day, std::span<const int> levels, int top,
                          const PersonalBoards& home, Done<PersonalBoards> done);
  PersonalBoards boards_above(std::int64_t day, std::span<const int> levels, int top,
                              const PersonalBoards& home);
  // Whether this shard knows the device.
  void async_device_known(const std::string& uid, Done<bool> done);
  // Takes one of the address's registrations of the UTC day of now if fewer than cap are taken
  // (0: no cap), counted where the registrations of this shard count them; false when at the cap.
  void async_take_address_slot(const std::string& address, std::int64_t now, std::int64_t cap,
                               Done<bool> done);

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
  // The personal boards' top entries as last read, valid while Redis holds the same version.
  struct TopEntries {
    std::string version;
    std::int64_t day = 0;
    std::vector<int> levels;
    int top = 0;
    std::vector<std::vector<PersonalEntry>> daily, all_time;  // per level
  };

  redis::Pipeline& pipeline();  // the next of the pipelines, in turn
  redis::Reply call(std::vector<std::string> args);
  static std::vector<std::string> script_call(const RedisScript& script,
                                              std::vector<std::string> keys,
                                              std::vector<std::string> args);
  // The script's reply; its text is sent once when Redis does not know its digest yet.
  redis::Reply eval(const RedisScript& script, std::vector<std::string> command);
  void eval_async(const RedisScript& script, std::vector<std::string> command,
                  redis::Completion done);

  // The script calls of the request path, each built in one place for both ways of sending.
  std::vector<std::string> registration_call(const std::string& uid, const std::string& name,
                                             const std::string& key, const std::string& address,
                                             std::int64_t now, const WriteCaps& caps);
  static redis::BatchCall team_score_call(TeamBoard board, const std::string& team,
                                          std::int64_t score, const WriteOrigin& origin,
                                          const WriteCaps& caps);
  static redis::BatchCall personal_score_call(int level, std::int64_t runs, std::int64_t balls,
                                              std::int64_t day, const WriteOrigin& origin,
                                              const WriteCaps& caps);
  // Moves a store written by an older version into today's layout, once.
  void upgrade_layout(std::int64_t replay_window_seconds);
  // Records this store's place in a split, or refuses one that differs from what Redis holds.
  void check_shard_layout();
  // A board read's call: the run's keys and arguments, for the cached top entries if current.
  redis::BatchCall boards_call(std::int64_t day, std::span<const int> levels, int top,
                               std::shared_ptr<const TopEntries>& cached);
  // The top entries of each board (daily, all-time per level) from what a run of the board
  // reads shares, or the cached ones while current; refreshes the cache.
  std::vector<std::vector<PersonalEntry>> decode_tops(
      const redisReply& shared, const std::shared_ptr<const TopEntries>& cached, std::int64_t day,
      const std::vector<int>& levels, int top);
  std::optional<std::vector<std::string>> entry_keys(const std::string& player_id);

  std::mutex top_cache_mutex_;
  std::shared_ptr<const TopEntries> top_cache_;

  RedisAddress address_;
  RedisShard shard_;
  std::vector<std::unique_ptr<redis::Pipeline>> pipelines_;
  std::atomic<std::size_t> next_pipeline_{0};
};

}  // namespace leaderboard
