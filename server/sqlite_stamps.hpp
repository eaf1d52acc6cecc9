#pragma once
// The SQLite writer's memory of accepted requests, (player, path, unq) with their outcome, so
// that a repeated one is answered as the first was. Keyed by stamp, the table takes a page
// write at every place the new stamps land in it (one per client clock in use) for every
// commit, so new stamps go to a small table in arrival order first (seen_pending, one place
// to append to), mirrored here in memory for the lookups, and are folded into the keyed table
// in bulk, where many then share each page they land on: when the small table holds
// pending_limit stamps, and at each prune. The keyed table is two that take turns:
// seen_requests takes the new stamps; once it started more than an hour past the replay
// window ago, seen_requests_before (whose stamps are all older still) is emptied at once and
// the two swap names, so no index by time is needed and a stamp is kept one to two windows.
// The memory holds what the writer's last commit left, like the writer's mirror: it is dropped
// (and read again from the small table) when a batch is undone or another connection wrote.
// A batch's new stamps go to the small table together, in a few multi-row statements, when
// the batch is written (write), or before a fold.
// Each keyed table has a filter in memory (sqlite_stamp_filter.hpp), so a new stamp is looked
// up in neither. A filter is known only while nothing but this writer changed its table: it is
// built when the file is opened (from a table of up to max_scanned stamps),
// empty when a turn empties a table, and filled as stamps are folded in; every fold and turn bumps
// a count in the file (seen_changes), and a count another connection bumped drops both filters, as
// does an undone batch. Until a table's filter is known again (at the turns), it is looked up as
// before.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sqlite_db.hpp"
#include "sqlite_stamp_filter.hpp"

namespace leaderboard::sqlite {

class SeenStamps {
 public:
  explicit SeenStamps(std::size_t pending_limit = 1024) : pending_limit_(pending_limit) {}

  // A fold holds the writes up about 1 us a stamp and writes about a page per 60 of them (and
  // two or so per place they land): folds small enough not to show in the replies' latency, and
  // smaller still for a small log's limit.
  void set_pending_limit(std::size_t stamps) { pending_limit_ = std::max<std::size_t>(stamps, 1); }
  void clear();

  // When the file is opened (after any change of layout): builds the filters.
  void open(Connection& db);
  // Another connection changed the file: what this memory holds may be out of date.
  void file_changed(Connection& db);
  // The batch was undone: the memory and the filters may be ahead of the file.
  void batch_undone();

  // The outcome bits remembered for the request if it was accepted at or after since.
  std::optional<std::int64_t> outcome(Connection& db, std::int64_t player, std::string_view path,
                                      std::string_view unq, std::int64_t since);
  void remember(Connection& db, std::int64_t player, std::string_view path, std::string_view unq,
                std::int64_t time, std::int64_t outcome);
  // Appends the stamps remembered since the last write to the small table; inside the batch's
  // transaction, before its commit.
  void write(Connection& db);
  static std::string key_of(std::int64_t player, std::string_view path, std::string_view unq);

  // Folds the pending stamps in, and turns the tables when the older one is past the window.
  void prune(Connection& db, std::int64_t now, std::int64_t window_seconds);

 private:
  struct Seen {
    std::int64_t time = 0;
    std::int64_t outcome = 0;
  };
  std::unordered_map<std::string, Seen>& pending(Connection& db);
  void fold(Connection& db);
  void changed_tables(Connection& db);  // bumps seen_changes, as this writer's own
  static constexpr std::size_t max_scanned = 2'000'000;

  std::size_t pending_limit_;
  std::optional<std::unordered_map<std::string, Seen>> pending_;  // seen_pending, once read
  std::size_t pending_rows_ = 0;                                  // its rows, repeats too
  struct Unwritten {
    std::int64_t player;
    std::string path;
    std::string unq;
    Seen seen;
  };
  std::vector<Unwritten> unwritten_;  // remembered, not yet in seen_pending
  // Of seen_requests and seen_requests_before; empty: not known, look the table up.
  std::optional<StampFilter> filters_[2];
  std::int64_t changes_ = -1;  // seen_changes as this writer last left or saw it
};

}  // namespace leaderboard::sqlite
