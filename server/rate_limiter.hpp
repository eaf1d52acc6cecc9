#pragma once
// Token buckets per name (a player id or a client address): a write that finds its bucket
// empty is refused at once, never queued. Limits are per service process.

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

struct RateLimit {
  double per_second = 0;  // 0: no limit
  double burst = 1;       // writes allowed at once after a quiet spell
};

class RateLimiter {
 public:
  explicit RateLimiter(RateLimit limit);

  // Takes one token from name's bucket; false when there is none.
  bool allow(const std::string& name);

 private:
  using Clock = std::chrono::steady_clock;
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
  };

  RateLimit limit_;
  std::array<Shard, 16> shards_;
};

}  // namespace leaderboard
