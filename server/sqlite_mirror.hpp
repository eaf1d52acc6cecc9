#pragma once
// What the SQLite writer's checks and replies read, kept in memory so that a write costs no
// reads for them: the banned players, the signing keys of players written lately, and each
// team board's totals. It holds what the writer's last commit left; the store drops it all
// when a batch is undone, when one of the operator's commands ran, and when another connection
// changed the file (PRAGMA data_version), and it refills itself from the file as it is asked.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sqlite_db.hpp"
#include "store.hpp"

namespace leaderboard::sqlite {

class WriterMirror {
 public:
  explicit WriterMirror(std::size_t max_players = 100000) : max_players_(max_players) {}

  void clear();

  bool banned(Connection& db, std::int64_t player);
  // Whether key is among the player's keys that sign.
  bool key_signs(Connection& db, std::int64_t player, const std::string& key);
  void forget_keys(std::int64_t player);  // a registration changed them

  // board: 0 league, 1 world cup.
  const std::vector<TeamTotal>& team_totals(Connection& db, int board);
  // After the file's total was added to: the totals held, if any, follow.
  void add_to_team(int board, const std::string& team, std::int64_t score);

 private:
  std::size_t max_players_;
  std::optional<std::unordered_set<std::int64_t>> banned_;
  std::unordered_map<std::int64_t, std::vector<std::string>> keys_;
  std::array<std::optional<std::vector<TeamTotal>>, 2> totals_;
};

}  // namespace leaderboard::sqlite
