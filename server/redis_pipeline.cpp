#include "redis_pipeline.hpp"

#include "store.hpp"

namespace leaderboard::redis {

namespace {
constexpr std::size_t max_batch = 256;
}

Pipeline::Pipeline(std::string host, int port) : host_(std::move(host)), port_(port) {
  thread_ = std::thread([this] { loop(); });
}

Pipeline::~Pipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

Reply Pipeline::call(std::vector<std::string> args) {
  Pending pending;
  pending.args = std::move(args);
  {
    std::lock_guard lock(mutex_);
    if (stopping_) throw StoreError("Redis pipeline stopped");
    queue_.push_back(&pending);
  }
  wake_.notify_one();
  pending.done.acquire();
  if (pending.error) std::rethrow_exception(pending.error);
  return std::move(pending.reply);
}

void Pipeline::loop() {
  std::vector<Pending*> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nobody is waiting
      while (!queue_.empty() && batch.size() < max_batch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
    }
    send(batch);
    batch.clear();
  }
}

void Pipeline::send(std::vector<Pending*>& batch) {
  std::size_t answered = 0;
  try {
    if (!connection_ || connection_->broken())
      connection_ = std::make_unique<Connection>(host_, port_);
    for (auto* pending : batch) connection_->append(pending->args);
    for (; answered < batch.size(); ++answered) {
      batch[answered]->reply = connection_->read_any();
      batch[answered]->done.release();
    }
  } catch (const StoreError&) {
    connection_.reset();
    for (; answered < batch.size(); ++answered) {
      batch[answered]->error = std::current_exception();
      batch[answered]->done.release();
    }
  }
}

}  // namespace leaderboard::redis
