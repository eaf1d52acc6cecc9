#include "write_queue.hpp"

namespace leaderboard {

WriteQueue::WriteQueue() : thread_([this] { loop(); }) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WriteQueue::run(const std::function<void()>& job) {
  Job entry{&job, {}};
  auto done = entry.done.get_future();
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(&entry);
  }
  wake_.notify_one();
  done.get();
}

void WriteQueue::loop() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    try {
      (*job->body)();
      job->done.set_value();
    } catch (...) {
      job->done.set_exception(std::current_exception());
    }
  }
}

}  // namespace leaderboard
