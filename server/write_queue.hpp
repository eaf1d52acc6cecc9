#pragma once
// One thread that runs jobs in the order they arrived; each job's completion then hears of its
// success or its exception (or the caller blocks until then, with run and call). SQLite takes one
// writer at a time anyway; a queue instead of a lock keeps the waiting first come, first served, so
// no write waits behind a run of luckier ones.
//
// Jobs that arrive while others run are taken together as one batch, between open_batch and
// close_batch (the SQLite store's one transaction): one commit and one write of each touched
// page serves the whole batch. A job that throws undoes its batch (abandon), and the batch's
// jobs are run again, each in a batch of its own, so that only the failing one fails: a job
// needs no undo of its own (a savepoint per job copied every page it touched), but it may run
// more than once, so its effects must be the store's writes only. No caller hears back before
// close_batch has returned: completions run after the batch's close, in order, on a second
// thread of the queue's, so that the next batch is written meanwhile (answering a caller, e.g.
// building a reply and waking its connection, costs about as much as writing its job).
// Under load (a batch of gather_from jobs or more), a batch that would be smaller than the last
// waits up to gather_wait for more jobs first: a commit writes each page it touched whatever
// the batch, so batches that shrink under a fast writer wrote more per job and filled the
// SQLite log faster, and its rewinds then held the writes up (a long tail of latency).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <thread>
#include <type_traits>

namespace leaderboard {

struct BatchHooks {
  std::function<void()> open;     // before a batch's first job
  std::function<void()> close;    // after its last; a throw fails every job of the batch
  std::function<void()> abandon;  // after close threw, or open did
};

class WriteQueue {
 public:
  explicit WriteQueue(BatchHooks hooks = {}, std::size_t max_batch = 128);
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;
  ~WriteQueue();  // runs what is queued, then stops

  // Queues job; done runs on the queue's completion thread once the job's batch is closed, with
  // the job's exception or the batch's (nullptr when it was written). done must not wait for the
  // queue.
  void post(std::function<void()> job, std::function<void(std::exception_ptr)> done);

  // post and wait; rethrows the job's exception. Not from a completion.
  void run(std::function<void()> job);

  template <class F>
  auto call(F&& f) -> std::invoke_result_t<F> {
    using Result = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<Result>) {
      run(f);
    } else {
      std::optional<Result> result;
      run([&] { result.emplace(f()); });
      return std::move(*result);
    }
  }

 private:
  struct Job {
    std::function<void()> body;
    std::function<void(std::exception_ptr)> done;
    std::exception_ptr error;
  };
  void loop();
  // Writes jobs as one batch; false when one of them threw and the batch was abandoned
  // (unless final, when that job's error is its answer).
  bool write(std::span<Job> jobs, bool final);
  void complete_loop();

  BatchHooks hooks_;
  std::size_t max_batch_;
  static constexpr std::size_t gather_from = 8;
  static constexpr std::chrono::microseconds gather_wait{50};
  std::size_t last_batch_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  // Closed batches' jobs, waiting for their completions to run.
  std::mutex done_mutex_;
  std::condition_variable done_wake_;
  std::deque<Job> finished_;
  bool writing_ended_ = false;
  std::thread completer_;
  std::thread thread_;
};

}  // namespace leaderboard
