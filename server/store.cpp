#include "store.hpp"

#include <algorithm>
#include <tuple>

#include "listen_address.hpp"
#include "redis_sharded_store.hpp"
#include "redis_store.hpp"
#include "sqlite_store.hpp"

namespace leaderboard {

namespace {

// "HOST:PORT[,HOST:PORT...]": one Redis, or the shards of a store in their order.
std::vector<ListenAddress> redis_addresses(std::string list) {
  if (!list.empty() && list.back() == '/') list.pop_back();
  std::vector<ListenAddress> addresses;
  for (std::size_t at = 0; at <= list.size();) {
    const auto comma = std::min(list.find(',', at), list.size());
    const auto text = std::string_view(list).substr(at, comma - at);
    const auto address = parse_listen_address(text);
    if (!address || address->host.empty() || address->port == 0)
      throw std::invalid_argument(
          "--store redis://HOST:PORT[,HOST:PORT...] needs a host and a port for each Redis");
    for (const auto& earlier : addresses) {
      if (earlier.host == address->host && earlier.port == address->port)
        throw std::invalid_argument("--store names the Redis at " + std::string(text) +
                                    " twice; each shard needs a Redis of its own");
    }
    addresses.push_back(*address);
    at = comma + 1;
  }
  return addresses;
}

}  // namespace

void keep_most_active(std::vector<PlayerActivity>& players, int top) {
  std::stable_sort(players.begin(), players.end(),
                   [](const PlayerActivity& a, const PlayerActivity& b) {
                     return std::tie(b.team_runs, b.refused, b.team_submissions) <
                            std::tie(a.team_runs, a.refused, a.team_submissions);
                   });
  const auto keep = static_cast<std::size_t>(std::max(top, 0));
  if (players.size() > keep) players.resize(keep);
}

std::unique_ptr<Store> open_store(const std::string& spec, const StoreOptions& options) {
  if (spec.starts_with("sqlite:")) {
    const std::string path = spec.substr(7);
    if (path.empty()) throw std::invalid_argument("--store sqlite:PATH needs a path");
    return std::make_unique<SqliteStore>(path, SqliteOptions{options.wal_limit_bytes});
  }
  if (spec.starts_with("redis://")) {
    const auto addresses = redis_addresses(spec.substr(8));
    if (addresses.size() == 1) {
      return std::make_unique<RedisStore>(addresses[0].host, addresses[0].port, options.connections,
                                          options.replay_window_seconds);
    }
    return std::make_unique<ShardedRedisStore>(addresses, options.connections,
                                               options.replay_window_seconds);
  }
  throw std::invalid_argument(
      "--store must be sqlite:PATH or redis://HOST:PORT[,HOST:PORT...], not \"" + spec + "\"");
}

}  // namespace leaderboard
