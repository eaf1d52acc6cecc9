#pragma once
// Many request threads, one Redis connection: calls that arrive while a batch is on the wire
// wait and go out together as the next batch, in one write, and their replies are handed back
// in order. Redis then reads and answers many commands per system call, which is where its
// time goes when every request is its own round trip.

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <semaphore>
#include <thread>

#include "redis_connection.hpp"

namespace leaderboard::redis {

class Pipeline {
 public:
  Pipeline(std::string host, int port);
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline();

  // The command's reply, error replies included. Throws StoreError when Redis cannot be reached
  // (the connection is re-opened for the next batch).
  Reply call(std::vector<std::string> args);

 private:
  // A caller's command, waiting on its own semaphore (cheaper than a promise and future).
  struct Pending {
    std::vector<std::string> args;
    Reply reply{nullptr, freeReplyObject};
    std::exception_ptr error;
    std::binary_semaphore done{0};
  };
  void loop();
  void send(std::vector<Pending*>& batch);

  std::string host_;
  int port_;
  std::unique_ptr<Connection> connection_;  // only the loop's thread touches it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard::redis
