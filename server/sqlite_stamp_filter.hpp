#pragma once
// A fixed-size Bloom filter over the remembered stamps of one keyed stamp table, so that a new
// request (nearly every request) skips looking the table up: "not in it" is certain, "maybe"
// is looked up. It only ever over-counts, so a filter that holds stamps its table lost (a
// rolled-back fold) is still sound; one that might miss stamps its table has must be dropped.
// 2^25 bits (4 MiB) and four probes: about 1 in 6,000 false "maybe"s at a million stamps, 1 in
// 50 at four million; past that it fills and the lookups come back, still correct.

#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace leaderboard::sqlite {

class StampFilter {
 public:
  StampFilter() : bits_(std::size_t{1} << (log2_bits - 6)) {}

  void add(std::string_view key) {
    probe(key, [this](std::uint64_t bit) { bits_[bit >> 6] |= std::uint64_t{1} << (bit & 63); });
  }
  bool may_hold(std::string_view key) const {
    bool all = true;
    probe(key, [&](std::uint64_t bit) { all = all && (bits_[bit >> 6] >> (bit & 63) & 1) != 0; });
    return all;
  }

 private:
  static constexpr int log2_bits = 25;
  static constexpr int probes = 4;

  // Double hashing: probe i is h1 + i * h2, from one 64-bit hash and a mix of it.
  template <class F>
  static void probe(std::string_view key, F&& f) {
    const std::uint64_t h1 = std::hash<std::string_view>{}(key);
    std::uint64_t h2 = h1 * 0x9e3779b97f4a7c15ULL;
    h2 ^= h2 >> 29;
    h2 |= 1;
    constexpr std::uint64_t mask = (std::uint64_t{1} << log2_bits) - 1;
    for (int i = 0; i < probes; ++i) f((h1 + static_cast<std::uint64_t>(i) * h2) & mask);
  }

  std::vector<std::uint64_t> bits_;
};

}  // namespace leaderboard::sqlite
