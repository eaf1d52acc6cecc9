#include "sqlite_store.hpp"

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "clock.hpp"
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
CREATE TABLE IF NOT EXISTS boards_version(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  version INTEGER NOT NULL);
INSERT OR IGNORE INTO boards_version(id, version) VALUES(1, 0);
CREATE TABLE IF NOT EXISTS player_keys(
  player INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  key TEXT NOT NULL,
  PRIMARY KEY(player, seq)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS banned(
  player INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS hidden_best(
  period INTEGER NOT NULL,
  level INTEGER NOT NULL,
  player INTEGER NOT NULL,
  runs INTEGER NOT NULL,
  balls INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(player, period, level)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS team_contributions(
  player INTEGER NOT NULL,
  board INTEGER NOT NULL,
  team TEXT NOT NULL,
  runs INTEGER NOT NULL,
  PRIMARY KEY(player, board, team)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS daily_team(
  day INTEGER NOT NULL,
  player INTEGER NOT NULL,
  submissions INTEGER NOT NULL,
  runs INTEGER NOT NULL,
  PRIMARY KEY(day, player)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS daily_registrations(
  day INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  name TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY(day, kind, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS seen_requests(
  player INTEGER NOT NULL,
  path TEXT NOT NULL,
  unq TEXT NOT NULL,
  time INTEGER NOT NULL,
  outcome INTEGER NOT NULL,
  PRIMARY KEY(unq, player, path)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS seen_requests_before(
  player INTEGER NOT NULL,
  path TEXT NOT NULL,
  unq TEXT NOT NULL,
  time INTEGER NOT NULL,
  outcome INTEGER NOT NULL,
  PRIMARY KEY(unq, player, path)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS seen_pending(
  id INTEGER PRIMARY KEY,
  player INTEGER NOT NULL,
  path TEXT NOT NULL,
  unq TEXT NOT NULL,
  time INTEGER NOT NULL,
  outcome INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS seen_changes(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  count INTEGER NOT NULL);
INSERT OR IGNORE INTO seen_changes(id, count) VALUES(1, 0);
CREATE TABLE IF NOT EXISTS seen_since(
  id INTEGER PRIMARY KEY CHECK(id = 1),
  time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS audit(
  id INTEGER PRIMARY KEY,
  time INTEGER NOT NULL,
  player INTEGER NOT NULL,
  address TEXT NOT NULL,
  path TEXT NOT NULL,
  board TEXT NOT NULL,
  team TEXT NOT NULL,
  score INTEGER NOT NULL,
  balls INTEGER NOT NULL,
  level INTEGER NOT NULL,
  verdict TEXT NOT NULL,
  reason TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS audit_time ON audit(time);
)sql";

// Kinds of daily_registrations rows.
constexpr int by_address = 0;
constexpr int by_device = 1;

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

std::int64_t to_int(const std::string& player_id) {
  return player_id.empty() ? 0 : to_id(player_id);
}

// A benchmarking build (CMake option CRICKET_LEADERBOARD_BARE_WRITES) leaves out what the
// limits and the audit record add to an accepted write, so their cost can be measured.
#ifdef CRICKET_LEADERBOARD_BARE_WRITES
constexpr bool with_limits = false;
#else
constexpr bool with_limits = true;
#endif

bool is_banned(sqlite::Connection& db, std::int64_t id) {
  auto stmt = db.prepare("SELECT 1 FROM banned WHERE player = ?1");
  stmt.bind(1, id);
  return stmt.step();
}

std::int64_t day_of(std::int64_t seconds) { return utc_day(seconds); }

// What a signed write is before it changes anything: refused (stale key, then ban), a repeat of
// one accepted within the window (with its outcome bits), or new. The key and the ban are
// looked up in the writer's mirror.
struct WriteCheck {
  std::optional<Verdict> refusal;
  std::optional<std::int64_t> seen_outcome;
};

WriteCheck check_write(sqlite::Connection& db, sqlite::WriterMirror& mirror,
                       sqlite::SeenStamps& seen, std::int64_t player, const WriteOrigin& origin,
                       const WriteCaps& caps) {
  WriteCheck check;
  if (!mirror.key_signs(db, player, origin.key)) {
    check.refusal = Verdict::stale_key;
    return check;
  }
  if (mirror.banned(db, player)) {
    check.refusal = Verdict::banned;
    return check;
  }
  check.seen_outcome =
      seen.outcome(db, player, origin.path, origin.unq, origin.now - caps.replay_window_seconds);
  return check;
}

// Counts a team contribution into the player's day unless that passes a daily cap, which it
// names.
std::optional<Verdict> count_team_day(sqlite::BatchWrites& batch, sqlite::Connection& db,
                                      std::int64_t day, std::int64_t player, std::int64_t score,
                                      const WriteCaps& caps) {
  // With both caps off nothing is counted (a cap turned on later counts from then).
  if (caps.team_daily_count <= 0 && caps.team_daily_runs <= 0) return std::nullopt;
  if (caps.team_daily_runs > 0 && score > caps.team_daily_runs) return Verdict::over_daily_runs;
  const auto& today = batch.team_day(db, day, player);
  if (caps.team_daily_count > 0 && today.submissions >= caps.team_daily_count)
    return Verdict::over_daily_count;
  if (caps.team_daily_runs > 0 && today.runs + score > caps.team_daily_runs)
    return Verdict::over_daily_runs;
  batch.add_team_day(day, player, score);
  return std::nullopt;
}

std::int64_t daily_count(sqlite::Connection& db, std::int64_t day, int kind,
                         const std::string& name) {
  auto stmt = db.prepare(
      "SELECT count FROM daily_registrations WHERE day = ?1 AND kind = ?2 AND name = ?3");
  stmt.bind(1, day).bind(2, kind).bind(3, name);
  return stmt.step() ? stmt.integer(0) : 0;
}

void count_registration(sqlite::Connection& db, std::int64_t day, int kind,
                        const std::string& name) {
  auto stmt = db.prepare(
      "INSERT INTO daily_registrations(day, kind, name, count) VALUES(?1, ?2, ?3, 1) "
      "ON CONFLICT(day, kind, name) DO UPDATE SET count = count + 1");
  stmt.bind(1, day).bind(2, kind).bind(3, name);
  stmt.run();
}

std::vector<TeamTotal> read_team_totals(sqlite::Connection& db, TeamBoard board) {
  auto stmt = db.prepare("SELECT team, score FROM team_totals WHERE board = ?1");
  stmt.bind(1, board_number(board));
  std::vector<TeamTotal> totals;
  while (stmt.step()) totals.push_back(TeamTotal{stmt.text(0), stmt.integer(1)});
  return totals;
}

// Keeps both count tables in step with one best coming (+1) or going (-1).
void count_entry(sqlite::Connection& db, std::int64_t period, int level, std::int64_t runs,
                 std::int64_t balls, std::int64_t change) {
  auto by_runs = db.prepare(
      "INSERT INTO personal_runs_count(period, level, runs, entries) VALUES(?1, ?2, ?3, ?4) "
      "ON CONFLICT(period, level, runs) DO UPDATE SET entries = entries + excluded.entries");
  by_runs.bind(1, period).bind(2, level).bind(3, runs).bind(4, change);
  by_runs.run();
  auto by_balls = db.prepare(
      "INSERT INTO personal_balls_count(period, level, runs, balls, entries) VALUES(?1, ?2, ?3, "
      "?4, ?5) "
      "ON CONFLICT(period, level, runs, balls) DO UPDATE SET entries = entries + excluded.entries");
  by_balls.bind(1, period).bind(2, level).bind(3, runs).bind(4, balls).bind(5, change);
  by_balls.run();
}

// Writes the score as the player's best for the period unless the stored best is as good.
bool offer_best(sqlite::Connection& db, std::int64_t period, int level, std::int64_t player,
                std::int64_t runs, std::int64_t balls, std::int64_t seq) {
  {
    auto old = db.prepare(
        "SELECT runs, balls FROM personal_best WHERE period = ?1 AND level = ?2 AND player = ?3");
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

std::vector<PersonalEntry> read_top(sqlite::Connection& db, std::int64_t period, int level,
                                    int top) {
  auto stmt = db.prepare(
      "SELECT p.name, b.runs, b.balls FROM personal_best b JOIN players p ON p.id = b.player "
      "WHERE b.period = ?1 AND b.level = ?2 ORDER BY b.runs DESC, b.balls ASC, b.seq ASC LIMIT "
      "?3");
  stmt.bind(1, period).bind(2, level).bind(3, top);
  std::vector<PersonalEntry> entries;
  while (stmt.step())
    entries.push_back(PersonalEntry{stmt.text(0), stmt.integer(1), stmt.integer(2)});
  return entries;
}

// The entries that tie the player's runs and balls and were recorded earlier.
std::int64_t earlier_ties(sqlite::Connection& db, std::int64_t period, int level, std::int64_t runs,
                          std::int64_t balls, std::int64_t seq) {
  auto ties = db.prepare(
      "SELECT COUNT(*) FROM personal_best WHERE period = ?1 AND level = ?2 AND runs = ?3 AND "
      "balls = ?4 AND seq < ?5");
  ties.bind(1, period).bind(2, level).bind(3, runs).bind(4, balls).bind(5, seq);
  if (!ties.step()) throw StoreError("tie count returned no row");
  return ties.integer(0);
}

CountRows count_rows(sqlite::Statement& stmt) {
  CountRows rows;
  while (stmt.step()) rows.emplace_back(stmt.integer(0), stmt.integer(1));
  return rows;
}

// The board's summed counts in the cache, summed from the count tables on first use.
std::shared_ptr<BoardCounts> board_counts(RankCache& cache, sqlite::Connection& db,
                                          std::int64_t period, int level) {
  {
    std::lock_guard lock(cache.mutex);
    const auto it = cache.boards.find({period, level});
    if (it != cache.boards.end()) return it->second;
  }
  auto per_runs =
      db.prepare("SELECT runs, entries FROM personal_runs_count WHERE period = ?1 AND level = ?2");
  per_runs.bind(1, period).bind(2, level);
  auto counts = std::make_shared<BoardCounts>(count_rows(per_runs));
  std::lock_guard lock(cache.mutex);
  return cache.boards.try_emplace({period, level}, std::move(counts)).first->second;
}

// The player's entry on the board and its rank; with a cache of the rank counts, the counts
// above the player are looked up there and only the exact ties are counted in the file.
std::optional<OwnEntry> read_own(sqlite::Connection& db, RankCache* cache, std::int64_t period,
                                 int level, std::int64_t player) {
  if (player == 0) return std::nullopt;
  auto own = db.prepare(
      "SELECT p.name, b.runs, b.balls, b.seq FROM personal_best b JOIN players p ON p.id = "
      "b.player "
      "WHERE b.period = ?1 AND b.level = ?2 AND b.player = ?3");
  own.bind(1, period).bind(2, level).bind(3, player);
  if (!own.step()) return std::nullopt;
  OwnEntry entry{PersonalEntry{own.text(0), own.integer(1), own.integer(2)}, 0};
  const auto runs = entry.entry.runs;
  const auto balls = entry.entry.balls;
  const auto seq = own.integer(3);
  if (cache) {
    const auto counts = board_counts(*cache, db, period, level);
    const auto better = counts->better_than(runs, balls, [&](std::int64_t of_runs) {
      auto per_balls = db.prepare(
          "SELECT balls, entries FROM personal_balls_count WHERE period = ?1 AND level = ?2 AND "
          "runs = ?3");
      per_balls.bind(1, period).bind(2, level).bind(3, of_runs);
      return count_rows(per_balls);
    });
    entry.rank = better + earlier_ties(db, period, level, runs, balls, seq) + 1;
    return entry;
  }
  auto rank = db.prepare(count_better);
  rank.bind(1, period).bind(2, level).bind(3, runs).bind(4, balls).bind(5, seq);
  if (!rank.step()) throw StoreError("rank query returned no row");
  entry.rank = rank.integer(0) + 1;
  return entry;
}

// What the boards show changed (a best, a name, a ban): cached top entries are out of date.
void bump_boards_version(sqlite::Connection& db) {
  db.prepare("UPDATE boards_version SET version = version + 1 WHERE id = 1").run();
}

std::int64_t boards_version(sqlite::Connection& db) {
  auto stmt = db.prepare("SELECT version FROM boards_version WHERE id = 1");
  return stmt.step() ? stmt.integer(0) : 0;
}

}  // namespace

class SqliteStore::Reader {
 public:
  Reader(SqliteStore& store, std::unique_ptr<sqlite::Connection> db)
      : store_(store), db_(std::move(db)) {}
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

namespace {

// Called on the writer's thread after every commit with the log's length in pages.
int note_log_length(void* log, sqlite3*, const char*, int pages) {
  auto& state = *static_cast<SqliteStore::LogState*>(log);
  if (pages < state.pages) state.generation.fetch_add(1, std::memory_order_relaxed);  // rewound
  state.pages = pages;
  state.length.store(pages, std::memory_order_relaxed);
  return SQLITE_OK;
}

// The remembered stamps are keyed by the stamp first: the game's stamps are its local time, so
// new ones go to the end of a few runs of pages (one per time zone) instead of each to a page
// of its own, which kept every write's log large. Files keyed by player first are rewritten.
void migrate_seen_requests(sqlite::Connection& db) {
  {
    auto first = db.prepare("SELECT name FROM pragma_table_info('seen_requests') WHERE pk = 1");
    if (!first.step() || first.text(0) == "unq") return;
  }
  log_info("re-keying the remembered request stamps");
  // The old table steps aside with its index, and the schema (all "if not exists") makes
  // the table as it is now.
  db.exec("ALTER TABLE seen_requests RENAME TO seen_requests_by_player; DROP INDEX seen_time");
  db.exec(schema);
  db.exec(
      "INSERT INTO seen_requests(player, path, unq, time, outcome) "
      "SELECT player, path, unq, time, outcome FROM seen_requests_by_player; "
      "DROP TABLE seen_requests_by_player");
}

// Files from before the stamps took turns in two tables kept them in one, indexed by time: the
// index goes, and the table's stamps are kept for one to two windows from now.
void drop_seen_time_index(sqlite::Connection& db) {
  {
    auto index =
        db.prepare("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = 'seen_time'");
    if (!index.step()) return;
  }
  log_info("dropping the remembered stamps' time index");
  db.exec("DROP INDEX seen_time");
}

}  // namespace

SqliteStore::SqliteStore(std::string path, SqliteOptions options)
    : path_(std::move(path)), options_(options) {
  if (!with_limits)
    log_warning(
        "benchmark build: writes skip the replay memory, daily counts, contribution ledger, "
        "ban check and audit record; never serve players with it");
  writer_ = open_connection();
  writer_->exec("PRAGMA journal_mode=WAL");
  writer_->exec("PRAGMA wal_autocheckpoint=0");
  {
    auto size = writer_->prepare("PRAGMA page_size");
    if (!size.step()) throw StoreError("page size unknown");
    const auto page = std::max<std::int64_t>(size.integer(0), 512);
    wal_limit_pages_ =
        static_cast<int>(std::clamp<std::int64_t>(options_.wal_limit_bytes / page, 16, INT32_MAX));
    // At most 1 MiB: copying and syncing the tail holds the writes up, about 15 us a page.
    catch_up_pages_ = std::max(
        static_cast<int>(std::min<std::int64_t>(wal_limit_pages_ / 16, (1 << 20) / page)), 16);
    rewind_from_pages_ = wal_limit_pages_ / rewind_from_fraction;
    seen_.set_pending_limit(static_cast<std::size_t>(std::clamp(wal_limit_pages_ / 16, 64, 1024)));
  }
  // A log that went past the limit is cut back to it when it is rewound. One within it keeps
  // its length on disk and is written over: growing and truncating the file cost metadata
  // updates, which wait for the file system's journal, on the writer's thread.
  const auto journal_limit =
      "PRAGMA journal_size_limit=" + std::to_string(options_.wal_limit_bytes);
  writer_->exec(journal_limit.c_str());
  sqlite3_wal_hook(writer_->handle(), note_log_length, &log_);
  writer_->exec(schema);
  // The per-runs counts must agree with the bests; a file from before they existed is recounted.
  sqlite::WriteTransaction tx(*writer_);
  auto check = writer_->prepare(
      "SELECT (SELECT COUNT(*) FROM personal_best), (SELECT COALESCE(SUM(entries), 0) FROM "
      "personal_runs_count), "
      "(SELECT COALESCE(SUM(entries), 0) FROM personal_balls_count)");
  if (!check.step()) throw StoreError("count check returned no row");
  const bool agree = check.integer(0) == check.integer(1) && check.integer(0) == check.integer(2);
  while (check.step()) {
  }
  // Files from before the key list and the contribution ledger: every current key signs, and
  // each team total so far becomes one contribution of "player 0" (never banned).
  writer_->exec(
      "INSERT INTO player_keys(player, seq, key) SELECT id, 0, key FROM players "
      "WHERE NOT EXISTS (SELECT 1 FROM player_keys k WHERE k.player = players.id)");
  writer_->exec(
      "INSERT INTO team_contributions(player, board, team, runs) SELECT 0, board, team, score FROM "
      "team_totals "
      "WHERE NOT EXISTS (SELECT 1 FROM team_contributions)");
  migrate_seen_requests(*writer_);
  drop_seen_time_index(*writer_);
  if (!agree) {
    log_warning("recounting the personal boards' rank counts");
    std::vector<std::pair<std::int64_t, int>> boards;
    auto list = writer_->prepare("SELECT DISTINCT period, level FROM personal_best");
    while (list.step()) boards.emplace_back(list.integer(0), static_cast<int>(list.integer(1)));
    writer_->exec("DELETE FROM personal_runs_count; DELETE FROM personal_balls_count");
    for (const auto& [period, level] : boards) recount(*writer_, period, level);
  }
  seen_.open(*writer_);
  tx.commit();
  checkpointer_ = std::thread([this] { checkpoint_loop(); });
}

BatchHooks SqliteStore::write_batch_hooks() {
  // One transaction per batch of queued writes, each a savepoint in it.
  const auto in_transaction = [this] { return sqlite3_get_autocommit(writer_->handle()) == 0; };
  return BatchHooks{
      [this] {
        rewind_log();
        writer_->prepare("BEGIN IMMEDIATE").run();
        batch_pruned_ = {pruned_at_, pruned_before_day_};
        // Another connection (the operator's commands, a second process) changed the file.
        auto version = writer_->prepare("PRAGMA data_version");
        if (!version.step()) throw StoreError("data version unknown");
        if (version.integer(0) != data_version_) {
          mirror_.clear();
          seen_.file_changed(*writer_);
          batch_.drop();
        }
        data_version_ = version.integer(0);
      },
      [this, in_transaction] {
        // Gone already: an error rolled back what the batch's earlier jobs wrote, so none of
        // them may be reported as written.
        if (!in_transaction()) throw StoreError("the write transaction was rolled back");
        write_batch();
        writer_->prepare("COMMIT").run();
      },
      [this, in_transaction] {
        // What the batch pruned is back: it is pruned again.
        pruned_at_ = batch_pruned_.first;
        pruned_before_day_ = batch_pruned_.second;
        mirror_.clear();
        seen_.batch_undone();
        batch_.drop();
        if (in_transaction()) writer_->prepare("ROLLBACK").run();
      },
  };
}

void SqliteStore::write_batch() {
  batch_.write(*writer_);
  seen_.write(*writer_);
}

void SqliteStore::before_command() {
  write_batch();
  mirror_.clear();
  batch_.drop();
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(checkpoint_mutex_);
    stopping_ = true;
  }
  checkpoint_wake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

int SqliteStore::uncopied_pages(int pages) const {
  // What the checkpoint thread copied counts only if it was of this log, not the one before.
  const auto copied_of = log_.copied.load(std::memory_order_relaxed);
  const bool this_log = (copied_of >> 32) == log_.generation.load(std::memory_order_relaxed);
  return pages - (this_log ? static_cast<int>(copied_of & 0xffffffff) : 0);
}

int SqliteStore::tail_allowed(int pages) const {
  // The tail first allowed, and more in step with the log's length: a checkpoint thread that
  // cannot catch up that closely (a slow or busy disk) still lets the writer rewind well before
  // the log is near its limit, when it must at any cost.
  return static_cast<int>(std::int64_t{catch_up_pages_} * pages / std::max(rewind_from_pages_, 1));
}

bool SqliteStore::rewind_due(int pages) const {
  return pages > rewind_from_pages_ && uncopied_pages(pages) <= tail_allowed(pages);
}

void SqliteStore::rewind_log() {
  const int pages = log_.pages;
  if (pages <= rewind_from_pages_) return;
  // The log can start over only once all of it is in the database file, and only the writer
  // can bring that about (frames keep coming otherwise): copying the rest holds the writes up,
  // so it is done once the checkpoint thread has copied nearly all and synced the file, unless
  // the log is near its limit, when it is done whatever it costs.
  const bool must = pages > wal_limit_pages_ / 8 * 7;
  if (!must && uncopied_pages(pages) > tail_allowed(pages)) return;
  for (int attempt = 1;; ++attempt) {
    int log_pages = 0;
    int copied = 0;
    // Between two batches: nothing is appended meanwhile, so a passive checkpoint copies all
    // and the next write starts the log over (unless a reader still reads from it; then again
    // after the next batch). Near the limit a restart also waits for such readers.
    const int rc = sqlite3_wal_checkpoint_v2(
        writer_->handle(), nullptr, must ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
        &log_pages, &copied);
    if (rc == SQLITE_OK) return;
    if (rc != SQLITE_BUSY) {
      log_warning(std::string("checkpoint failed: ") + sqlite3_errmsg(writer_->handle()));
      return;
    }
    // Another checkpoint holds the file (the checkpoint thread's, or another process's).
    if (!must) return;  // again after the next batch
    if (attempt % 2000 == 0)
      log_warning("write-ahead log near its limit: writes wait for a checkpoint to finish");
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void SqliteStore::checkpoint_loop() {
  std::unique_ptr<sqlite::Connection> db;
  // The database file's own descriptor, to sync what the checkpoints copied into it without
  // holding any lock, so that the writer's final copy before a rewind has little left to sync.
  const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  std::unique_lock lock(checkpoint_mutex_);
  int synced_through = 0;
  std::chrono::microseconds pause = std::chrono::milliseconds(100);
  while (!checkpoint_wake_.wait_for(lock, pause, [this] { return stopping_; })) {
    lock.unlock();
    try {
      // The writer is about to rewind the log: a checkpoint now would hold the file it needs.
      if (rewind_due(log_.length.load(std::memory_order_relaxed))) {
        pause = std::chrono::microseconds(500);
        lock.lock();
        continue;
      }
      if (!db) db = open_connection();
      // PASSIVE copies what no reader still needs and never blocks the writer.
      int log_pages = 0;
      int copied = 0;
      const std::uint64_t generation = log_.generation.load(std::memory_order_relaxed);
      const int rc = sqlite3_wal_checkpoint_v2(db->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                               &log_pages, &copied);
      bool behind = false;
      if (rc == SQLITE_OK) {
        if (file >= 0 && copied > 0 && copied != synced_through) ::fdatasync(file);
        behind = copied != synced_through || log_pages > copied;
        synced_through = copied;
        log_.copied.store(generation << 32 | static_cast<std::uint32_t>(std::max(copied, 0)),
                          std::memory_order_relaxed);
      } else if (rc != SQLITE_BUSY) {
        throw StoreError(sqlite3_errmsg(db->handle()));
      }
      // While writes come and the log is an eighth of the way to its limit, checkpoint without
      // a break, so that little is left for the writer to copy when it rewinds the log (from half
      // the way): a log that reached seven eighths is rewound at any cost, and that
      // held the writes up for 40-90 ms.
      pause = behind && log_.length.load(std::memory_order_relaxed) > wal_limit_pages_ / 8
                  ? std::chrono::microseconds(500)
                  : std::chrono::microseconds(100000);
    } catch (const StoreError& e) {
      log_warning(std::string("checkpoint failed: ") + e.what());
      db.reset();
    }
    lock.lock();
  }
  if (file >= 0) ::close(file);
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

Registration SqliteStore::write_registration(const std::string& uid, const std::string& name,
                                             const std::string& key, const std::string& address,
                                             std::int64_t now, const WriteCaps& caps) {
  const auto day = day_of(now);
  Registration result;
  std::int64_t id = 0;
  {
    auto known = writer_->prepare("SELECT id, name FROM players WHERE uid = ?1");
    known.bind(1, uid);
    if (known.step()) {
      id = known.integer(0);
      result.previous_name = known.text(1);
    }
  }
  if (id != 0 && mirror_.banned(*writer_, id)) {
    result.verdict = Verdict::banned;
    return result;
  }
  if (id != 0 && caps.reregistrations_per_device > 0 &&
      daily_count(*writer_, day, by_device, uid) >= caps.reregistrations_per_device) {
    result.verdict = Verdict::over_device_cap;
    return result;
  }
  if (id == 0 && caps.registrations_per_address > 0 &&
      daily_count(*writer_, day, by_address, address) >= caps.registrations_per_address) {
    result.verdict = Verdict::over_address_cap;
    return result;
  }
  if (id == 0) {
    auto add = writer_->prepare("INSERT INTO players(uid, name, key) VALUES(?1, ?2, ?3)");
    add.bind(1, uid).bind(2, name).bind(3, key);
    add.run();
    id = writer_->last_insert_id();
    if (caps.registrations_per_address > 0) count_registration(*writer_, day, by_address, address);
  } else {
    auto update = writer_->prepare("UPDATE players SET name = ?2, key = ?3 WHERE id = ?1");
    update.bind(1, id).bind(2, name).bind(3, key);
    update.run();
    if (result.previous_name != name) bump_boards_version(*writer_);  // names show on the boards
    if (caps.reregistrations_per_device > 0) count_registration(*writer_, day, by_device, uid);
  }
  // The newest keys_kept keys sign: a lost reply, or someone else re-registering the uid,
  // does not lock the player's own copy of the game out.
  {
    auto put = writer_->prepare(
        "INSERT INTO player_keys(player, seq, key) "
        "VALUES(?1, (SELECT COALESCE(MAX(seq), 0) + 1 FROM player_keys WHERE player = ?1), ?2)");
    put.bind(1, id).bind(2, key);
    put.run();
    auto trim = writer_->prepare(
        "DELETE FROM player_keys WHERE player = ?1 AND seq NOT IN "
        "(SELECT seq FROM player_keys WHERE player = ?1 ORDER BY seq DESC LIMIT ?2)");
    trim.bind(1, id).bind(2, std::max(caps.keys_kept, 1));
    trim.run();
    mirror_.forget_keys(id);
  }
  AuditRecord audit{now, std::to_string(id), address, "/register", "", "", -1, -1,
                    -1,  "accepted",         ""};
  if (result.previous_name.empty()) {
    audit.reason = "new player \"" + name + "\"";
  } else if (result.previous_name != name) {
    audit.reason = "renamed from \"" + result.previous_name + "\" to \"" + name + "\"";
  } else {
    audit.reason = "registered again";
  }
  batch_.add_audit(std::move(audit), id);
  result.player = PlayerRecord{std::to_string(id), name, key};
  return result;
}

// The writes a request makes go on the queue, blocking or not; each is one savepoint of a batch.
Registration SqliteStore::register_device(const std::string& uid, const std::string& name,
                                          const std::string& key, const std::string& address,
                                          std::int64_t now, const WriteCaps& caps) {
  return writes_.call([&] { return write_registration(uid, name, key, address, now, caps); });
}

TeamWrite SqliteStore::add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                      const WriteOrigin& origin, const WriteCaps& caps) {
  return writes_.call([&] { return write_team_score(board, team, score, origin, caps); });
}

PersonalWrite SqliteStore::add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                              std::int64_t day, const WriteOrigin& origin,
                                              const WriteCaps& caps) {
  return writes_.call([&] { return write_personal_score(level, runs, balls, day, origin, caps); });
}

namespace {

// Queues work on the write queue; done hears of its result once its batch is committed.
template <class T, class F>
void post_write(WriteQueue& writes, F work, Done<T> done) {
  auto result = std::make_shared<T>();
  writes.post([result, work = std::move(work)] { *result = work(); },
              [result, done = std::move(done)](std::exception_ptr error) {
                done(std::move(*result), error);
              });
}

}  // namespace

void SqliteStore::async_register_device(const std::string& uid, const std::string& name,
                                        const std::string& key, const std::string& address,
                                        std::int64_t now, const WriteCaps& caps,
                                        Done<Registration> done) {
  post_write<Registration>(
      writes_,
      [this, uid, name, key, address, now, caps] {
        return write_registration(uid, name, key, address, now, caps);
      },
      std::move(done));
}

void SqliteStore::async_add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                       const WriteOrigin& origin, const WriteCaps& caps,
                                       Done<TeamWrite> done) {
  post_write<TeamWrite>(
      writes_,
      [this, board, team, score, origin, caps] {
        return write_team_score(board, team, score, origin, caps);
      },
      std::move(done));
}

void SqliteStore::async_add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                           std::int64_t day, const WriteOrigin& origin,
                                           const WriteCaps& caps, Done<PersonalWrite> done) {
  post_write<PersonalWrite>(
      writes_,
      [this, level, runs, balls, day, origin, caps] {
        return write_personal_score(level, runs, balls, day, origin, caps);
      },
      std::move(done));
}

std::vector<std::string> SqliteStore::player_keys(const std::string& player_id) {
  auto db = reader();
  auto stmt = (*db).prepare("SELECT key FROM player_keys WHERE player = ?1 ORDER BY seq DESC");
  stmt.bind(1, to_id(player_id));
  std::vector<std::string> keys;
  while (stmt.step()) keys.push_back(stmt.text(0));
  return keys;
}

TeamWrite SqliteStore::write_team_score(TeamBoard board, const std::string& team,
                                        std::int64_t score, const WriteOrigin& origin,
                                        const WriteCaps& caps) {
  TeamWrite result;
  const auto player = to_id(origin.player_id);
  if constexpr (with_limits) {
    const auto check = check_write(*writer_, mirror_, seen_, player, origin, caps);
    if (check.refusal) {
      result.verdict = *check.refusal;
      return result;
    }
    if (check.seen_outcome) {
      result.verdict = Verdict::repeated;
      result.totals = mirror_.team_totals(*writer_, board_number(board));
      return result;
    }
    if (const auto over =
            count_team_day(batch_, *writer_, day_of(origin.now), player, score, caps)) {
      result.verdict = *over;
      return result;
    }
  } else if (!mirror_.key_signs(*writer_, player, origin.key)) {
    result.verdict = Verdict::stale_key;
    return result;
  }
  // The totals are read before the addition, which the mirror then makes too: counted once.
  mirror_.team_totals(*writer_, board_number(board));
  batch_.add_team(board_number(board), team, score);
  mirror_.add_to_team(board_number(board), team, score);
  if constexpr (with_limits) {
    batch_.add_contribution(player, board_number(board), team, score);
    seen_.remember(*writer_, player, origin.path, origin.unq, origin.now, 0);
    batch_.add_audit(AuditRecord{origin.now, origin.player_id, origin.address, origin.path,
                                 board == TeamBoard::league ? "league" : "worldcup", team, score,
                                 -1, -1, "accepted", ""},
                     player);
    prune(origin.now, caps);
  }
  result.totals = mirror_.team_totals(*writer_, board_number(board));
  return result;
}

std::vector<TeamTotal> SqliteStore::team_board(TeamBoard board) {
  auto db = reader();
  return read_team_totals(*db, board);
}

void SqliteStore::prune(std::int64_t now, const WriteCaps& caps) {
  if (now < pruned_at_ + 60) return;
  seen_.prune(*writer_, now, caps.replay_window_seconds);
  auto audit = writer_->prepare("DELETE FROM audit WHERE time < ?1");
  audit.bind(1, now - caps.audit_retention_seconds);
  audit.run();
  // The daily counts held for the batch go in first, so that the old days' go with the rest.
  write_batch();
  for (const char* sql : {"DELETE FROM daily_team WHERE day < ?1",
                          "DELETE FROM daily_registrations WHERE day < ?1"}) {
    auto old = writer_->prepare(sql);
    old.bind(1, day_of(now) - 1);
    old.run();
  }
  batch_.forget_days_before(day_of(now) - 1);
  pruned_at_ = now;
}

void SqliteStore::prune_old_days(std::int64_t day) {
  // The daily boards show today only; yesterday is kept for a client whose request straddles
  // midnight.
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

PersonalWrite SqliteStore::write_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                                std::int64_t day, const WriteOrigin& origin,
                                                const WriteCaps& caps) {
  PersonalWrite result;
  const auto player = to_id(origin.player_id);
  if constexpr (with_limits) {
    const auto check = check_write(*writer_, mirror_, seen_, player, origin, caps);
    if (check.refusal) {
      result.verdict = *check.refusal;
      return result;
    }
    if (const auto outcome = check.seen_outcome) {
      result.verdict = Verdict::repeated;
      result.daily_best = (*outcome & 1) != 0;
      result.all_time_best = (*outcome & 2) != 0;
      return result;
    }
  } else if (!mirror_.key_signs(*writer_, player, origin.key)) {
    result.verdict = Verdict::stale_key;
    return result;
  }
  const auto seq = batch_.next_sequence(*writer_);
  result.daily_best = offer_best(*writer_, day, level, player, runs, balls, seq);
  result.all_time_best = offer_best(*writer_, all_time_period, level, player, runs, balls, seq);
  if (result.daily_best || result.all_time_best) batch_.boards_changed();
  if constexpr (with_limits) {
    seen_.remember(*writer_, player, origin.path, origin.unq, origin.now,
                   (result.daily_best ? 1 : 0) | (result.all_time_best ? 2 : 0));
    batch_.add_audit(AuditRecord{origin.now, origin.player_id, origin.address, origin.path,
                                 "personal", "", runs, balls, level, "accepted", ""},
                     player);
    prune(origin.now, caps);
  }
  prune_old_days(day);
  return result;
}

PersonalBoards SqliteStore::personal_boards(const std::string& player_id, std::int64_t day,
                                            std::span<const int> levels, int top) {
  auto db = reader();
  sqlite::ReadTransaction snapshot(*db);
  const auto player = player_id.empty() ? 0 : to_id(player_id);
  // The top entries change only with a best, a name or a ban, and each of those bumps the
  // version in its transaction (the operator's commands too, from their own process): while it
  // stands, only the caller's own entries are read.
  const auto version = boards_version(*db);
  const std::vector<int> wanted(levels.begin(), levels.end());
  std::shared_ptr<const TopEntries> cached;
  {
    std::lock_guard lock(top_cache_mutex_);
    if (top_cache_ && top_cache_->version == version && top_cache_->day == day &&
        top_cache_->levels == wanted && top_cache_->top == top) {
      cached = top_cache_;
    }
  }
  if (!cached) {
    auto fresh = std::make_shared<TopEntries>(TopEntries{version, day, wanted, top, {}, {}});
    for (const int level : levels) {
      fresh->daily.push_back(read_top(*db, day, level, top));
      fresh->all_time.push_back(read_top(*db, all_time_period, level, top));
    }
    std::lock_guard lock(top_cache_mutex_);
    top_cache_ = fresh;
    cached = std::move(fresh);
  }
  const auto counts = player == 0 ? nullptr : rank_cache_for(version);
  // The top entries are of this snapshot's version: a board with none has no own entry either.
  const auto own_on = [&](const std::vector<PersonalEntry>& top_entries, std::int64_t period,
                          int level) {
    return top > 0 && top_entries.empty() ? std::nullopt
                                          : read_own(*db, counts.get(), period, level, player);
  };
  PersonalBoards boards;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    boards.daily.push_back(
        PersonalBoard{cached->daily[i], own_on(cached->daily[i], day, levels[i])});
    boards.all_time.push_back(PersonalBoard{
        cached->all_time[i], own_on(cached->all_time[i], all_time_period, levels[i])});
  }
  return boards;
}

std::shared_ptr<RankCache> SqliteStore::rank_cache_for(std::int64_t version) {
  std::lock_guard lock(rank_cache_mutex_);
  if (rank_cache_ && rank_cache_->version == version) return rank_cache_;
  // A read of an older snapshot than the cache's, or the first read of a new version: counted
  // row by row (a version that writes replace at once is never summed).
  if (version != rank_version_seen_ || (rank_cache_ && rank_cache_->version > version)) {
    rank_version_seen_ = std::max(rank_version_seen_, version);
    return nullptr;
  }
  rank_cache_ = std::make_shared<RankCache>(version);
  return rank_cache_;
}

void SqliteStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  writes_.call([&] {
    before_command();
    sqlite::Savepoint tx(*writer_);
    std::mt19937_64 random(20261223);
    std::uniform_int_distribution<std::int64_t> runs(0, 400);
    std::uniform_int_distribution<std::int64_t> balls(6, 300);
    auto next =
        writer_->prepare("UPDATE record_sequence SET next = next + ?1 WHERE id = 1 RETURNING next");
    next.bind(1, count);
    if (!next.step()) throw StoreError("record sequence missing");
    const auto last_seq = next.integer(0);
    while (next.step()) {
    }
    for (std::int64_t i = 0; i < count; ++i) {
      auto add = writer_->prepare("INSERT INTO players(uid, name, key) VALUES(?1, ?2, ?3)");
      const auto seq = last_seq - count + 1 + i;
      const auto key = random_key_hex();
      add.bind(1, "seed:" + std::to_string(seq))
          .bind(2, "Player " + std::to_string(seq))
          .bind(3, key);
      add.run();
      const auto id = writer_->last_insert_id();
      auto signing =
          writer_->prepare("INSERT INTO player_keys(player, seq, key) VALUES(?1, 1, ?2)");
      signing.bind(1, id).bind(2, key);
      signing.run();
      const auto r = runs(random);
      const auto b = balls(random);
      for (const auto period : {day, all_time_period}) {
        auto put = writer_->prepare(
            "INSERT INTO personal_best(period, level, player, runs, balls, seq) VALUES(?1, ?2, ?3, "
            "?4, ?5, ?6)");
        put.bind(1, period).bind(2, level).bind(3, id).bind(4, r).bind(5, b).bind(6, seq);
        put.run();
      }
    }
    recount(*writer_, day, level);
    recount(*writer_, all_time_period, level);
    bump_boards_version(*writer_);
    tx.commit();
  });
  // A bulk write leaves a large WAL behind; fold it into the file now, so that readers do not
  // look every page up in it until the next checkpoint gets round to it.
  open_connection()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void SqliteStore::append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) {
  if (records.empty()) return;
  writes_.call([&] {
    for (const auto& record : records) batch_.add_audit(record, to_int(record.player));
    prune(records.back().time, caps);
  });
}

std::vector<AuditRecord> SqliteStore::audit_of(const std::string& player_id, std::int64_t from,
                                               std::int64_t to) {
  auto db = reader();
  auto stmt = (*db).prepare(
      "SELECT time, player, address, path, board, team, score, balls, level, verdict, reason FROM "
      "audit "
      "WHERE time >= ?1 AND time < ?2 AND player = ?3 ORDER BY id");
  stmt.bind(1, from).bind(2, to).bind(3, to_id(player_id));
  std::vector<AuditRecord> records;
  while (stmt.step()) {
    records.push_back(AuditRecord{stmt.integer(0), std::to_string(stmt.integer(1)), stmt.text(2),
                                  stmt.text(3), stmt.text(4), stmt.text(5), stmt.integer(6),
                                  stmt.integer(7), stmt.integer(8), stmt.text(9), stmt.text(10)});
  }
  return records;
}

std::vector<PlayerActivity> SqliteStore::activity(std::int64_t from, std::int64_t to, int top) {
  auto db = reader();
  auto stmt = (*db).prepare(R"sql(
SELECT a.player, COALESCE(p.name, ''),
       SUM(a.verdict = 'accepted' AND a.board IN ('league', 'worldcup')),
       SUM(CASE WHEN a.verdict = 'accepted' AND a.board IN ('league', 'worldcup') THEN a.score ELSE 0 END),
       SUM(a.verdict = 'accepted' AND a.board = 'personal'),
       SUM(a.verdict = 'refused'),
       EXISTS(SELECT 1 FROM banned b WHERE b.player = a.player)
FROM audit a LEFT JOIN players p ON p.id = a.player
WHERE a.time >= ?1 AND a.time < ?2 AND a.player != 0
GROUP BY a.player ORDER BY 4 DESC, 6 DESC, 3 DESC LIMIT ?3
)sql");
  stmt.bind(1, from).bind(2, to).bind(3, top);
  std::vector<PlayerActivity> players;
  while (stmt.step()) {
    players.push_back(PlayerActivity{std::to_string(stmt.integer(0)), stmt.text(1), stmt.integer(2),
                                     stmt.integer(3), stmt.integer(4), stmt.integer(5),
                                     stmt.integer(6) != 0});
  }
  return players;
}

namespace {

// Moves a player's bests between the boards and the hidden table, keeping the rank counts in step.
void move_bests(sqlite::Connection& db, std::int64_t player, bool hide) {
  struct Row {
    std::int64_t period, level, runs, balls, seq;
  };
  std::vector<Row> rows;
  {
    auto list = db.prepare(
        hide ? "SELECT period, level, runs, balls, seq FROM personal_best WHERE player = ?1"
             : "SELECT period, level, runs, balls, seq FROM hidden_best WHERE player = ?1");
    list.bind(1, player);
    while (list.step())
      rows.push_back(
          Row{list.integer(0), list.integer(1), list.integer(2), list.integer(3), list.integer(4)});
  }
  for (const auto& r : rows) {
    count_entry(db, r.period, static_cast<int>(r.level), r.runs, r.balls, hide ? -1 : +1);
    auto put = db.prepare(
        hide ? "INSERT OR REPLACE INTO hidden_best(period, level, player, runs, balls, seq) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
             : "INSERT OR REPLACE INTO personal_best(period, level, player, runs, balls, seq) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    put.bind(1, r.period)
        .bind(2, r.level)
        .bind(3, player)
        .bind(4, r.runs)
        .bind(5, r.balls)
        .bind(6, r.seq);
    put.run();
  }
  auto clear = db.prepare(hide ? "DELETE FROM personal_best WHERE player = ?1"
                               : "DELETE FROM hidden_best WHERE player = ?1");
  clear.bind(1, player);
  clear.run();
}

void rebuild_team_totals(sqlite::Connection& db) {
  db.exec(
      "DELETE FROM team_totals; "
      "INSERT INTO team_totals(board, team, score) SELECT board, team, SUM(runs) FROM "
      "team_contributions "
      "WHERE player NOT IN (SELECT player FROM banned) GROUP BY board, team");
}

bool player_exists(sqlite::Connection& db, std::int64_t player) {
  auto stmt = db.prepare("SELECT 1 FROM players WHERE id = ?1");
  stmt.bind(1, player);
  return stmt.step();
}

}  // namespace

bool SqliteStore::set_banned(const std::string& player_id, bool banned) {
  return writes_.call([&] {
    before_command();
    sqlite::Savepoint tx(*writer_);
    const auto player = to_id(player_id);
    if (!player_exists(*writer_, player)) return false;
    if (banned == is_banned(*writer_, player)) return true;
    auto mark = writer_->prepare(banned ? "INSERT INTO banned(player) VALUES(?1)"
                                        : "DELETE FROM banned WHERE player = ?1");
    mark.bind(1, player);
    mark.run();
    move_bests(*writer_, player, banned);
    bump_boards_version(*writer_);
    rebuild_team_totals(*writer_);
    tx.commit();
    return true;
  });
}

bool SqliteStore::delete_entries(const std::string& player_id) {
  return writes_.call([&] {
    before_command();
    sqlite::Savepoint tx(*writer_);
    const auto player = to_id(player_id);
    if (!player_exists(*writer_, player)) return false;
    move_bests(*writer_, player, true);
    bump_boards_version(*writer_);
    for (const char* sql : {"DELETE FROM hidden_best WHERE player = ?1",
                            "DELETE FROM team_contributions WHERE player = ?1"}) {
      auto drop = writer_->prepare(sql);
      drop.bind(1, player);
      drop.run();
    }
    rebuild_team_totals(*writer_);
    tx.commit();
    return true;
  });
}

void SqliteStore::recompute_team_totals() {
  writes_.call([&] {
    before_command();
    sqlite::Savepoint tx(*writer_);
    rebuild_team_totals(*writer_);
    tx.commit();
  });
}

}  // namespace leaderboard
