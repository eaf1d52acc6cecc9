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

namespace {

std::int64_t seen_changes(Connection& db) {
  auto stmt = db.prepare("SELECT count FROM seen_changes WHERE id = 1");
  return stmt.step() ? stmt.integer(0) : 0;
}

// A filter of the table's stamps; none if it holds more than limit.
std::optional<StampFilter> filter_of(Connection& db, const char* sql, std::size_t limit) {
  StampFilter filter;
  std::size_t rows = 0;
  auto stmt = db.prepare(sql);
  stmt.bind(1, static_cast<std::int64_t>(limit) + 1);
  while (stmt.step()) {
    if (++rows > limit) return std::nullopt;
    filter.add(SeenStamps::key_of(stmt.integer(0), stmt.text(1), stmt.text(2)));
  }
  return filter;
}

}  // namespace

void SeenStamps::open(Connection& db) {
  // Before the first write: read while requests wait, a large table held them up (about 0.3 us a
  // stamp).
  filters_[0] = filter_of(db, "SELECT player, path, unq FROM seen_requests LIMIT ?1", max_scanned);
  filters_[1] =
      filter_of(db, "SELECT player, path, unq FROM seen_requests_before LIMIT ?1", max_scanned);
  changes_ = seen_changes(db);
}

void SeenStamps::file_changed(Connection& db) {
  clear();
  const auto changes = seen_changes(db);
  if (changes != changes_) {
    filters_[0].reset();
    filters_[1].reset();
    changes_ = changes;
  }
}

void SeenStamps::batch_undone() {
  clear();
  // A turn undone leaves the filters the wrong way round.
  filters_[0].reset();
  filters_[1].reset();
}

void SeenStamps::changed_tables(Connection& db) {
  db.prepare("UPDATE seen_changes SET count = count + 1 WHERE id = 1").run();
  changes_ = seen_changes(db);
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
  const auto key = key_of(player, path, unq);
  if (const auto it = waiting.find(key); it != waiting.end() && it->second.time >= since) {
    return it->second.outcome;
  }
  // A new stamp (most are) is looked up in neither keyed table when their filters say so.
  const bool in_current = !filters_[0] || filters_[0]->may_hold(key);
  const bool in_before = !filters_[1] || filters_[1]->may_hold(key);
  if (!in_current && !in_before) return std::nullopt;
  auto stmt = db.prepare(
      !in_before ? "SELECT outcome FROM seen_requests WHERE unq = ?3 AND player = ?1 AND path = ?2 "
                   "AND time >= ?4"
      : !in_current
          ? "SELECT outcome FROM seen_requests_before WHERE unq = ?3 AND player = ?1 AND path = ?2 "
            "AND time >= ?4"
          : "SELECT outcome FROM seen_requests WHERE unq = ?3 AND player = ?1 AND path = ?2 AND "
            "time >= ?4 "
            "UNION ALL SELECT outcome FROM seen_requests_before WHERE unq = ?3 AND player = ?1 AND "
            "path = ?2 AND time >= ?4 "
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
  if (filters_[0])
    for (const auto& [key, seen] : pending(db)) filters_[0]->add(key);
  changed_tables(db);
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
  filters_[1] = std::move(filters_[0]);
  filters_[0].emplace();  // the emptied table
  changed_tables(db);
  auto started = db.prepare("UPDATE seen_since SET time = ?1 WHERE id = 1");
  started.bind(1, now);
  started.run();
}

}  // namespace leaderboard::sqlite
