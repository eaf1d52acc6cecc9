#pragma once
// One blocking hiredis connection: commands appended, replies read in order.

#include <hiredis/hiredis.h>
#include <memory>
#include <string>
#include <vector>

namespace leaderboard::redis {

using Reply = std::unique_ptr<redisReply, void (*)(void*)>;

class Connection {
 public:
  // Throws StoreError when Redis cannot be reached.
  Connection(const std::string& host, int port);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // After a transport failure the connection is out of step and must be dropped.
  bool broken() const { return broken_; }

  void append(const std::vector<std::string>& args);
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
