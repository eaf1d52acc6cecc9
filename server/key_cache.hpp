#pragma once
// Signing keys recently read from the store, so a submission costs one store round trip.
// A cached key is only a hint: the store re-checks it atomically with the write, and a
// signature that fails against a cached key is checked again against a fresh read.

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace leaderboard {

class KeyCache {
 public:
  explicit KeyCache(std::size_t capacity);

  std::optional<std::string> get(const std::string& player_id) const;
  void put(const std::string& player_id, const std::string& key);
  void forget(const std::string& player_id);

 private:
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::string, std::string> keys;
  };
  Shard& shard(const std::string& player_id) const;

  std::size_t per_shard_;
  mutable std::array<Shard, 16> shards_;
};

}  // namespace leaderboard
