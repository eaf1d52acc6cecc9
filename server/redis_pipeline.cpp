#include "redis_pipeline.hpp"

#include <semaphore>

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

void Pipeline::submit(std::vector<std::string> args, Completion done) {
  {
    std::lock_guard lock(mutex_);
    // A completion may queue a follow-up while the pipeline drains at its stop: still taken.
    if (stopping_ && std::this_thread::get_id() != thread_.get_id()) {
      throw StoreError("Redis pipeline stopped");
    }
    queue_.push_back(Pending{std::move(args), std::move(done)});
  }
  wake_.notify_one();
}

Reply Pipeline::call(std::vector<std::string> args) {
  Reply reply{nullptr, freeReplyObject};
  std::exception_ptr error;
  std::binary_semaphore done{0};
  submit(std::move(args), [&](Reply r, std::exception_ptr e) {
    reply = std::move(r);
    error = e;
    done.release();
  });
  done.acquire();
  if (error) std::rethrow_exception(error);
  return reply;
}

void Pipeline::loop() {
  std::vector<Pending> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to send
      while (!queue_.empty() && batch.size() < max_batch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    send(batch);
    batch.clear();
  }
}

void Pipeline::send(std::vector<Pending>& batch) {
  std::size_t answered = 0;
  // A completion that throws must not leave the others of its batch unanswered.
  const auto complete = [](Pending& pending, Reply reply, std::exception_ptr error) {
    try {
      pending.done(std::move(reply), error);
    } catch (...) {
    }
  };
  try {
    if (!connection_ || connection_->broken())
      connection_ = std::make_unique<Connection>(host_, port_);
    for (auto& pending : batch) connection_->append(pending.args);
    for (; answered < batch.size(); ++answered) {
      auto reply = connection_->read_any();
      complete(batch[answered], std::move(reply), nullptr);
    }
  } catch (const StoreError&) {
    connection_.reset();
    const auto error = std::current_exception();
    for (; answered < batch.size(); ++answered) {
      complete(batch[answered], Reply{nullptr, freeReplyObject}, error);
    }
  }
}

}  // namespace leaderboard::redis
