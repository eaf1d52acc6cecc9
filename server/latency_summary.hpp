#pragma once
// How long the service took over its requests, from the head read to the reply written, for
// an operator's log line: a count and percentiles per kind of request since the last summary.
// Lock-free and cheap (a few relaxed atomic increments per request), so it is always on.
// The figures are the service's own; a client also sees the network and its own queueing.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace leaderboard {

enum class RequestKind { write, board, other };

class LatencySummary {
 public:
  void add(RequestKind kind, std::int64_t microseconds);
  // "writes 1200 (p50 2.1 ms, p99 6.0 ms, max 9.8 ms), boards ..., other ..." for the requests
  // since the last call, or empty when there were none; starts the next period.
  std::string take();

 private:
  // Buckets a quarter of a power of two wide: a percentile reads at most a quarter high.
  static constexpr int buckets = 4 * 32;
  struct Histogram {
    std::array<std::atomic<std::uint64_t>, buckets> counts{};
    std::atomic<std::int64_t> max{0};
  };
  static int bucket_of(std::int64_t microseconds);
  static double upper_bound_ms(int bucket);
  std::array<Histogram, 3> kinds_;
};

}  // namespace leaderboard
