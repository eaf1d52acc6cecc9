#pragma once
// Which shard of a store split over several Redis processes holds what: a player's data by its
// id, a device's and an address's by the 64-bit FNV-1a hash of the text.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace leaderboard {

constexpr std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// The shard of a uid or an address, of count shards.
constexpr int shard_of_text(std::string_view text, int count) {
  return static_cast<int>(fnv1a64(text) % static_cast<std::uint64_t>(count));
}

// The shard of a player: id % count. Ids that are not a number name no player; they go to
// shard 0, which answers for them as for any unknown player.
inline int shard_of_player(std::string_view id, int count) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  if (error != std::errc() || end != id.data() + id.size()) return 0;
  return static_cast<int>(number % static_cast<std::uint64_t>(count));
}

}  // namespace leaderboard
