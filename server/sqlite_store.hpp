#pragma once
// The default store: one SQLite file in WAL mode. One writer connection, used by a first-come
// first-served queue of write jobs (SQLite takes one writer at a time anyway), and a pool of reader
// connections that read snapshots alongside it. The writes queued together are one transaction;
// synchronous=NORMAL with WAL makes a committed write survive the process being killed (not a
// power cut), and a write is acknowledged only after its commit returned. Checkpoints (which sync
// the database file) run on a thread of their own; the writes wait only while the writer copies
// the short tail it left and rewinds the log.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rank_counts.hpp"
#include "sqlite_batch.hpp"
#include "sqlite_db.hpp"
#include "sqlite_mirror.hpp"
#include "sqlite_stamps.hpp"
#include "store.hpp"
#include "write_queue.hpp"

namespace leaderboard {

struct SqliteOptions {
  // The write-ahead log is folded back into the file and rewound once it passes this size, so
  // it stays bounded under a steady stream of writes (a passive checkpoint never rewinds it
  // while writes keep coming).
  std::int64_t wal_limit_bytes = 64 << 20;
};

class SqliteStore final : public Store {
 public:
  // The write-ahead log's length as the writer last saw it, and how much of it the checkpoint
  // thread has copied into the database file.
  struct LogState {
    int pages = 0;  // the writer's own copy
    std::atomic<int> length{0};
    std::atomic<std::uint64_t> generation{0};  // counts the rewinds
    std::atomic<std::uint64_t> copied{0};      // generation << 32 | pages copied of that log
  };

  explicit SqliteStore(std::string path, SqliteOptions options = {});
  ~SqliteStore() override;

  Registration register_device(const std::string& uid, const std::string& name,
                               const std::string& key, const std::string& address, std::int64_t now,
                               const WriteCaps& caps) override;
  std::vector<std::string> player_keys(const std::string& player_id) override;
  TeamWrite add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                           const WriteOrigin& origin, const WriteCaps& caps) override;
  std::vector<TeamTotal> team_board(TeamBoard board) override;
  PersonalWrite add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                   std::int64_t day, const WriteOrigin& origin,
                                   const WriteCaps& caps) override;
  void async_register_device(const std::string& uid, const std::string& name,
                             const std::string& key, const std::string& address, std::int64_t now,
                             const WriteCaps& caps, Done<Registration> done) override;
  void async_add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                            const WriteOrigin& origin, const WriteCaps& caps,
                            Done<TeamWrite> done) override;
  void async_add_personal_score(int level, std::int64_t runs, std::int64_t balls, std::int64_t day,
                                const WriteOrigin& origin, const WriteCaps& caps,
                                Done<PersonalWrite> done) override;
  PersonalBoards personal_boards(const std::string& player_id, std::int64_t day,
                                 std::span<const int> levels, int top) override;
  void seed_players(std::int64_t count, int level, std::int64_t day) override;
  void append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) override;
  std::vector<AuditRecord> audit_of(const std::string& player_id, std::int64_t from,
                                    std::int64_t to) override;
  std::vector<PlayerActivity> activity(std::int64_t from, std::int64_t to, int top) override;
  bool set_banned(const std::string& player_id, bool banned) override;
  bool delete_entries(const std::string& player_id) override;
  void recompute_team_totals() override;

 private:
  class Reader;  // a pooled reader connection, returned on destruction
  // The writes' bodies, run on the write queue's thread inside the batch's transaction.
  Registration write_registration(const std::string& uid, const std::string& name,
                                  const std::string& key, const std::string& address,
                                  std::int64_t now, const WriteCaps& caps);
  TeamWrite write_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                             const WriteOrigin& origin, const WriteCaps& caps);
  PersonalWrite write_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                     std::int64_t day, const WriteOrigin& origin,
                                     const WriteCaps& caps);
  Reader reader();
  std::unique_ptr<sqlite::Connection> open_connection();
  void prune_old_days(std::int64_t day);  // on the write queue, inside a transaction
  // Drops remembered stamps, audit lines and daily counts that have aged out; once a minute.
  void prune(std::int64_t now, const WriteCaps& caps);

  std::string path_;
  SqliteOptions options_;
  int wal_limit_pages_ = 0;
  // The writer rewinds the log once it is past rewind_from_pages_ and the checkpoint thread
  // has left at most tail_allowed of it to copy (catch_up_pages_ at first, more as it grows).
  static constexpr int rewind_from_fraction = 2;  // of the limit
  int rewind_from_pages_ = 0;
  int catch_up_pages_ = 0;
  int tail_allowed(int pages) const;
  LogState log_;
  void rewind_log();                            // on the write queue, between batches
  int uncopied_pages(int pages) const;          // of a log that long, not yet in the file
  bool rewind_due(int pages) const;             // the writer rewinds the log before its next batch
  std::unique_ptr<sqlite::Connection> writer_;  // used only by jobs on writes_
  sqlite::WriterMirror mirror_;                 // likewise
  sqlite::SeenStamps seen_{0};                  // likewise; sized with the log's limit
  sqlite::BatchWrites batch_;                   // likewise
  // Writes what the batch's jobs so far left for its commit; before a job that reads or
  // rewrites those tables on its own (the operator's commands), and at the commit.
  void write_batch();
  // Before the operator's commands: the batch so far is written, and what they change is
  // read afresh after them.
  void before_command();
  std::int64_t data_version_ = -1;  // the file's as the writer's mirror saw it
  std::int64_t pruned_before_day_ = 0;
  std::int64_t pruned_at_ = 0;
  std::pair<std::int64_t, std::int64_t> batch_pruned_;  // both as the batch began
  // The personal boards' top entries as last read, valid while the stored version is the same.
  struct TopEntries {
    std::int64_t version = 0;
    std::int64_t day = 0;
    std::vector<int> levels;
    int top = 0;
    std::vector<std::vector<PersonalEntry>> daily, all_time;  // per level
  };
  std::mutex top_cache_mutex_;
  std::shared_ptr<const TopEntries> top_cache_;
  // The boards' rank counts as last summed, valid while the stored version is the same; summed
  // only once a version has been seen by a read before, so a stream of writes (a new version
  // each) costs no more than counting row by row.
  // The cache for a read that saw this version; null: count row by row.
  std::shared_ptr<RankCache> rank_cache_for(std::int64_t version);
  std::mutex rank_cache_mutex_;
  std::shared_ptr<RankCache> rank_cache_;
  std::int64_t rank_version_seen_ = -1;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<sqlite::Connection>> idle_readers_;

  void checkpoint_loop();
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wake_;
  bool stopping_ = false;
  std::thread checkpointer_;
  BatchHooks write_batch_hooks();

  WriteQueue writes_{write_batch_hooks()};  // last: stops first, before the connections go
};

}  // namespace leaderboard
