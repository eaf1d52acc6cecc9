#include "redis_pipeline.hpp"

#include <semaphore>
#include <string_view>

#include "store.hpp"

namespace leaderboard::redis {

namespace {
constexpr std::size_t max_batch = 256;
constexpr std::size_t none = static_cast<std::size_t>(-1);
}  // namespace

Pipeline::Pipeline(std::string host, int port) : host_(std::move(host)), port_(port) {
  thread_ = std::thread([this] { loop(); });
}

Pipeline::~Pipeline() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Pipeline::enqueue(Pending pending) {
  bool was_empty = false;
  {
    std::lock_guard lock(mutex_);
    // A completion may queue a follow-up while the pipeline drains at its stop: still taken.
    if (stopping_ && std::this_thread::get_id() != thread_.get_id()) {
      throw StoreError("Redis pipeline stopped");
    }
    was_empty = queue_.empty();
    queue_.push_back(std::move(pending));
  }
  // The loop sleeps only on an empty queue: later commands need not wake it again.
  if (was_empty) wake_.notify_one();
}

void Pipeline::submit_formatted(std::string command, Completion done) {
  enqueue(Pending{std::move(command), std::move(done), false});
}

void Pipeline::submit_shared_read(std::string command, Completion done) {
  enqueue(Pending{std::move(command), std::move(done), true});
}

Reply Pipeline::call(std::vector<std::string> args) {
  Reply reply;
  std::exception_ptr error;
  std::binary_semaphore done{0};
  submit(args, [&](Reply r, std::exception_ptr e) {
    reply = std::move(r);
    error = e;
    done.release();
  });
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
    send(batch);
    batch.clear();
  }
}

void Pipeline::send(std::vector<Pending>& batch) {
  // Identical shared reads go out once, as the last of them; sharers[i] links a read that is
  // sent to the next earlier one its reply also answers.
  std::vector<std::size_t> sharers(batch.size(), none);
  std::vector<bool> skipped(batch.size(), false);
  struct Group {
    std::string_view command;
    std::size_t last_linked;
  };
  std::vector<Group> groups;
  for (std::size_t i = batch.size(); i-- > 0;) {
    if (!batch[i].shared) continue;
    bool joined = false;
    for (auto& group : groups) {
      if (group.command == batch[i].command) {
        sharers[group.last_linked] = i;
        group.last_linked = i;
        skipped[i] = true;
        joined = true;
        break;
      }
    }
    if (!joined) groups.push_back(Group{batch[i].command, i});
  }

  // A completion that throws must not leave the others of its batch unanswered.
  const auto complete = [&](std::size_t i, const Reply& reply, std::exception_ptr error) {
    for (; i != none; i = sharers[i]) {
      try {
        batch[i].done(reply, error);
      } catch (...) {
      }
    }
  };
  std::size_t answered = 0;
  try {
    if (!connection_ || connection_->broken())
      connection_ = std::make_unique<Connection>(host_, port_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (!skipped[i]) connection_->append_formatted(batch[i].command);
    }
    for (; answered < batch.size(); ++answered) {
      if (skipped[answered]) continue;
      complete(answered, connection_->read_any(), nullptr);
    }
  } catch (const StoreError&) {
    connection_.reset();
    const auto error = std::current_exception();
    for (; answered < batch.size(); ++answered) {
      if (!skipped[answered]) complete(answered, Reply{}, error);
    }
  }
}

}  // namespace leaderboard::redis
