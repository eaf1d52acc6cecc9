#pragma once
// What the SQLite writer's jobs leave for their batch's commit: the audit lines, the additions
// to the team totals and to the contribution ledger, the players' daily team counts, the
// record sequence and the boards' version. Each written on its own cost a statement or two per
// write; gathered, they take a few multi-row statements per batch and one row per team or per
// player and team touched.
//
// The store writes them before the batch's commit, and before any job that reads or rewrites
// those tables itself (the operator's commands), so every job sees what the jobs before it
// did. When the batch is undone, or another connection changed the file, they are dropped
// with the rest of the writer's memory (the record sequence is then read afresh).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "sqlite_db.hpp"
#include "store.hpp"

namespace leaderboard::sqlite {

class BatchWrites {
 public:
  // player: the record's player as stored (0 when none is known).
  void add_audit(AuditRecord record, std::int64_t player);
  // board: 0 league, 1 world cup.
  void add_team(int board, const std::string& team, std::int64_t runs);
  void add_contribution(std::int64_t player, int board, const std::string& team, std::int64_t runs);
  // A player's team contributions on a day so far, read from the file the first time and
  // kept across batches (up to max_days players' days); what add_team_day counts into it is
  // written with the batch.
  struct TeamDay {
    std::int64_t submissions = 0;
    std::int64_t runs = 0;
    bool changed = false;
  };
  const TeamDay& team_day(Connection& db, std::int64_t day, std::int64_t player);
  void add_team_day(std::int64_t day, std::int64_t player, std::int64_t runs);  // after team_day
  void forget_days_before(std::int64_t day);  // after write: the file's rows were pruned

  // The next record number (ties go to the lower one).
  std::int64_t next_sequence(Connection& db);
  void boards_changed();  // cached top entries are out of date once this batch commits

  void write(Connection& db);  // inside the batch's transaction
  void drop();

 private:
  struct AuditRow {
    AuditRecord record;
    std::int64_t player;
  };
  std::vector<AuditRow> audit_;
  std::map<std::pair<int, std::string>, std::int64_t> teams_;
  std::map<std::tuple<std::int64_t, int, std::string>, std::int64_t> contributions_;
  static constexpr std::size_t max_days = 100000;
  std::map<std::pair<std::int64_t, std::int64_t>, TeamDay> team_days_;  // by (day, player)
  bool team_days_changed_ = false;
  std::optional<std::int64_t> sequence_;  // the last number handed out
  bool sequence_changed_ = false;
  bool boards_changed_ = false;
};

}  // namespace leaderboard::sqlite
