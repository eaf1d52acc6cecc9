/*
 * Spreads the keys over sixteen maps by a hash of the player id, each map under its own mutex, so
 * calls for different players seldom wait on one another.
 */
#include "key_cache.hpp"

#include <functional>

namespace leaderboard {

// A capacity of 100000 gives 6250 keys a shard; below 16 the division yields 0, hence the floor of
// one.
KeyCache::KeyCache(std::size_t capacity) : per_shard_(std::max<std::size_t>(1, capacity / 16)) {}

KeyCache::Shard& KeyCache::shard(const std::string& player_id) const {
  return shards_[std::hash<std::string>{}(player_id) % shards_.size()];
}

std::optional<std::string> KeyCache::get(const std::string& player_id) const {
  auto& s = shard(player_id);
  std::lock_guard lock(s.mutex);
  const auto it = s.keys.find(player_id);
  if (it == s.keys.end()) return std::nullopt;
  return it->second;
}

void KeyCache::put(const std::string& player_id, const std::string& key) {
  auto& s = shard(player_id);
  std::lock_guard lock(s.mutex);
  // Crude but bounded: a full shard starts over rather than tracking recency.
  if (s.keys.size() >= per_shard_ && !s.keys.contains(player_id)) s.keys.clear();
  s.keys[player_id] = key;
}

void KeyCache::forget(const std::string& player_id) {
  auto& s = shard(player_id);
  std::lock_guard lock(s.mutex);
  s.keys.erase(player_id);
}

}  // namespace leaderboard
