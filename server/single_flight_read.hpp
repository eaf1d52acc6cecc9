#pragma once
// A read that many requests need at once, sent at most once at a time: a request joins the next
// read that starts after it arrived (so everything written before it arrived is in its answer),
// never one already on the wire. While a read is out, the requests that arrive wait together for
// the one that starts when it is answered. They share the one answer, not a copy each.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "store.hpp"

namespace leaderboard {

template <class T>
class SingleFlightRead {
 public:
  using Answer = std::shared_ptr<const T>;  // null with an error
  using Reader = std::function<void(Answer answer, std::exception_ptr error)>;

  // start sends the read; its Done may run on any thread, or at once.
  explicit SingleFlightRead(std::function<void(Done<T>)> start) : start_(std::move(start)) {}

  void read(Reader done) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(done));
      if (on_wire_) return;
      on_wire_ = true;
    }
    send();
  }

 private:
  // Sends one read for everyone waiting now; its answer goes to them, then the next read starts
  // if others arrived meanwhile.
  void send() {
    std::vector<Reader> readers;
    {
      std::lock_guard lock(mutex_);
      readers.swap(waiting_);
    }
    start_([this, readers = std::move(readers)](T result, std::exception_ptr error) {
      Answer answer;
      if (!error) answer = std::make_shared<const T>(std::move(result));
      bool again = false;
      {
        std::lock_guard lock(mutex_);
        again = !waiting_.empty();
        on_wire_ = again;
      }
      if (again) send();
      for (const auto& done : readers) done(answer, error);
    });
  }

  std::function<void(Done<T>)> start_;
  std::mutex mutex_;
  bool on_wire_ = false;
  std::vector<Reader> waiting_;
};

}  // namespace leaderboard
