#include "sqlite_store.hpp"

#include <random>

#include "log.hpp"
#include "signature.hpp"

namespace leaderboard {

namespace {

// All-time bests share the table with the daily ones under this period; days are >= 0.
constexpr std::int64_t all_time_period = -1;

constexpr const char* schema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  uid TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  key TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS team_totals(
  board INTEGER NOT NULL,
  team TEXT NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY(board, team)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS personal_best(
  period INTEGER NOT NULL,
  level INTEGER NOT NULL,
  player INTEGER NOT NULL REFERENCES players(id),
  runs INTEGER NOT NULL,
  balls INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(period, level, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS personal_rank ON personal_best(period, level, runs DESC, balls, seq);
CREATE TABLE IF NOT EXISTS personal_runs_count(
  period INTEGER NOT NULL,
  level INTEGER NOT NULL,
  runs INTEGER NOT NULL,
  entries INTEGER NOT NULL,
  PRIMARY KEY(period, level, runs)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS personal_balls_count(
  period INTEGER NOT NULL,
  level INTEGER NOT NULL,
  runs INTEGER NOT NULL,
  balls INTEGER NOT NULL,
  entries INTEGER NOT NULL,
  PRIMARY KEY(period, level, runs, balls)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS record_sequence(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  next INTEGER NOT NULL);
INSERT OR IGNORE INTO record_sequence(id, next) VALUES(1, 0);
)sql";

constexpr const char* select_key = "SELECT key FROM players WHERE id = ?1";

// Better means more runs, then fewer balls, then the earlier record (lower seq). Entries are
// summed from two tables of counts (per run total; per run total and balls), and only the
// entries tied on both are counted row by row, so a rank costs about the number of distinct
// run totals above the player, not the size of the board.
constexpr const char* count_better = R"sql(
SELECT (SELECT COALESCE(SUM(entries), 0) FROM personal_runs_count WHERE period = ?1 AND level = ?2 AND runs > ?3)
     + (SELECT COALESCE(SUM(entries), 0) FROM personal_balls_count
        WHERE period = ?1 AND level = ?2 AND runs = ?3 AND balls < ?4)
     + (SELECT COUNT(*) FROM personal_best WHERE period = ?1 AND level = ?2 AND runs = ?3 AND balls = ?4 AND seq < ?5)
)sql";

int board_number(TeamBoard board) { return board == TeamBoard::league ? 0 : 1; }

std::int64_t to_id(const std::string& player_id) {
  try {
    return std::stoll(player_id);
  } catch (const std::exception&) {
    return 0;  // no player has id 0
  }
}

bool key_matches(sqlite::Connection& db, std::int64_t id, const std::string& key) {
  auto stmt = db.prepare(select_key);
  stmt.bind(1, id);
  return stmt.step() && stmt.text(0) == key;
}

std::vector<TeamTotal> read_team_totals(sqlite::Connection& db, TeamBoard board) {
  auto stmt = db.prepare("SELECT team, score FROM team_totals WHERE board = ?1");
  stmt.bind(1, board_number(board));
  std::vector<TeamTotal> totals;
  while (stmt.step()) totals.push_back(TeamTotal{stmt.text(0), stmt.integer(1)});
  return totals;
}

// Keeps both count tables in step with one best coming (+1) or going (-1).
void count_entry(sqlite::Connection& db, std::int64_t period, int level, std::int64_t runs, std::int64_t balls,
                 std::int64_t change) {
  auto by_runs = db.prepare(
      "INSERT INTO personal_runs_count(period, level, runs, entries) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(period, level, runs) DO UPDATE SET entries = entries + excluded.entries");
  by_runs.bind(1, period).bind(2, level).bind(3, runs).bind(4, change);
  by_runs.run();
  auto by_balls = db.prepare(
      "INSERT INTO personal_balls_count(period, level, runs, balls, entries) VALUES(?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT(period, level, runs, balls) DO UPDATE SET entries = entries + excluded.entries");
  by_balls.bind(1, period).bind(2, level).bind(3, runs).bind(4, balls).bind(5, change);
  by_balls.run();
}

// Writes the score as the player's best for the period unless the stored best is as good.
bool offer_best(sqlite::Connection& db, std::int64_t period, int level, std::int64_t player, std::int64_t runs,
                std::int64_t balls, std::int64_t seq) {
  {
    auto old = db.prepare("SELECT runs, balls FROM personal_best WHERE period = ?1 AND level = ?2 AND player = ?3");
    old.bind(1, period).bind(2, level).bind(3, player);
    if (old.step()) {
      const auto old_runs = old.integer(0);
      const auto old_balls = old.integer(1);
      if (old_runs > runs || (old_runs == runs && old_balls <= balls)) return false;
      count_entry(db, period, level, old_runs, old_balls, -1);
    }
    count_entry(db, period, level, runs, balls, +1);
  }
  auto put = db.prepare(
      "INSERT OR REPLACE INTO personal_best(period, level, player, runs, balls, seq) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  put.bind(1, period).bind(2, level).bind(3, player).bind(4, runs).bind(5, balls).bind(6, seq);
  put.run();
  return true;
}

PersonalBoard read_board(sqlite::Connection& db, std::int64_t period, int level, std::int64_t player, int top) {
  PersonalBoard board;
  {
    auto stmt = db.prepare(
        "SELECT p.name, b.runs, b.balls FROM personal_best b JOIN players p ON p.id = b.player "
        "WHERE b.period = ?1 AND b.level = ?2 ORDER BY b.runs DESC, b.balls ASC, b.seq ASC LIMIT ?3");
    stmt.bind(1, period).bind(2, level).bind(3, top);
    while (stmt.step()) board.top.push_back(PersonalEntry{stmt.text(0), stmt.integer(1), stmt.integer(2)});
  }
  if (player == 0) return board;
  auto own = db.prepare(
      "SELECT p.name, b.runs, b.balls, b.seq FROM personal_best b JOIN players p ON p.id = b.player "
      "WHERE b.period = ?1 AND b.level = ?2 AND b.player = ?3");
  own.bind(1, period).bind(2, level).bind(3, player);
  if (!own.step()) return board;
  OwnEntry entry{PersonalEntry{own.text(0), own.integer(1), own.integer(2)}, 0};
  auto rank = db.prepare(count_better);
  rank.bind(1, period).bind(2, level).bind(3, entry.entry.runs).bind(4, entry.entry.balls).bind(5, own.integer(3));
  if (!rank.step()) throw StoreError("rank query returned no row");
  entry.rank = rank.integer(0) + 1;
  board.own = entry;
  return board;
}

}  // namespace

class SqliteStore::Reader {
 public:
  Reader(SqliteStore& store, std::unique_ptr<sqlite::Connection> db) : store_(store), db_(std::move(db)) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() {
    std::lock_guard lock(store_.readers_mutex_);
    store_.idle_readers_.push_back(std::move(db_));
  }
  sqlite::Connection& operator*() { return *db_; }

 private:
  SqliteStore& store_;
  std::unique_ptr<sqlite::Connection> db_;
};

namespace {

// Rebuilds the per-runs counts of one period and level from the bests themselves.
void recount(sqlite::Connection& db, std::int64_t period, int level) {
  for (const char* sql : {"DELETE FROM personal_runs_count WHERE period = ?1 AND level = ?2",
                          "DELETE FROM personal_balls_count WHERE period = ?1 AND level = ?2",
                          "INSERT INTO personal_runs_count(period, level, runs, entries) "
                          "SELECT period, level, runs, COUNT(*) FROM personal_best "
                          "WHERE period = ?1 AND level = ?2 GROUP BY runs",
                          "INSERT INTO personal_balls_count(period, level, runs, balls, entries) "
                          "SELECT period, level, runs, balls, COUNT(*) FROM personal_best "
                          "WHERE period = ?1 AND level = ?2 GROUP BY runs, balls"}) {
    auto stmt = db.prepare(sql);
    stmt.bind(1, period).bind(2, level);
    stmt.run();
  }
}

}  // namespace

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
  writer_ = open_connection();
  writer_->exec("PRAGMA journal_mode=WAL");
  writer_->exec("PRAGMA wal_autocheckpoint=0");
  writer_->exec(schema);
  // The per-runs counts must agree with the bests; a file from before they existed is recounted.
  sqlite::WriteTransaction tx(*writer_);
  auto check = writer_->prepare(
      "SELECT (SELECT COUNT(*) FROM personal_best), (SELECT COALESCE(SUM(entries), 0) FROM personal_runs_count), "
      "(SELECT COALESCE(SUM(entries), 0) FROM personal_balls_count)");
  if (!check.step()) throw StoreError("count check returned no row");
  const bool agree = check.integer(0) == check.integer(1) && check.integer(0) == check.integer(2);
  while (check.step()) {
  }
  if (!agree) {
    log_warning("recounting the personal boards' rank counts");
    std::vector<std::pair<std::int64_t, int>> boards;
    auto list = writer_->prepare("SELECT DISTINCT period, level FROM personal_best");
    while (list.step()) boards.emplace_back(list.integer(0), static_cast<int>(list.integer(1)));
    writer_->exec("DELETE FROM personal_runs_count; DELETE FROM personal_balls_count");
    for (const auto& [period, level] : boards) recount(*writer_, period, level);
  }
  tx.commit();
  checkpointer_ = std::thread([this] { checkpoint_loop(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(checkpoint_mutex_);
    stopping_ = true;
  }
  checkpoint_wake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

void SqliteStore::checkpoint_loop() {
  std::unique_ptr<sqlite::Connection> db;
  std::unique_lock lock(checkpoint_mutex_);
  while (!checkpoint_wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) {
    lock.unlock();
    try {
      if (!db) db = open_connection();
      // PASSIVE copies what no reader still needs and never blocks the writer.
      db->exec("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const StoreError& e) {
      log_warning(std::string("checkpoint failed: ") + e.what());
      db.reset();
    }
    lock.lock();
  }
}

std::unique_ptr<sqlite::Connection> SqliteStore::open_connection() {
  auto db = std::make_unique<sqlite::Connection>(path_);
  // Reads go through a shared memory map rather than each connection's own page cache.
  db->exec("PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA mmap_size=1073741824");
  return db;
}

SqliteStore::Reader SqliteStore::reader() {
  {
    std::lock_guard lock(readers_mutex_);
    if (!idle_readers_.empty()) {
      auto db = std::move(idle_readers_.back());
      idle_readers_.pop_back();
      return Reader(*this, std::move(db));
    }
  }
  return Reader(*this, open_connection());
}

PlayerRecord SqliteStore::register_device(const std::string& uid, const std::string& name, const std::string& key) {
  return writes_.call([&] {
    sqlite::WriteTransaction tx(*writer_);
    auto upsert = writer_->prepare(
        "INSERT INTO players(uid, name, key) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(uid) DO UPDATE SET name = excluded.name, key = excluded.key RETURNING id");
    upsert.bind(1, uid).bind(2, name).bind(3, key);
    if (!upsert.step()) throw StoreError("registration returned no player id");
    PlayerRecord player{std::to_string(upsert.integer(0)), name, key};
    while (upsert.step()) {
    }
    tx.commit();
    return player;
  });
}

std::optional<std::string> SqliteStore::player_key(const std::string& player_id) {
  auto db = reader();
  auto stmt = (*db).prepare(select_key);
  stmt.bind(1, to_id(player_id));
  if (!stmt.step()) return std::nullopt;
  return stmt.text(0);
}

std::optional<std::vector<TeamTotal>> SqliteStore::add_team_score(TeamBoard board, const std::string& team,
                                                                  std::int64_t score, const std::string& player_id,
                                                                  const std::string& key) {
  return writes_.call([&]() -> std::optional<std::vector<TeamTotal>> {
    sqlite::WriteTransaction tx(*writer_);
    if (!key_matches(*writer_, to_id(player_id), key)) return std::nullopt;
    auto add = writer_->prepare(
        "INSERT INTO team_totals(board, team, score) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(board, team) DO UPDATE SET score = score + excluded.score");
    add.bind(1, board_number(board)).bind(2, team).bind(3, score);
    add.run();
    auto totals = read_team_totals(*writer_, board);
    tx.commit();
    return totals;
  });
}

std::vector<TeamTotal> SqliteStore::team_board(TeamBoard board) {
  auto db = reader();
  return read_team_totals(*db, board);
}

void SqliteStore::prune_old_days(std::int64_t day) {
  // The daily boards show today only; yesterday is kept for a client whose request straddles midnight.
  if (day - 1 <= pruned_before_day_) return;
  auto prune = writer_->prepare("DELETE FROM personal_best WHERE period >= 0 AND period < ?1");
  prune.bind(1, day - 1);
  prune.run();
  for (const char* sql : {"DELETE FROM personal_runs_count WHERE period >= 0 AND period < ?1",
                          "DELETE FROM personal_balls_count WHERE period >= 0 AND period < ?1"}) {
    auto prune_counts = writer_->prepare(sql);
    prune_counts.bind(1, day - 1);
    prune_counts.run();
  }
  pruned_before_day_ = day - 1;
}

std::optional<PersonalWrite> SqliteStore::add_personal_score(const std::string& player_id, const std::string& key,
                                                             int level, std::int64_t runs, std::int64_t balls,
                                                             std::int64_t day) {
  return writes_.call([&]() -> std::optional<PersonalWrite> {
    sqlite::WriteTransaction tx(*writer_);
    const auto player = to_id(player_id);
    if (!key_matches(*writer_, player, key)) return std::nullopt;
    auto next = writer_->prepare("UPDATE record_sequence SET next = next + 1 WHERE id = 1 RETURNING next");
    if (!next.step()) throw StoreError("record sequence missing");
    const auto seq = next.integer(0);
    while (next.step()) {
    }
    PersonalWrite result;
    result.daily_best = offer_best(*writer_, day, level, player, runs, balls, seq);
    result.all_time_best = offer_best(*writer_, all_time_period, level, player, runs, balls, seq);
    const auto pruned = pruned_before_day_;
    try {
      prune_old_days(day);
      tx.commit();
    } catch (...) {
      pruned_before_day_ = pruned;
      throw;
    }
    return result;
  });
}

PersonalBoards SqliteStore::personal_boards(const std::string& player_id, std::int64_t day,
                                            std::span<const int> levels, int top) {
  auto db = reader();
  sqlite::ReadTransaction snapshot(*db);
  const auto player = player_id.empty() ? 0 : to_id(player_id);
  PersonalBoards boards;
  for (const int level : levels) {
    boards.daily.push_back(read_board(*db, day, level, player, top));
    boards.all_time.push_back(read_board(*db, all_time_period, level, player, top));
  }
  return boards;
}

void SqliteStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  return writes_.call([&] {
    sqlite::WriteTransaction tx(*writer_);
    std::mt19937_64 random(20261223);
    std::uniform_int_distribution<std::int64_t> runs(0, 400);
    std::uniform_int_distribution<std::int64_t> balls(6, 300);
    auto next = writer_->prepare("UPDATE record_sequence SET next = next + ?1 WHERE id = 1 RETURNING next");
    next.bind(1, count);
    if (!next.step()) throw StoreError("record sequence missing");
    const auto last_seq = next.integer(0);
    while (next.step()) {
    }
    for (std::int64_t i = 0; i < count; ++i) {
      auto add = writer_->prepare("INSERT INTO players(uid, name, key) VALUES(?1, ?2, ?3) RETURNING id");
      const auto seq = last_seq - count + 1 + i;
      add.bind(1, "seed:" + std::to_string(seq)).bind(2, "Player " + std::to_string(seq)).bind(3, random_key_hex());
      if (!add.step()) throw StoreError("seeding returned no player id");
      const auto id = add.integer(0);
      while (add.step()) {
      }
      const auto r = runs(random);
      const auto b = balls(random);
      for (const auto period : {day, all_time_period}) {
        auto put = writer_->prepare(
            "INSERT INTO personal_best(period, level, player, runs, balls, seq) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        put.bind(1, period).bind(2, level).bind(3, id).bind(4, r).bind(5, b).bind(6, seq);
        put.run();
      }
    }
    recount(*writer_, day, level);
    recount(*writer_, all_time_period, level);
    tx.commit();
    // A bulk write leaves a large WAL behind; fold it into the file now, so that readers do not
    // look every page up in it until the next checkpoint gets round to it.
    writer_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  });
}

}  // namespace leaderboard
