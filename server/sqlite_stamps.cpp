#include "sqlite_stamps.hpp"

#include "store.hpp"

namespace leaderboard::sqlite {

namespace {

const RowInserts pending_rows("INSERT INTO seen_pending(player, path, unq, time, outcome) VALUES",
                              5);

}  // namespace

void SeenStamps::clear() {
  pending_.reset();
  pending_rows_ = 0;
  unwritten_.clear();
}

std::string SeenStamps::key_of(std::int64_t player, std::string_view path, std::string_view unq) {
  // The path and the stamp hold no newline (a route's path; digits).
  std::string key = std::to_string(player);
  key += '\n';
  key += path;
  key += '\n';
  key += unq;
  return key;
}

std::unordered_map<std::string, SeenStamps::Seen>& SeenStamps::pending(Connection& db) {
  if (!pending_) {
    std::unordered_map<std::string, Seen> rows;
    std::size_t count = 0;
    auto stmt = db.prepare("SELECT player, path, unq, time, outcome FROM seen_pending ORDER BY id");
    while (stmt.step()) {
      rows.insert_or_assign(key_of(stmt.integer(0), stmt.text(1), stmt.text(2)),
                            Seen{stmt.integer(3), stmt.integer(4)});
      ++count;
    }
    pending_ = std::move(rows);
    pending_rows_ = count;
  }
  return *pending_;
}

std::optional<std::int64_t> SeenStamps::outcome(Connection& db, std::int64_t player,
                                                std::string_view path, std::string_view unq,
                                                std::int64_t since) {
  const auto& waiting = pending(db);
  if (const auto it = waiting.find(key_of(player, path, unq));
      it != waiting.end() && it->second.time >= since) {
    return it->second.outcome;
  }
  // Both keyed tables in one statement: most requests are new, and look in both.
  auto stmt = db.prepare(
      "SELECT outcome FROM seen_requests WHERE unq = ?3 AND player = ?1 AND path = ?2 AND time >= "
      "?4 "
      "UNION ALL SELECT outcome FROM seen_requests_before WHERE unq = ?3 AND player = ?1 AND path "
      "= ?2 AND time >= ?4 "
      "LIMIT 1");
  stmt.bind(1, player).bind_view(2, path).bind_view(3, unq).bind(4, since);
  if (stmt.step()) return stmt.integer(0);
  return std::nullopt;
}

void SeenStamps::remember(Connection& db, std::int64_t player, std::string_view path,
                          std::string_view unq, std::int64_t time, std::int64_t outcome) {
  auto& waiting = pending(db);
  unwritten_.push_back(Unwritten{player, std::string(path), std::string(unq), Seen{time, outcome}});
  waiting.insert_or_assign(key_of(player, path, unq), Seen{time, outcome});
  if (++pending_rows_ >= pending_limit_) fold(db);
}

void SeenStamps::write(Connection& db) {
  // Bound without copies: the rows stay in place until the statements have run.
  pending_rows.insert(db, unwritten_.size(), [&](Statement& stmt, int p, std::size_t i) {
    const auto& row = unwritten_[i];
    stmt.bind(p, row.player)
        .bind_view(p + 1, row.path)
        .bind_view(p + 2, row.unq)
        .bind(p + 3, row.seen.time)
        .bind(p + 4, row.seen.outcome);
  });
  unwritten_.clear();
}

void SeenStamps::fold(Connection& db) {
  write(db);
  // In the keyed table's order (each page is then filled in one go), and a stamp remembered
  // again (after its window) keeps its newest row.
  db.exec(
      "INSERT OR REPLACE INTO seen_requests(player, path, unq, time, outcome) "
      "SELECT player, path, unq, time, outcome FROM seen_pending ORDER BY unq, player, path, id; "
      "DELETE FROM seen_pending");
  pending_.emplace();
  pending_rows_ = 0;
}

void SeenStamps::prune(Connection& db, std::int64_t now, std::int64_t window_seconds) {
  fold(db);
  {
    auto since = db.prepare("SELECT time FROM seen_since WHERE id = 1");
    if (!since.step()) {
      // The first prune of a file, or of one from before the two tables: the turns start now.
      auto start = db.prepare("INSERT INTO seen_since(id, time) VALUES(1, ?1)");
      start.bind(1, now);
      start.run();
      return;
    }
    // A stamp is remembered a little past the window, so one accepted near its end still
    // matches.
    if (now - since.integer(0) < window_seconds + 3600) return;
  }
  // Emptying a whole table frees its pages without a write per row.
  db.exec(
      "DELETE FROM seen_requests_before; "
      "ALTER TABLE seen_requests RENAME TO seen_requests_turning; "
      "ALTER TABLE seen_requests_before RENAME TO seen_requests; "
      "ALTER TABLE seen_requests_turning RENAME TO seen_requests_before");
  auto started = db.prepare("UPDATE seen_since SET time = ?1 WHERE id = 1");
  started.bind(1, now);
  started.run();
}

}  // namespace leaderboard::sqlite
