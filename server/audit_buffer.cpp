#include "audit_buffer.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "log.hpp"

namespace leaderboard {

AuditBuffer::AuditBuffer(Store& store, WriteCaps caps, std::size_t capacity, std::size_t chunk,
                         std::chrono::milliseconds linger)
    : store_(store),
      caps_(caps),
      capacity_(capacity),
      chunk_(std::max<std::size_t>(chunk, 1)),
      linger_(linger),
      thread_([this] { loop(); }) {}

AuditBuffer::~AuditBuffer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void AuditBuffer::add(AuditRecord record) {
  bool full_chunk = false;
  {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= capacity_) {
      ++dropped_;
      return;
    }
    pending_.push_back(std::move(record));
    full_chunk = pending_.size() == chunk_;
  }
  if (full_chunk) wake_.notify_one();
}

void AuditBuffer::loop() {
  std::vector<AuditRecord> batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    // A full chunk goes at once; a partial one once it has waited linger (or at the stop).
    wake_.wait_for(lock, linger_, [this] { return stopping_ || pending_.size() >= chunk_; });
    const bool stopping = stopping_;
    // Chunk after chunk while the lines keep coming: each append is a short turn of the store,
    // with the requests' own work in between.
    do {
      const auto taken = std::min(pending_.size(), chunk_);
      batch.assign(std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(taken)));
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
      const auto dropped = std::exchange(dropped_, 0);
      lock.unlock();
      if (dropped > 0)
        log_warning("audit record: " + std::to_string(dropped) +
                    " lines not recorded (buffer full)");
      flush(batch);
      lock.lock();
    } while (pending_.size() >= chunk_ || (stopping && !pending_.empty()));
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
