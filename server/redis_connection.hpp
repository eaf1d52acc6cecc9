#pragma once
// One blocking hiredis connection: commands appended, replies read in order.

#include <hiredis/hiredis.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "redis_address.hpp"

namespace leaderboard::redis {

// Shared, so one reply can answer several identical reads of a batch.
using Reply = std::shared_ptr<redisReply>;

// The command in Redis's wire form (an array of bulk strings), ready for append_formatted.
std::string format_command(const std::vector<std::string>& args);

class Connection {
 public:
  // Throws StoreError when Redis cannot be reached.
  explicit Connection(const RedisAddress& address);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // After a transport failure the connection is out of step and must be dropped.
  bool broken() const { return broken_; }

  void append(const std::vector<std::string>& args);
  // A command made by format_command.
  void append_formatted(std::string_view command);
  // The next reply, error replies included; throws StoreError on a transport failure.
  Reply read_any();
  // append + read_any, throwing StoreError on an error reply too.
  Reply command(const std::vector<std::string>& args);

 private:
  redisContext* ctx_ = nullptr;
  bool broken_ = false;
};

// Throws StoreError carrying Redis's message when reply is an error reply.
Reply checked(Reply reply);

}  // namespace leaderboard::redis
