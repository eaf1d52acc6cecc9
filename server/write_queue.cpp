/*
 * Passes jobs through two threads and two queues, each queue under its own mutex. The writer
 * thread takes a batch from jobs_, runs it between the hooks and moves it to finished_; the
 * completer thread then calls each completion with the error stored in its job. Neither mutex is
 * held while jobs, hooks or completions run, so posting goes on meanwhile.
 */
#include "write_queue.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

namespace leaderboard {

// A max_batch of 0 becomes 1, as loop would otherwise take no job and spin. The threads are the
// last members, so all they use is built before they start.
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
  // The writer is joined before writing_ended_ is set; otherwise the completer could leave before
  // the last batch reached finished_.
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
  // The captures refer to this stack frame, which stays alive because run waits for the release.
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
      // Empty here means stopping, so jobs queued before the stop are still written.
      if (jobs_.empty()) return;
      // Under load (the last batch was not small), a short wait for more jobs: a commit costs
      // its pages whatever the batch, so fewer, larger batches write less per job.
      if (last_batch_ >= gather_from && jobs_.size() < last_batch_ && !stopping_) {
        // After a batch of 20 with 5 queued, this waits for 15 more or until gather_wait runs out.
        wake_.wait_for(lock, gather_wait,
                       [this] { return stopping_ || jobs_.size() >= last_batch_; });
      }
      while (!jobs_.empty() && batch.size() < max_batch_) {
        batch.push_back(std::move(jobs_.front()));
        jobs_.pop_front();
      }
    }
    last_batch_ = batch.size();
    if (!write(batch, batch.size() == 1)) {
      // If the second of three jobs threw, the first and second now run again and the third runs
      // for the first time.
      for (auto& job : batch) write(std::span(&job, 1), true);
    }
    {
      std::lock_guard lock(done_mutex_);
      for (auto& job : batch) finished_.push_back(std::move(job));
    }
    done_wake_.notify_one();
    batch.clear();
  }
}

bool WriteQueue::write(std::span<Job> jobs, bool final) {
  // An exception from the hook is dropped, since one leaving the thread would end the program.
  const auto abandon = [this] {
    if (!hooks_.abandon) return;
    try {
      hooks_.abandon();
    } catch (...) {
    }
  };
  const auto fail_all = [&](std::exception_ptr error) {
    abandon();
    for (auto& job : jobs) job.error = error;
    // True means the jobs have their answer, so a failed open or close is not retried.
    return true;
  };
  try {
    if (hooks_.open) hooks_.open();
  } catch (...) {
    return fail_all(std::current_exception());
  }
  for (auto& job : jobs) {
    try {
      job.body();
    } catch (...) {
      abandon();
      if (!final) return false;
      // final comes only with a single job, so no other job is left unanswered.
      job.error = std::current_exception();
      return true;
    }
  }
  try {
    if (hooks_.close) hooks_.close();
  } catch (...) {
    return fail_all(std::current_exception());
  }
  return true;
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
      // A throwing completion must not keep the rest from running.
      try {
        job.done(job.error);
      } catch (...) {
      }
    }
    ready.clear();
  }
}

}  // namespace leaderboard
