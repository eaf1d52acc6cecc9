/*
 * Gathers in memory what many write jobs add and turns it into multi-row statements when write is
 * called. Team totals and contributions are held as amounts to add to the stored rows, while daily
 * counts and the record sequence are read from the database first and held as whole values that
 * replace the stored ones. write empties the amounts but keeps the whole values for later batches,
 * within a limit for the daily counts; drop forgets everything.
 */
#include "sqlite_batch.hpp"

namespace leaderboard::sqlite {

namespace {

const RowInserts audit_rows(
    "INSERT INTO audit(time, player, address, path, board, team, score, balls, level, verdict, "
    "reason) VALUES",
    11);
const RowInserts team_rows("INSERT INTO team_totals(board, team, score) VALUES", 3,
                           "ON CONFLICT(board, team) DO UPDATE SET score = score + excluded.score");
const RowInserts contribution_rows(
    "INSERT INTO team_contributions(player, board, team, runs) VALUES", 4,
    "ON CONFLICT(player, board, team) DO UPDATE SET runs = runs + excluded.runs");

// The counts in memory already include what was stored, so they replace the row: with 2
// submissions stored and one more counted, 3 is written, where adding would make 5.
const RowInserts team_day_rows(
    "INSERT INTO daily_team(day, player, submissions, runs) VALUES", 4,
    "ON CONFLICT(day, player) DO UPDATE SET submissions = excluded.submissions, runs = "
    "excluded.runs");

}  // namespace

const BatchWrites::TeamDay& BatchWrites::team_day(Connection& db, std::int64_t day,
                                                  std::int64_t player) {
  // A player without a row is remembered too, as zeros, so the query is not repeated. The returned
  // reference holds until the entry is erased, which forget_days_before, write and drop can do.
  const auto [it, added] = team_days_.try_emplace({day, player});
  if (added) {
    auto stmt =
        db.prepare("SELECT submissions, runs FROM daily_team WHERE day = ?1 AND player = ?2");
    stmt.bind(1, day).bind(2, player);
    if (stmt.step()) {
      it->second.submissions = stmt.integer(0);
      it->second.runs = stmt.integer(1);
    }
  }
  return it->second;
}

void BatchWrites::add_team_day(std::int64_t day, std::int64_t player, std::int64_t runs) {
  // at throws std::out_of_range when no team_day call has made the entry.
  auto& counts = team_days_.at({day, player});
  ++counts.submissions;
  counts.runs += runs;
  counts.changed = true;
  team_days_changed_ = true;
}

void BatchWrites::forget_days_before(std::int64_t day) {
  std::erase_if(team_days_, [&](const auto& entry) {
    // Counts not yet written stay, however old, since erasing them would lose them.
    return entry.first.first < day && !entry.second.changed;
  });
}

void BatchWrites::add_audit(AuditRecord record, std::int64_t player) {
  audit_.push_back(AuditRow{std::move(record), player});
}

void BatchWrites::add_team(int board, const std::string& team, std::int64_t runs) {
  // A team's first addition starts from zero; 20 and then 15 become one row of 35.
  teams_[{board, team}] += runs;
}

void BatchWrites::add_contribution(std::int64_t player, int board, const std::string& team,
                                   std::int64_t runs) {
  contributions_[{player, board, team}] += runs;
}

std::int64_t BatchWrites::next_sequence(Connection& db) {
  if (!sequence_) {
    auto stmt = db.prepare("SELECT next FROM record_sequence WHERE id = 1");
    if (!stmt.step()) throw StoreError("record sequence missing");
    sequence_ = stmt.integer(0);
  }
  sequence_changed_ = true;
  // The column next holds the last number given out: with 7 stored, this returns 8 and write
  // stores 8.
  return ++*sequence_;
}

void BatchWrites::boards_changed() { boards_changed_ = true; }

void BatchWrites::write(Connection& db) {
  // The rows are bound without copies: they stay in place until the statements have run.
  audit_rows.insert(db, audit_.size(), [&](Statement& stmt, int p, std::size_t i) {
    const auto& r = audit_[i].record;
    stmt.bind(p, r.time)
        .bind(p + 1, audit_[i].player)
        .bind_view(p + 2, r.address)
        .bind_view(p + 3, r.path)
        .bind_view(p + 4, r.board)
        .bind_view(p + 5, r.team)
        .bind(p + 6, r.score)
        .bind(p + 7, r.balls)
        .bind(p + 8, r.level)
        .bind_view(p + 9, r.verdict)
        .bind_view(p + 10, r.reason);
  });
  audit_.clear();
  {
    // Pointers into the map give the rows an index; map entries do not move, so the bound views
    // hold until the clear below.
    std::vector<const std::pair<const std::pair<int, std::string>, std::int64_t>*> rows;
    for (const auto& entry : teams_) rows.push_back(&entry);
    team_rows.insert(db, rows.size(), [&](Statement& stmt, int p, std::size_t i) {
      const auto& [board, team] = rows[i]->first;
      stmt.bind(p, board).bind_view(p + 1, team).bind(p + 2, rows[i]->second);
    });
  }
  teams_.clear();
  {
    std::vector<const std::pair<const std::tuple<std::int64_t, int, std::string>, std::int64_t>*>
        rows;
    for (const auto& entry : contributions_) rows.push_back(&entry);
    contribution_rows.insert(db, rows.size(), [&](Statement& stmt, int p, std::size_t i) {
      const auto& [player, board, team] = rows[i]->first;
      stmt.bind(p, player).bind(p + 1, board).bind_view(p + 2, team).bind(p + 3, rows[i]->second);
    });
  }
  contributions_.clear();
  if (team_days_changed_) {
    std::vector<std::pair<const std::pair<std::int64_t, std::int64_t>, TeamDay>*> rows;
    for (auto& entry : team_days_)
      if (entry.second.changed) rows.push_back(&entry);
    team_day_rows.insert(db, rows.size(), [&](Statement& stmt, int p, std::size_t i) {
      const auto& [day, player] = rows[i]->first;
      stmt.bind(p, day)
          .bind(p + 1, player)
          .bind(p + 2, rows[i]->second.submissions)
          .bind(p + 3, rows[i]->second.runs);
    });
    // Unmarked only after the insert, so counts whose insert threw still count as unwritten.
    for (auto* row : rows) row->second.changed = false;
    team_days_changed_ = false;
    // Each changed entry has just been inserted, so clearing loses no counts.
    if (team_days_.size() > max_days) team_days_.clear();  // read again as players come
  }
  if (sequence_changed_) {
    auto stmt = db.prepare("UPDATE record_sequence SET next = ?1 WHERE id = 1");
    stmt.bind(1, *sequence_);
    stmt.run();
    sequence_changed_ = false;
  }
  if (boards_changed_) {
    db.prepare("UPDATE boards_version SET version = version + 1 WHERE id = 1").run();
    boards_changed_ = false;
  }
}

void BatchWrites::drop() {
  audit_.clear();
  teams_.clear();
  contributions_.clear();
  team_days_.clear();
  team_days_changed_ = false;
  // With no value held, the next call of next_sequence resumes from what the file holds.
  sequence_.reset();
  sequence_changed_ = false;
  boards_changed_ = false;
}

}  // namespace leaderboard::sqlite
