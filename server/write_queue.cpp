#include "write_queue.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace leaderboard {

WriteQueue::WriteQueue(BatchHooks hooks, std::size_t max_batch)
    : hooks_(std::move(hooks)),
      max_batch_(std::max<std::size_t>(max_batch, 1)),
      completer_([this] { complete_loop(); }),
      thread_([this] { loop(); }) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
  {
    std::lock_guard lock(done_mutex_);
    writing_ended_ = true;
  }
  done_wake_.notify_all();
  completer_.join();
}

void WriteQueue::post(std::function<void()> job, std::function<void(std::exception_ptr)> done) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(Job{std::move(job), std::move(done), nullptr});
  }
  wake_.notify_one();
}

void WriteQueue::run(std::function<void()> job) {
  std::exception_ptr error;
  std::binary_semaphore finished{0};
  post(std::move(job), [&](std::exception_ptr e) {
    error = e;
    finished.release();
  });
  finished.acquire();
  if (error) std::rethrow_exception(error);
}

void WriteQueue::loop() {
  std::vector<Job> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      while (!jobs_.empty() && batch.size() < max_batch_) {
        batch.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
      }
    }
    std::exception_ptr batch_error;
    try {
      if (hooks_.open) hooks_.open();
    } catch (...) {
      batch_error = std::current_exception();
    }
    if (!batch_error) {
      for (auto& job : batch) {
        try {
          job.body();
        } catch (...) {
          job.error = std::current_exception();
        }
      }
      try {
        if (hooks_.close) hooks_.close();
      } catch (...) {
        batch_error = std::current_exception();
      }
    }
    if (batch_error && hooks_.abandon) {
      try {
        hooks_.abandon();
      } catch (...) {
      }
    }
    {
      std::lock_guard lock(done_mutex_);
      for (auto& job : batch) {
        if (batch_error && !job.error) job.error = batch_error;
        finished_.push_back(std::move(job));
      }
    }
    done_wake_.notify_one();
    batch.clear();
  }
}

void WriteQueue::complete_loop() {
  std::vector<Job> ready;
  for (;;) {
    {
      std::unique_lock lock(done_mutex_);
      done_wake_.wait(lock, [this] { return writing_ended_ || !finished_.empty(); });
      if (finished_.empty()) return;
      ready.assign(std::make_move_iterator(finished_.begin()),
                   std::make_move_iterator(finished_.end()));
      finished_.clear();
    }
    for (auto& job : ready) {
      try {
        job.done(job.error);
      } catch (...) {
      }
    }
    ready.clear();
  }
}

}  // namespace leaderboard
