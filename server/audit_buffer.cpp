#include "audit_buffer.hpp"

#include <utility>

#include "log.hpp"

namespace leaderboard {

AuditBuffer::AuditBuffer(Store& store, WriteCaps caps, std::size_t capacity)
    : store_(store), caps_(caps), capacity_(capacity), thread_([this] { loop(); }) {}

AuditBuffer::~AuditBuffer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AuditBuffer::add(AuditRecord record) {
  std::lock_guard lock(mutex_);
  if (pending_.size() >= capacity_) {
    ++dropped_;
    return;
  }
  pending_.push_back(std::move(record));
}

void AuditBuffer::loop() {
  std::vector<AuditRecord> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    const bool stopping =
        wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
    batch.swap(pending_);
    const auto dropped = std::exchange(dropped_, 0);
    lock.unlock();
    if (dropped > 0)
      log_warning("audit record: " + std::to_string(dropped) +
                  " refused writes not recorded (buffer full)");
    flush(batch);
    lock.lock();
    if (stopping) return;
  }
}

void AuditBuffer::flush(std::vector<AuditRecord>& batch) {
  if (batch.empty()) return;
  try {
    store_.append_audit(batch, caps_);
  } catch (const StoreError& e) {
    log_error("audit record: " + std::to_string(batch.size()) + " lines lost: " + e.what());
  }
  batch.clear();
}

}  // namespace leaderboard
