#pragma once
// An event loop's own connection to one Redis: the commands queued during a turn of the loop go
// out as one batch when the turn ends (one batch on the wire at a time; what comes meanwhile
// waits for the next), and the replies are read in the loop's epoll set and handed to their
// completions on the loop's thread. The socket is non-blocking throughout, connecting included,
// so an unreachable Redis never holds the loop: its batch fails with a StoreError, and the next
// batch connects again.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <vector>

#include "event_loop.hpp"
#include "redis_address.hpp"
#include "redis_batch.hpp"

struct redisReader;

namespace leaderboard::redis {

class LoopPipeline final : public LoopClient {
 public:
  LoopPipeline(EventLoop& loop, RedisAddress address);
  LoopPipeline(const LoopPipeline&) = delete;
  LoopPipeline& operator=(const LoopPipeline&) = delete;
  ~LoopPipeline() override;  // answers what is queued or on the wire with a StoreError

  // On the loop's thread only.
  void submit(Pending pending);

  void on_ready(std::uint32_t events) override;
  void on_turn_end() override;
  void on_tick(std::int64_t now_ms) override;

 private:
  void start_batch();
  void connect();  // throws the StoreError when it cannot even start
  void write_out();
  void read_in();
  void watch(bool writable);
  // Closes the connection and answers the batch on the wire with the error.
  void fail(const std::string& why);
  void close();

  EventLoop& loop_;
  RedisAddress redis_;
  sockaddr_storage address_{};  // redis_ resolved (a TCP host) or spelled out (a Unix socket)
  socklen_t address_length_ = 0;

  int fd_ = -1;
  bool connecting_ = false;
  bool writable_watched_ = false;
  redisReader* reader_ = nullptr;
  std::string out_;
  std::size_t out_sent_ = 0;
  std::int64_t sent_ms_ = 0;  // when the batch on the wire (or the connecting) began

  std::vector<Pending> queue_;
  std::optional<Batch> on_wire_;
  std::vector<char> scratch_;
};

}  // namespace leaderboard::redis
