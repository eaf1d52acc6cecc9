#pragma once
// One thread that runs jobs one at a time, in the order they arrived; each caller blocks until
// its own job has run and gets its result or its exception. SQLite takes one writer at a time
// anyway; a queue instead of a lock keeps the waiting first come, first served, so no write
// waits behind a run of luckier ones.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace leaderboard {

class WriteQueue {
 public:
  WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;
  ~WriteQueue();  // runs what is queued, then stops

  void run(const std::function<void()>& job);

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
    const std::function<void()>* body;
    std::promise<void> done;
  };
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job*> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard
