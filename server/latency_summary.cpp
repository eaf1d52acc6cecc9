/*
 * Counts request times in logarithmic buckets, one histogram per kind of request, and turns the
 * counts into a line of text. Requests add to the atomic counters while a summary swaps them back
 * to zero, so neither side takes a lock.
 */
#include "latency_summary.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace leaderboard {

int LatencySummary::bucket_of(std::int64_t microseconds) {
  if (microseconds < 1) return 0;
  const auto value = static_cast<std::uint64_t>(microseconds);
  const int power = std::bit_width(value) - 1;  // 2^power <= value < 2^(power+1)
  // The two bits below the leading one pick the quarter.
  const int quarter = power >= 2 ? static_cast<int>((value >> (power - 2)) & 3)
                                 : static_cast<int>((value << (2 - power)) & 3);
  const int index = 4 * power + quarter;
  return index < buckets ? index : buckets - 1;
}

double LatencySummary::upper_bound_ms(int bucket) {
  const int power = bucket / 4;
  const int quarter = bucket % 4;
  return std::ldexp(1.0 + (quarter + 1) / 4.0, power) / 1000.0;
}

void LatencySummary::add(RequestKind kind, std::int64_t microseconds) {
  auto& histogram = kinds_[static_cast<std::size_t>(kind)];
  histogram.counts[static_cast<std::size_t>(bucket_of(microseconds))].fetch_add(
      1, std::memory_order_relaxed);
  auto max = histogram.max.load(std::memory_order_relaxed);
  // A failed exchange reloads max, so the loop also ends once another thread has stored a larger
  // time.
  while (microseconds > max &&
         !histogram.max.compare_exchange_weak(max, microseconds, std::memory_order_relaxed)) {
  }
}

std::string LatencySummary::take() {
  static constexpr const char* names[] = {"writes", "boards", "other"};
  std::string out;
  for (std::size_t k = 0; k < kinds_.size(); ++k) {
    auto& histogram = kinds_[k];
    std::array<std::uint64_t, buckets> counts{};
    std::uint64_t total = 0;
    for (int b = 0; b < buckets; ++b) {
      counts[static_cast<std::size_t>(b)] =
          histogram.counts[static_cast<std::size_t>(b)].exchange(0, std::memory_order_relaxed);
      total += counts[static_cast<std::size_t>(b)];
    }
    const auto max = histogram.max.exchange(0, std::memory_order_relaxed);
    if (total == 0) continue;
    const double max_ms = static_cast<double>(max) / 1000.0;
    // A bucket's upper bound, never above the largest time seen.
    const auto percentile = [&](double share) {
      // The rank is rounded up: the median of five requests is the third.
      const auto wanted = static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(total)));
      std::uint64_t seen = 0;
      int b = 0;
      // Stopping one short of the end keeps b a valid bucket.
      for (; b < buckets - 1; ++b) {
        seen += counts[static_cast<std::size_t>(b)];
        if (seen >= wanted) break;
      }
      return std::min(upper_bound_ms(b), max_ms);
    };
    char line[160];
    std::snprintf(line, sizeof line, "%s%s %llu (p50 %.2f ms, p99 %.2f ms, max %.2f ms)",
                  out.empty() ? "" : ", ", names[k], static_cast<unsigned long long>(total),
                  percentile(0.5), percentile(0.99), max_ms);
    out += line;
  }
  return out;
}

}  // namespace leaderboard
