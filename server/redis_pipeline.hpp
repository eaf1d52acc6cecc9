#pragma once
// Many callers, one Redis connection: commands that arrive while a batch is on the wire wait
// and go out together as the next batch, in one write, and each reply is handed to its
// caller's completion in order, on the pipeline's thread. Nobody waits for Redis: a request
// hands its command over and its completion carries on from there. Redis then reads and
// answers many commands per system call, which is where its time goes when every request is
// its own round trip. Callers put their commands in wire form themselves (format_command), so
// the one thread per connection only writes and reads.
//
// A batched script goes further: all calls of it that meet in one batch are sent as one run of
// the script, so Redis pays its script machinery once for the lot.
//
// Called on an event loop's thread (event_loop.hpp), the commands go out on that loop's own
// connection instead: what the loop's turn queued is one batch, written when the turn ends, and
// the replies are read and their completions run on the loop itself, with no other thread in
// between. Off the loops (start-up, operator tools, the audit writer) the pipeline's own thread
// and connection carry them.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "redis_connection.hpp"

namespace leaderboard::redis {

class LoopPipeline;

// A command's reply (error replies included), or the StoreError that kept it from Redis.
using Completion = std::function<void(Reply reply, std::exception_ptr error)>;

// A script that answers every call a batch holds of it in one run. It is sent as
//   EVALSHA digest numkeys  shared keys, the run's keys, each call's keys in turn
//           the run's arguments, each call's own arguments in turn
// and replies with an array: element i answers the run's call i, and one last element holds
// what the calls share (whatever the script puts there). When Redis does not know the digest
// the same run is sent again with the script's text.
struct BatchScript {
  BatchScript(std::string text, std::string digest, const std::vector<std::string>& shared_keys);
  std::string text;
  std::string digest;
  std::string shared_keys;  // wire form
  std::size_t shared_key_count = 0;
};

// One caller's part of a batched run: its keys and arguments, in wire form. Run keys and run
// arguments are what many calls have in common (settings, the day, the day's boards): the calls
// of a batch with the same run keys and arguments are one run, which passes them once, ahead of
// the calls' own; calls that differ in them go out as runs of their own.
struct BatchCall {
  void key(std::string_view value);
  void arg(std::string_view value);
  void run_key(std::string_view value);
  void run_arg(std::string_view value);
  std::string keys, args, run_keys, run_args;
  std::size_t key_count = 0, arg_count = 0, run_key_count = 0, run_arg_count = 0;
};

// The whole run's reply (error replies included) and the call's place in it, or the StoreError.
using BatchCompletion =
    std::function<void(const Reply& whole, std::size_t index, std::exception_ptr error)>;

// Appends value to out as one bulk string of Redis's wire form.
void append_bulk(std::string& out, std::string_view value);

// A command waiting for its batch.
struct Pending {
  std::string command;
  Completion done;
  bool shared = false;
  const BatchScript* script = nullptr;  // a batched call: call and batch_done instead
  BatchCall call;
  BatchCompletion batch_done;
};

class Pipeline {
 public:
  explicit Pipeline(RedisAddress address);
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  ~Pipeline();  // sends what is queued, then stops

  // Queues the command (made by format_command); done runs on the pipeline's thread (on an
  // event loop: on the loop's thread) with its reply, or with a StoreError when Redis cannot be
  // reached (the connection is re-opened for the next batch), or at once with one when the
  // pipeline has stopped. done must not wait for another command of this pipeline.
  void submit_formatted(std::string command, Completion done);
  void submit(const std::vector<std::string>& args, Completion done) {
    submit_formatted(format_command(args), std::move(done));
  }

  // As submit_formatted, for a read that may be answered by an identical one queued after it: of
  // the identical shared reads of a batch only the last goes out and its reply answers them all, so
  // each still sees every command queued before it.
  void submit_shared_read(std::string command, Completion done);

  // Queues a call of a batched script; done as for submit_formatted. The script must outlive
  // the pipeline.
  void submit_batched(const BatchScript& script, BatchCall call, BatchCompletion done);

  // submit and wait for the reply, on the pipeline's own thread (from an event loop too);
  // throws the StoreError. Not from a completion.
  Reply call(std::vector<std::string> args);

 private:
  // The calling event loop's connection to this Redis, or nullptr off the loops.
  LoopPipeline* on_loop();
  bool enqueue(Pending& pending);  // false, pending untouched, once stopped
  void loop();
  void send(std::vector<Pending>& batch);

  RedisAddress address_;
  std::string loop_key_;                    // names this Redis among an event loop's clients
  std::unique_ptr<Connection> connection_;  // only the loop's thread touches it
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Pending> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace leaderboard::redis
