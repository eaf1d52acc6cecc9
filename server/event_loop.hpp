#pragma once
// What a component other than the HTTP layer may do on an event loop's own thread: watch a
// socket of its own in the loop's epoll set, and hear at the end of a turn, so that whatever the
// turn's requests queued goes out together. A store uses it to talk to its backend from the loop
// itself, so a request makes no hand-off to another thread and no wake-up back.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace leaderboard {

class LoopClient {
 public:
  virtual ~LoopClient() = default;
  // Its socket is ready: epoll's event bits (EPOLLIN, EPOLLOUT, EPOLLHUP, EPOLLERR).
  virtual void on_ready(std::uint32_t events) = 0;
  // The turn's events have been handled (asked for with EventLoop::at_turn_end).
  virtual void on_turn_end() = 0;
  // About every 100 ms, for time-outs.
  virtual void on_tick(std::int64_t now_ms) = 0;
};

class EventLoop {
 public:
  // The loop whose thread is calling, or nullptr off the loops.
  static EventLoop* current();

  // Watches fd for client with these epoll events (called again, changes them); unwatch before
  // closing fd.
  virtual void watch(int fd, std::uint32_t events, LoopClient& client) = 0;
  virtual void unwatch(int fd) = 0;
  // client's on_turn_end runs once at the end of this turn.
  virtual void at_turn_end(LoopClient& client) = 0;
  // The loop's client kept under key, made by make on first use; it lives until the loop's
  // thread ends, and is destroyed on that thread. nullptr once the loop is ending.
  virtual LoopClient* client(const std::string& key,
                             const std::function<std::unique_ptr<LoopClient>()>& make) = 0;

 protected:
  ~EventLoop() = default;
  static void set_current(EventLoop* loop);
};

}  // namespace leaderboard
