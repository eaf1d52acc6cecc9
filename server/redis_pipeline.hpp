#pragma once
// Many callers, one Redis connection: commands that arrive while a batch is on the wire wait
// and go out together as the next batch, in one write, and each reply is handed to its
// caller's completion in order, on the pipeline's thread. Nobody waits for Redis: a request
// hands its command over and its completion carries on from there. Redis then reads and
// answers many commands per system call, which is where its time goes when every request is
// its own round trip. Callers put their commands in wire form themselves (format_command), so
// the one thread per connection only writes and reads.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "redis_connection.hpp"

namespace leaderboard::redis {

// A command's reply (error replies included), or the StoreError that kept it from Redis.
using Completion = std::function<void(Reply reply, std::exception_ptr error)>;

class Pipeline {
 public:
  Pipeline(std::string host, int port);
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline();  // sends what is queued, then stops

  // Queues the command (made by format_command); done runs on the pipeline's thread with its
  // reply, or with a StoreError when Redis cannot be reached (the connection is re-opened for
  // the next batch). done must not wait for another command of this pipeline.
  void submit_formatted(std::string command, Completion done);
  void submit(const std::vector<std::string>& args, Completion done) {
    submit_formatted(format_command(args), std::move(done));
  }

  // As submit_formatted, for a read that may be answered by an identical one queued after it: of
  // the identical shared reads of a batch only the last goes out and its reply answers them all, so
  // each still sees every command queued before it.
  void submit_shared_read(std::string command, Completion done);

  // submit and wait for the reply; throws the StoreError. Not from a completion.
  Reply call(std::vector<std::string> args);

 private:
  struct Pending {
    std::string command;
    Completion done;
    bool shared = false;
  };
  void enqueue(Pending pending);
  void loop();
  void send(std::vector<Pending>& batch);

  std::string host_;
  int port_;
  std::unique_ptr<Connection> connection_;  // only the loop's thread touches it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard::redis
