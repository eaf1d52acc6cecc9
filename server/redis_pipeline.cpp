#include "redis_pipeline.hpp"

#include <semaphore>
#include <string_view>
#include <vector>

#include "store.hpp"

namespace leaderboard::redis {

namespace {
constexpr std::size_t max_batch = 256;
constexpr std::size_t none = static_cast<std::size_t>(-1);

std::exception_ptr stopped() {
  return std::make_exception_ptr(StoreError("Redis pipeline stopped"));
}
}  // namespace

void append_bulk(std::string& out, std::string_view value) {
  out += '$';
  out += std::to_string(value.size());
  out += "\r\n";
  out += value;
  out += "\r\n";
}

void BatchCall::key(std::string_view value) {
  append_bulk(keys, value);
  ++key_count;
}

void BatchCall::arg(std::string_view value) {
  append_bulk(args, value);
  ++arg_count;
}

BatchScript::BatchScript(std::string text, std::string digest,
                         const std::vector<std::string>& shared_keys)
    : text(std::move(text)), digest(std::move(digest)), shared_key_count(shared_keys.size()) {
  for (const auto& key : shared_keys) append_bulk(this->shared_keys, key);
}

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

void Pipeline::submit_formatted(std::string command, Completion done) {
  Pending pending;
  pending.command = std::move(command);
  pending.done = std::move(done);
  if (!enqueue(pending)) pending.done(Reply{}, stopped());
}

void Pipeline::submit_shared_read(std::string command, Completion done) {
  Pending pending;
  pending.command = std::move(command);
  pending.done = std::move(done);
  pending.shared = true;
  if (!enqueue(pending)) pending.done(Reply{}, stopped());
}

void Pipeline::submit_batched(const BatchScript& script, BatchCall call, BatchCompletion done) {
  Pending pending;
  pending.script = &script;
  pending.call = std::move(call);
  pending.batch_done = std::move(done);
  if (!enqueue(pending)) pending.batch_done(Reply{}, 0, stopped());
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

namespace {

bool no_such_script(const redisReply& reply) {
  return reply.type == REDIS_REPLY_ERROR &&
         std::string_view(reply.str, reply.len).starts_with("NOSCRIPT");
}

// One run of a batched script for all its calls of a batch, members in the order they came.
struct Run {
  const BatchScript* script;
  std::vector<std::size_t> members;
  bool answered = false;
};

// The run's command in wire form: the members' calls in order, as BatchScript says.
std::string run_command(const BatchScript& script, const std::vector<const BatchCall*>& calls,
                        bool with_text) {
  std::size_t keys = script.shared_key_count, args = 0;
  std::size_t size = 96 + script.shared_keys.size() + (with_text ? script.text.size() : 0);
  for (const auto* call : calls) {
    keys += call->key_count;
    args += call->arg_count;
    size += call->keys.size() + call->args.size();
  }
  std::string out;
  out.reserve(size);
  out += '*';
  out += std::to_string(3 + keys + args);
  out += "\r\n";
  append_bulk(out, with_text ? "EVAL" : "EVALSHA");
  append_bulk(out, with_text ? script.text : script.digest);
  append_bulk(out, std::to_string(keys));
  out += script.shared_keys;
  for (const auto* call : calls) out += call->keys;
  for (const auto* call : calls) out += call->args;
  return out;
}

}  // namespace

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
  // The calls of a batched script go out as one run, where the first of them stood: every
  // command queued behind any of them still comes after it.
  std::vector<Run> runs;
  std::vector<std::size_t> run_at(batch.size(), none);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!batch[i].script) continue;
    bool joined = false;
    for (auto& run : runs) {
      if (run.script == batch[i].script) {
        run.members.push_back(i);
        skipped[i] = true;
        joined = true;
        break;
      }
    }
    if (!joined) {
      run_at[i] = runs.size();
      runs.push_back(Run{batch[i].script, {i}});
    }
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
  const auto command_of = [&](const Run& run, bool with_text) {
    std::vector<const BatchCall*> calls;
    calls.reserve(run.members.size());
    for (const auto m : run.members) calls.push_back(&batch[m].call);
    return run_command(*run.script, calls, with_text);
  };
  const auto complete_run = [&](Run& run, const Reply& reply, std::exception_ptr error) {
    run.answered = true;
    for (std::size_t k = 0; k < run.members.size(); ++k) {
      try {
        batch[run.members[k]].batch_done(reply, k, error);
      } catch (...) {
      }
    }
  };
  std::size_t answered = 0;
  try {
    if (!connection_ || connection_->broken())
      connection_ = std::make_unique<Connection>(host_, port_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (run_at[i] != none) {
        connection_->append_formatted(command_of(runs[run_at[i]], false));
      } else if (!skipped[i]) {
        connection_->append_formatted(batch[i].command);
      }
    }
    std::vector<std::size_t> unknown;  // runs whose script Redis did not know
    for (; answered < batch.size(); ++answered) {
      if (skipped[answered]) continue;
      auto reply = connection_->read_any();
      if (run_at[answered] == none) {
        complete(answered, reply, nullptr);
      } else if (no_such_script(*reply)) {
        unknown.push_back(run_at[answered]);
      } else {
        complete_run(runs[run_at[answered]], reply, nullptr);
      }
    }
    // Redis has not seen the script yet (or was restarted): the same run again, with its text.
    for (const auto r : unknown) {
      connection_->append_formatted(command_of(runs[r], true));
      complete_run(runs[r], connection_->read_any(), nullptr);
    }
  } catch (const StoreError&) {
    connection_.reset();
    const auto error = std::current_exception();
    for (; answered < batch.size(); ++answered) {
      if (!skipped[answered] && run_at[answered] == none) complete(answered, Reply{}, error);
    }
    for (auto& run : runs) {
      if (!run.answered) complete_run(run, Reply{}, error);
    }
  }
}

}  // namespace leaderboard::redis
