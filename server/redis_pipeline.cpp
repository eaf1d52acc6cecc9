/*
 * Routes commands to Redis by the calling thread. On an event loop's thread they go to that loop's
 * own LoopPipeline; elsewhere they join a locked queue that the pipeline's thread drains in
 * batches over a blocking connection. Completions therefore run on the loop's thread or on the
 * pipeline's, except that a submit refused after the stop answers on the caller's.
 */
#include "redis_pipeline.hpp"

#include <charconv>
#include <semaphore>
#include <string_view>
#include <vector>

#include "event_loop.hpp"
#include "redis_batch.hpp"
#include "redis_loop_pipeline.hpp"
#include "store.hpp"

namespace leaderboard::redis {

namespace {
constexpr std::size_t max_batch = 256;

std::exception_ptr stopped() {
  return std::make_exception_ptr(StoreError("Redis pipeline stopped"));
}
}  // namespace

// The value abc becomes $3, a line end, abc and a line end. The head has room for the 20 digits of
// the largest 64-bit size, and the length prefix lets a value hold any bytes.
void append_bulk(std::string& out, std::string_view value) {
  char head[24];
  head[0] = '$';
  auto* end = std::to_chars(head + 1, head + sizeof head - 2, value.size()).ptr;
  *end++ = '\r';
  *end++ = '\n';
  out.append(head, end);
  out.append(value);
  out.append("\r\n", 2);
}

// Keys are stored already encoded and counted apart from arguments, because a run puts the keys of
// all its calls before the arguments of any.
void BatchCall::key(std::string_view value) {
  if (keys.capacity() < 256) keys.reserve(256);  // a call's keys without regrowing
  append_bulk(keys, value);
  ++key_count;
}

void BatchCall::arg(std::string_view value) {
  if (args.capacity() < 512) args.reserve(512);
  append_bulk(args, value);
  ++arg_count;
}

// Batch compares the encoded run keys and arguments byte for byte, so calls join one run only if
// they add these in the same order.
void BatchCall::run_key(std::string_view value) {
  append_bulk(run_keys, value);
  ++run_key_count;
}

void BatchCall::run_arg(std::string_view value) {
  append_bulk(run_args, value);
  ++run_arg_count;
}

BatchScript::BatchScript(std::string text, std::string digest,
                         const std::vector<std::string>& shared_keys)
    : text(std::move(text)), digest(std::move(digest)), shared_key_count(shared_keys.size()) {
  for (const auto& key : shared_keys) append_bulk(this->shared_keys, key);
}

Pipeline::Pipeline(RedisAddress address)
    : address_(std::move(address)), loop_key_("redis " + address_.text()) {
  // Started in the body, when every member the thread uses has been constructed.
  thread_ = std::thread([this] { loop(); });
}

// Commands already queued are still sent: the thread leaves its loop only once the queue is empty,
// and join waits for that.
Pipeline::~Pipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

// Moves from pending only when it returns true; after false the caller still owns the completion
// and must answer it.
bool Pipeline::enqueue(Pending& pending) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    // A completion may queue a follow-up while the pipeline drains at its stop: still taken.
    if (stopping_ && std::this_thread::get_id() != thread_.get_id()) return false;
    was_empty = queue_.empty();
    queue_.push_back(std::move(pending));
  }
  // The loop sleeps only on an empty queue: later commands need not wake it again.
  if (was_empty) wake_.notify_one();
  return true;
}

LoopPipeline* Pipeline::on_loop() {
  auto* loop = EventLoop::current();
  if (loop == nullptr) return nullptr;
  return static_cast<LoopPipeline*>(
      loop->client(loop_key_, [&] { return std::make_unique<LoopPipeline>(*loop, address_); }));
}

void Pipeline::submit_formatted(std::string command, Completion done) {
  Pending pending;
  pending.command = std::move(command);
  pending.done = std::move(done);
  if (auto* local = on_loop()) return local->submit(std::move(pending));
  if (!enqueue(pending)) pending.done(Reply{}, stopped());
}

void Pipeline::submit_shared_read(std::string command, Completion done) {
  Pending pending;
  pending.command = std::move(command);
  pending.done = std::move(done);
  pending.shared = true;
  if (auto* local = on_loop()) return local->submit(std::move(pending));
  if (!enqueue(pending)) pending.done(Reply{}, stopped());
}

void Pipeline::submit_batched(const BatchScript& script, BatchCall call, BatchCompletion done) {
  Pending pending;
  // Only the pointer is kept, so the script must outlive the call's completion.
  pending.script = &script;
  pending.call = std::move(call);
  pending.batch_done = std::move(done);
  if (auto* local = on_loop()) return local->submit(std::move(pending));
  if (!enqueue(pending)) pending.batch_done(Reply{}, 0, stopped());
}

// Blocks until answered, which is what lets the completion write to locals by reference. Calling
// it from a completion on the pipeline's own thread would wait forever. An error reply from Redis
// is returned, not thrown.
Reply Pipeline::call(std::vector<std::string> args) {
  Reply reply;
  std::exception_ptr error;
  std::binary_semaphore done{0};
  Pending pending;
  pending.command = format_command(args);
  pending.done = [&](Reply r, std::exception_ptr e) {
    reply = std::move(r);
    error = e;
    done.release();
  };
  // On the pipeline's own thread even from an event loop, which could not turn while it waits.
  if (!enqueue(pending)) std::rethrow_exception(stopped());
  done.acquire();
  if (error) std::rethrow_exception(error);
  return reply;
}

void Pipeline::loop() {
  std::vector<Pending> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and nothing is left to send
      while (!queue_.empty() && batch.size() < max_batch) {
        batch.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    // Sent without the lock, so other threads can go on queueing while this one waits for replies.
    send(batch);
    batch.clear();
  }
}

void Pipeline::send(std::vector<Pending>& pending) {
  Batch batch(std::move(pending));
  pending.clear();
  try {
    if (!connection_ || connection_->broken()) connection_ = std::make_unique<Connection>(address_);
    std::string commands;
    batch.append_commands(commands);
    connection_->append_formatted(commands);
    // take() makes a resent run due again, so this same loop reads its reply too.
    while (batch.waiting()) {
      std::string resend;
      batch.take(connection_->read_any(), resend);
      if (!resend.empty()) connection_->append_formatted(resend);
    }
  } catch (const StoreError&) {
    // Replies still unread on this connection would be taken for answers to the next batch, so it
    // is dropped and the next send connects afresh.
    connection_.reset();
    batch.fail(std::current_exception());
  }
}

}  // namespace leaderboard::redis
