#pragma once
// Refused writes on their way to the audit record. A refusal writes nothing else, so its audit
// line is not worth a transaction of its own: lines gather here and a thread appends them in
// one batch a second. The buffer is bounded; lines past the bound are counted and the count is
// logged, so a flood of bad requests cannot grow memory or turn into a flood of writes.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "store.hpp"

namespace leaderboard {

class AuditBuffer {
 public:
  AuditBuffer(Store& store, WriteCaps caps, std::size_t capacity = 20000);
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
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<AuditRecord> pending_;
  std::size_t dropped_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard
