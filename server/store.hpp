#pragma once
// Where players, team totals and personal bests live. Two implementations: SQLite (one file,
// the default) and Redis (shared by several service processes). Every write that depends on a
// player's signing key is given the key the caller verified against and happens only if it is
// still that player's key, in the same transaction or script as the write itself, so a
// re-registration racing a submission can never let a stale key through.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <semaphore>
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
  // Where the record stands among equal scores, comparable across the shards of one store:
  // larger is earlier. Redis: the 15 digits ahead of the board member's player id; SQLite: empty.
  std::string order{};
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

// What became of a write that reached the store.
enum class Verdict {
  accepted,
  repeated,   // the same (player, path, unq) was accepted within the replay window: nothing changed
  stale_key,  // the key is not among the player's current keys
  banned,     // the player is banned
  over_daily_count,  // the player's team submissions of the UTC day are at their cap
  over_daily_runs,   // the player's team runs of the UTC day would pass their cap
  over_address_cap,  // registrations from the address on the UTC day are at their cap
  over_device_cap,   // re-registrations of the device on the UTC day are at their cap
};

// Who sent a signed write and how, for replays, the daily caps and the audit record.
struct WriteOrigin {
  std::string player_id;
  std::string key;       // the key the signature was verified with
  std::string address;   // the client's address
  std::string path;      // "/update_score", ...
  std::string unq;       // the request's stamp as sent; empty when there was none
  std::int64_t now = 0;  // UTC epoch seconds
};

// Caps a store checks in the same transaction as the write; 0 turns one off.
struct WriteCaps {
  std::int64_t team_daily_count = 0;
  std::int64_t team_daily_runs = 0;
  std::int64_t registrations_per_address = 0;   // new players per address per UTC day
  std::int64_t reregistrations_per_device = 0;  // registrations of a known uid per UTC day
  std::int64_t replay_window_seconds = 86400;
  std::int64_t audit_retention_seconds = 90 * 86400;
  int keys_kept = 3;  // a player's newest keys that still sign
};

struct TeamWrite {
  Verdict verdict = Verdict::accepted;
  std::vector<TeamTotal> totals;  // the board's totals after the write (accepted or repeated)
};

struct PersonalWrite {
  Verdict verdict = Verdict::accepted;
  bool daily_best = false;     // the score became the player's best of the day on this level
  bool all_time_best = false;  // likewise for all time
};

struct Registration {
  Verdict verdict = Verdict::accepted;
  PlayerRecord player;
  std::string previous_name;  // empty for a new player
};

// One line of the append-only audit record.
struct AuditRecord {
  std::int64_t time = 0;  // UTC epoch seconds
  std::string player;     // player id; empty when the request named none that is known
  std::string address;
  std::string path;
  std::string board;  // "league", "worldcup", "personal" or empty
  std::string team;
  std::int64_t score = -1;  // -1: not given
  std::int64_t balls = -1;
  std::int64_t level = -1;
  std::string verdict;  // "accepted", "repeated" or "refused"
  std::string reason;
};

struct PlayerActivity {
  std::string player;
  std::string name;
  std::int64_t team_submissions = 0;
  std::int64_t team_runs = 0;
  std::int64_t personal_submissions = 0;
  std::int64_t refused = 0;
  bool banned = false;
};

// Orders players by team runs, then refusals, then team submissions, most first (ties keep
// their order), and keeps the first top of them.
void keep_most_active(std::vector<PlayerActivity>& players, int top);

// Limits on what a personal score may carry; checked by the service before it reaches a store.
inline constexpr std::int64_t max_runs = 100000;
inline constexpr std::int64_t max_balls = 100000;
inline constexpr std::int64_t max_level = 1000;

// The outcome of an asynchronous store call: its result, or the error (a StoreError) that
// stopped it. It runs on the store's own thread, or on the caller's when the store answers at
// once; it must not wait for the store.
template <class T>
using Done = std::function<void(T result, std::exception_ptr error)>;

// Runs work now and hands its result or its exception to done.
template <class T, class F>
void complete_now(const Done<T>& done, F&& work) {
  T result{};
  std::exception_ptr error;
  try {
    result = work();
  } catch (...) {
    error = std::current_exception();
  }
  done(std::move(result), error);
}

// Starts an asynchronous call (start is given the Done) and waits for its outcome; rethrows.
template <class T, class Start>
T wait_for(Start&& start) {
  T result{};
  std::exception_ptr error;
  std::binary_semaphore ready{0};
  start(Done<T>([&](T r, std::exception_ptr e) {
    result = std::move(r);
    error = e;
    ready.release();
  }));
  ready.acquire();
  if (error) std::rethrow_exception(error);
  return result;
}

class Store {
 public:
  virtual ~Store() = default;

  // The calls a request makes, without waiting for the store: each hands its outcome to done
  // (exactly once; never also throwing). By default they run the blocking call below at once;
  // a store whose work happens on threads of its own answers from there.
  virtual void async_register_device(const std::string& uid, const std::string& name,
                                     const std::string& key, const std::string& address,
                                     std::int64_t now, const WriteCaps& caps,
                                     Done<Registration> done) {
    complete_now(done, [&] { return register_device(uid, name, key, address, now, caps); });
  }
  virtual void async_player_keys(const std::string& player_id,
                                 Done<std::vector<std::string>> done) {
    complete_now(done, [&] { return player_keys(player_id); });
  }
  virtual void async_add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                    const WriteOrigin& origin, const WriteCaps& caps,
                                    Done<TeamWrite> done) {
    complete_now(done, [&] { return add_team_score(board, team, score, origin, caps); });
  }
  virtual void async_team_board(TeamBoard board, Done<std::vector<TeamTotal>> done) {
    complete_now(done, [&] { return team_board(board); });
  }
  virtual void async_add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                        std::int64_t day, const WriteOrigin& origin,
                                        const WriteCaps& caps, Done<PersonalWrite> done) {
    complete_now(done, [&] { return add_personal_score(level, runs, balls, day, origin, caps); });
  }
  virtual void async_personal_boards(const std::string& player_id, std::int64_t day,
                                     std::span<const int> levels, int top,
                                     Done<PersonalBoards> done) {
    complete_now(done, [&] { return personal_boards(player_id, day, levels, top); });
  }

  // A new player for an unknown device, or the device's player with the new name and a new
  // key; the caps.keys_kept newest keys keep signing. Audited (renames with the old name).
  virtual Registration register_device(const std::string& uid, const std::string& name,
                                       const std::string& key, const std::string& address,
                                       std::int64_t now, const WriteCaps& caps) = 0;

  // The player's keys that still sign, newest first; empty for an unknown player.
  virtual std::vector<std::string> player_keys(const std::string& player_id) = 0;

  // Adds score to the team's total unless the verdict says otherwise; the totals come back in
  // any order (teams never scored may be absent). Audited when accepted.
  virtual TeamWrite add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                   const WriteOrigin& origin, const WriteCaps& caps) = 0;

  virtual std::vector<TeamTotal> team_board(TeamBoard board) = 0;

  // Offers a personal score for the level on the given UTC day and for all time. A score
  // replaces a best only when it is better: more runs, or equal runs in fewer balls.
  // Audited when accepted.
  virtual PersonalWrite add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                           std::int64_t day, const WriteOrigin& origin,
                                           const WriteCaps& caps) = 0;

  // Top entries of each level for the day and for all time; own entries for player_id (may be
  // empty or unknown: no own entries).
  virtual PersonalBoards personal_boards(const std::string& player_id, std::int64_t day,
                                         std::span<const int> levels, int top) = 0;

  // Benchmark set-up: count synthetic players with one best each on the level, for the day
  // and for all time, written in bulk.
  virtual void seed_players(std::int64_t count, int level, std::int64_t day) = 0;

  // Appends refused writes to the audit record, dropping what is older than the retention.
  virtual void append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) = 0;

  // Operator tools.
  virtual std::vector<AuditRecord> audit_of(const std::string& player_id, std::int64_t from,
                                            std::int64_t to) = 0;
  // Players with accepted or refused writes in [from, to), most team runs first.
  virtual std::vector<PlayerActivity> activity(std::int64_t from, std::int64_t to, int top) = 0;
  // Banned players' writes are refused and their entries hidden; unbanning shows them again.
  // False for an unknown player.
  virtual bool set_banned(const std::string& player_id, bool banned) = 0;
  // Removes the player's personal bests and team contributions for good.
  virtual bool delete_entries(const std::string& player_id) = 0;
  // Team totals rebuilt from the accepted contributions of players who are not banned.
  virtual void recompute_team_totals() = 0;
};

struct StoreOptions {
  int connections = 2;                         // Redis: pipelined connections, each with its thread
  std::int64_t wal_limit_bytes = 64 << 20;     // SQLite's write-ahead log is rewound past this size
  std::int64_t replay_window_seconds = 86400;  // Redis: names where older stamps are moved
};

// "sqlite:PATH", or "redis://ADDRESS[,ADDRESS...]" with each ADDRESS "HOST:PORT" or
// "unix:/PATH" (a Unix socket): one Redis, or the shards of a split store in their order.
// Throws StoreError or std::invalid_argument with a message naming what is wrong.
std::unique_ptr<Store> open_store(const std::string& spec, const StoreOptions& options);

}  // namespace leaderboard
