#pragma once
// Where players, team totals and personal bests live. Two implementations: SQLite (one file,
// the default) and Redis (shared by several service processes). Every write that depends on a
// player's signing key is given the key the caller verified against and happens only if it is
// still that player's key, in the same transaction or script as the write itself, so a
// re-registration racing a submission can never let a stale key through.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "teams.hpp"

namespace leaderboard {

// The store could not be reached or answered nonsense; the request fails without a partial write.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PlayerRecord {
  std::string id;
  std::string name;
  std::string key;
};

struct TeamTotal {
  std::string team;
  std::int64_t score = 0;
};

struct PersonalEntry {
  std::string name;
  std::int64_t runs = 0;
  std::int64_t balls = 0;
};

struct OwnEntry {
  PersonalEntry entry;
  std::int64_t rank = 0;  // 1-based
};

// One level's board for one period: the best entries, best first, and the asking player's own.
struct PersonalBoard {
  std::vector<PersonalEntry> top;
  std::optional<OwnEntry> own;
};

struct PersonalBoards {
  std::vector<PersonalBoard> daily;     // one per requested level, in request order
  std::vector<PersonalBoard> all_time;  // likewise
};

struct PersonalWrite {
  bool daily_best = false;     // the score became the player's best of the day on this level
  bool all_time_best = false;  // likewise for all time
};

// Limits on what a personal score may carry; checked by the service before it reaches a store.
inline constexpr std::int64_t max_runs = 100000;
inline constexpr std::int64_t max_balls = 100000;
inline constexpr std::int64_t max_level = 1000;

class Store {
 public:
  virtual ~Store() = default;

  // A new player for an unknown device, or the device's player with the new name and key.
  virtual PlayerRecord register_device(const std::string& uid, const std::string& name, const std::string& key) = 0;

  // The player's current signing key; nothing for an unknown player.
  virtual std::optional<std::string> player_key(const std::string& player_id) = 0;

  // Adds score to the team's total and returns the board's totals (any order; teams never
  // scored may be absent). Nothing when key is no longer the player's key: nothing written.
  virtual std::optional<std::vector<TeamTotal>> add_team_score(TeamBoard board, const std::string& team,
                                                               std::int64_t score, const std::string& player_id,
                                                               const std::string& key) = 0;

  virtual std::vector<TeamTotal> team_board(TeamBoard board) = 0;

  // Offers a personal score for the level on the given UTC day and for all time. A score
  // replaces a best only when it is better: more runs, or equal runs in fewer balls.
  // Nothing when key is no longer the player's key: nothing written.
  virtual std::optional<PersonalWrite> add_personal_score(const std::string& player_id, const std::string& key,
                                                          int level, std::int64_t runs, std::int64_t balls,
                                                          std::int64_t day) = 0;

  // Top entries of each level for the day and for all time; own entries for player_id (may be
  // empty or unknown: no own entries).
  virtual PersonalBoards personal_boards(const std::string& player_id, std::int64_t day,
                                         std::span<const int> levels, int top) = 0;

  // Benchmark set-up: count synthetic players with one best each on the level, for the day
  // and for all time, written in bulk.
  virtual void seed_players(std::int64_t count, int level, std::int64_t day) = 0;
};

// "sqlite:PATH" or "redis://HOST:PORT"; connections bounds the store's connection pool.
// Throws StoreError or std::invalid_argument with a message naming what is wrong.
std::unique_ptr<Store> open_store(const std::string& spec, int connections);

}  // namespace leaderboard
