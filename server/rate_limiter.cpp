/*
 * Decides at once whether a named caller may write, from token buckets spread over shards by a
 * hash of the name, so that names in different shards don't wait for one lock. No timer refills a
 * bucket: each call works out what the time since the last one has earned.
 */
#include "rate_limiter.hpp"

#include <algorithm>
#include <functional>

namespace leaderboard {

namespace {
constexpr std::size_t prune_above = 4096;  // buckets per shard before idle ones are dropped
}

RateLimiter::RateLimiter(RateLimit limit) : limit_(limit) {}

bool RateLimiter::allow(const std::string& name) {
  if (limit_.per_second <= 0) return true;
  auto& shard = shards_[std::hash<std::string>{}(name) % shards_.size()];
  const auto now = Clock::now();
  std::lock_guard lock(shard.mutex);
  auto refilled = [&](const Bucket& b) {
    // At 2 tokens per second and a burst of 5, a bucket left with 1.5 tokens holds 2.5 half a
    // second later.
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    return std::min(limit_.burst, b.tokens + seconds * limit_.per_second);
  };
  if (shard.buckets.size() > prune_above) {
    // A bucket that has refilled completely behaves exactly like a missing one.
    std::erase_if(shard.buckets,
                  [&](const auto& entry) { return refilled(entry.second) >= limit_.burst; });
  }
  auto [it, fresh] = shard.buckets.try_emplace(name, Bucket{limit_.burst, now});
  Bucket& bucket = it->second;
  if (!fresh) {
    bucket.tokens = refilled(bucket);
    bucket.last = now;
  }
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

}  // namespace leaderboard
