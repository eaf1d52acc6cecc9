#pragma once
// One batch of a pipeline on the wire: which commands go out (identical shared reads once, the
// calls of a batched script with the same run keys and arguments as one run), and which callers
// each reply answers. It does no I/O, so the pipeline's own thread and an event loop's connection
// send batches the same way.

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "redis_pipeline.hpp"

namespace leaderboard::redis {

class Batch {
 public:
  explicit Batch(std::vector<Pending> batch);

  // Appends the batch's commands in wire form to out, in the order their replies come.
  void append_commands(std::string& out) const;
  // Replies are still due.
  bool waiting() const { return next_ < due_.size(); }
  // Hands the next reply to the callers it answers. A run whose script Redis did not know goes
  // again with the script's text, after the batch's other commands: its command is appended to
  // resend, and its reply is due after theirs.
  void take(const Reply& reply, std::string& resend);
  // Answers every caller not yet answered with the error (the connection failed).
  void fail(std::exception_ptr error);

 private:
  struct Run {
    const BatchScript* script;
    std::vector<std::size_t> members;
    bool answered = false;
  };
  struct Due {
    std::size_t index;  // into the batch, or into runs_ for a resend
    bool resend;
  };
  void complete(std::size_t i, const Reply& reply, std::exception_ptr error);
  void complete_run(Run& run, const Reply& reply, std::exception_ptr error);
  std::string run_command(const Run& run, bool with_text) const;

  std::vector<Pending> batch_;
  std::vector<std::size_t>
      sharers_;  // a shared read that is sent -> the next earlier one it answers
  std::vector<std::size_t> run_at_;  // a run's first call -> the run
  std::vector<Run> runs_;
  std::vector<Due> due_;
  std::size_t first_round_ = 0;  // replies due before any resend
  std::size_t next_ = 0;
  std::vector<std::size_t> unknown_;  // runs whose script Redis did not know
};

}  // namespace leaderboard::redis
