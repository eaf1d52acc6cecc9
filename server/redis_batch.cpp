#include "redis_batch.hpp"

#include <string_view>

namespace leaderboard::redis {

namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

bool no_such_script(const redisReply& reply) {
  return reply.type == REDIS_REPLY_ERROR &&
         std::string_view(reply.str, reply.len).starts_with("NOSCRIPT");
}

}  // namespace

Batch::Batch(std::vector<Pending> batch)
    : batch_(std::move(batch)), sharers_(batch_.size(), none), run_at_(batch_.size(), none) {
  std::vector<bool> skipped(batch_.size(), false);
  // Identical shared reads go out once, as the last of them.
  struct Group {
    std::string_view command;
    std::size_t last_linked;
  };
  std::vector<Group> groups;
  for (std::size_t i = batch_.size(); i-- > 0;) {
    if (!batch_[i].shared) continue;
    bool joined = false;
    for (auto& group : groups) {
      if (group.command == batch_[i].command) {
        sharers_[group.last_linked] = i;
        group.last_linked = i;
        skipped[i] = true;
        joined = true;
        break;
      }
    }
    if (!joined) groups.push_back(Group{batch_[i].command, i});
  }
  // The calls of a batched script with the same run keys and arguments go out as one run, where
  // the first of them stood: every command queued behind any of them still comes after it.
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    if (!batch_[i].script) continue;
    bool joined = false;
    for (auto& run : runs_) {
      const auto& first = batch_[run.members.front()].call;
      if (run.script == batch_[i].script && first.run_args == batch_[i].call.run_args &&
          first.run_keys == batch_[i].call.run_keys) {
        run.members.push_back(i);
        skipped[i] = true;
        joined = true;
        break;
      }
    }
    if (!joined) {
      run_at_[i] = runs_.size();
      runs_.push_back(Run{batch_[i].script, {i}});
    }
  }
  for (std::size_t i = 0; i < batch_.size(); ++i) {
    if (!skipped[i]) due_.push_back(Due{i, false});
  }
  first_round_ = due_.size();
}

// The run's command: the members' calls in order, as BatchScript says.
std::string Batch::run_command(const Run& run, bool with_text) const {
  const auto& script = *run.script;
  const auto& first = batch_[run.members.front()].call;
  std::size_t keys = script.shared_key_count + first.run_key_count, args = first.run_arg_count;
  std::size_t size = 96 + script.shared_keys.size() + first.run_keys.size() +
                     first.run_args.size() + (with_text ? script.text.size() : 0);
  for (const auto m : run.members) {
    const auto& call = batch_[m].call;
    keys += call.key_count;
    args += call.arg_count;
    size += call.keys.size() + call.args.size();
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
  out += first.run_keys;
  for (const auto m : run.members) out += batch_[m].call.keys;
  out += first.run_args;
  for (const auto m : run.members) out += batch_[m].call.args;
  return out;
}

void Batch::append_commands(std::string& out) const {
  for (const auto& due : due_) {
    const auto i = due.index;
    if (run_at_[i] != none) {
      out += run_command(runs_[run_at_[i]], false);
    } else {
      out += batch_[i].command;
    }
  }
}

// A completion that throws must not leave the others of its batch unanswered.
void Batch::complete(std::size_t i, const Reply& reply, std::exception_ptr error) {
  for (; i != none; i = sharers_[i]) {
    try {
      batch_[i].done(reply, error);
    } catch (...) {
    }
  }
}

void Batch::complete_run(Run& run, const Reply& reply, std::exception_ptr error) {
  run.answered = true;
  for (std::size_t k = 0; k < run.members.size(); ++k) {
    try {
      batch_[run.members[k]].batch_done(reply, k, error);
    } catch (...) {
    }
  }
}

void Batch::take(const Reply& reply, std::string& resend) {
  const auto due = due_[next_++];
  if (due.resend) {
    complete_run(runs_[due.index], reply, nullptr);
  } else if (run_at_[due.index] == none) {
    complete(due.index, reply, nullptr);
  } else if (no_such_script(*reply)) {
    unknown_.push_back(run_at_[due.index]);
  } else {
    complete_run(runs_[run_at_[due.index]], reply, nullptr);
  }
  // Redis has not seen the script yet (or was restarted): the same runs again, with its text.
  if (next_ == first_round_ && !unknown_.empty()) {
    for (const auto r : unknown_) {
      resend += run_command(runs_[r], true);
      due_.push_back(Due{r, true});
    }
    unknown_.clear();
  }
}

void Batch::fail(std::exception_ptr error) {
  for (; next_ < first_round_; ++next_) {
    if (run_at_[due_[next_].index] == none) complete(due_[next_].index, Reply{}, error);
  }
  next_ = due_.size();
  for (auto& run : runs_) {
    if (!run.answered) complete_run(run, Reply{}, error);
  }
}

}  // namespace leaderboard::redis
