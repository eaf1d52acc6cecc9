#pragma once
// Refused and repeated writes on their way to the audit record. Such a write changes nothing
// else, so its audit line is not worth a transaction of its own: lines gather here and a thread
// appends them in batches. A batch holds at most a chunk of lines, so one append keeps the
// store's single writer (SQLite's write queue, a Redis connection and Redis itself) busy for a
// moment only, however many lines a flood of bad requests leaves behind. The buffer is bounded;
// lines past the bound are counted and the count is logged, so a flood cannot grow memory.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "store.hpp"

namespace leaderboard {

class AuditBuffer {
 public:
  // chunk: lines per append; a partial chunk waits at most linger before it is appended.
  AuditBuffer(Store& store, WriteCaps caps, std::size_t capacity = 20000, std::size_t chunk = 128,
              std::chrono::milliseconds linger = std::chrono::seconds(1));
  ~AuditBuffer();  // appends what is left
  AuditBuffer(const AuditBuffer&) = delete;
  AuditBuffer& operator=(const AuditBuffer&) = delete;

  void add(AuditRecord record);

 private:
  void loop();
  void flush(std::vector<AuditRecord>& batch);

  Store& store_;
  WriteCaps caps_;
  std::size_t capacity_;
  std::size_t chunk_;
  std::chrono::milliseconds linger_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<AuditRecord> pending_;
  std::size_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard
