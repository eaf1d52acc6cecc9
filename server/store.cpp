/*
 * Builds the store that a --store spec names. The prefix picks the kind; for Redis the rest is
 * split at commas, each element is parsed, and an address equal to an earlier one is refused
 * before any store is constructed. One address gives a plain RedisStore, several a sharded one
 * that receives them in the order written. Malformed specs end in std::invalid_argument.
 * keep_most_active stands apart from this and works in place on the list it is given.
 */
#include "store.hpp"

#include <algorithm>
#include <filesystem>
#include <sys/un.h>
#include <tuple>

#include "listen_address.hpp"
#include "redis_address.hpp"
#include "redis_sharded_store.hpp"
#include "redis_store.hpp"
#include "sqlite_store.hpp"
#include "validation.hpp"

namespace leaderboard {

namespace {

constexpr std::string_view unix_prefix = "unix:";

// One element of a Redis list: "HOST:PORT", or "unix:/PATH" for Redis's Unix socket on this
// host. "unix:PORT" stays what it always was, a host named unix.
RedisAddress redis_address(std::string_view text) {
  // The min keeps substr from throwing when the text is shorter than the prefix; rest matters only
  // once the prefix has matched.
  const auto rest = text.substr(std::min(text.size(), unix_prefix.size()));
  if (text.starts_with(unix_prefix) && !parse_whole_number(rest, 0, 65535)) {
    const std::string path(rest);
    if (path.find('\0') != std::string::npos)
      throw std::invalid_argument("--store: a Redis socket path must not hold a NUL character");
    if (path.empty() || path.front() != '/')
      throw std::invalid_argument("--store " + std::string(text) +
                                  ": a Redis socket needs an absolute path, unix:/PATH");
    // The equal case is refused too, because the path's closing NUL needs a byte: with a 108-byte
    // sun_path, 107 is the longest that passes.
    if (path.size() >= sizeof(sockaddr_un::sun_path))
      throw std::invalid_argument("--store " + std::string(text) + ": a Redis socket path may be " +
                                  std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
                                  " bytes at most, this one is " + std::to_string(path.size()));
    return RedisAddress::unix_socket(path);
  }
  const auto address = parse_listen_address(text);
  // The parser is the one for listen addresses, so an empty host and port 0 are ruled out here:
  // neither names a Redis to connect to.
  if (!address || address->host.empty() || address->port == 0)
    throw std::invalid_argument(
        "--store redis://ADDRESS[,ADDRESS...] needs HOST:PORT or unix:/PATH for each Redis, not "
        "\"" +
        std::string(text) + "\"");
  return RedisAddress::tcp(address->host, address->port);
}

bool same_redis(const RedisAddress& a, const RedisAddress& b) {
  if (a.is_unix_socket() != b.is_unix_socket()) return false;
  if (a.is_unix_socket()) {
    // Spelled apart, the same file ("/run//redis.sock", "/run/./redis.sock"); the path is
    // compared as text only, never looked up.
    return std::filesystem::path(a.socket_path).lexically_normal() ==
           std::filesystem::path(b.socket_path).lexically_normal();
  }
  return a.host == b.host && a.port == b.port;
}

// "ADDRESS[,ADDRESS...]": one Redis, or the shards of a store in their order.
std::vector<RedisAddress> redis_addresses(std::string list) {
  if (!list.empty() && list.back() == '/') list.pop_back();
  std::vector<RedisAddress> addresses;
  // With <=, an empty list or a trailing comma still yields an empty element, which redis_address
  // refuses, so the result is never empty. "a:1,b:2" has size 7: the elements start at 0 and 4,
  // then at becomes 8 and the loop ends.
  for (std::size_t at = 0; at <= list.size();) {
    const auto comma = std::min(list.find(',', at), list.size());
    const auto text = std::string_view(list).substr(at, comma - at);
    auto address = redis_address(text);
    for (const auto& earlier : addresses) {
      if (same_redis(earlier, address))
        throw std::invalid_argument("--store names the Redis at " + std::string(text) +
                                    " twice; each shard needs a Redis of its own");
    }
    addresses.push_back(std::move(address));
    at = comma + 1;
  }
  return addresses;
}

}  // namespace

void keep_most_active(std::vector<PlayerActivity>& players, int top) {
  std::stable_sort(players.begin(), players.end(),
                   [](const PlayerActivity& a, const PlayerActivity& b) {
                     // b stands on the left, so larger values sort first: 50 runs come before 40
                     // whatever the refusals, which count only between equal runs.
                     return std::tie(b.team_runs, b.refused, b.team_submissions) <
                            std::tie(a.team_runs, a.refused, a.team_submissions);
                   });
  // Without the max, a top of -1 would turn into a huge size_t and keep everyone; now zero or less
  // empties the list.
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
    // The list holds at least one address, so the sharded store below gets two or more.
    if (addresses.size() == 1) {
      return std::make_unique<RedisStore>(addresses[0], options.connections,
                                          options.replay_window_seconds);
    }
    return std::make_unique<ShardedRedisStore>(addresses, options.connections,
                                               options.replay_window_seconds);
  }
  throw std::invalid_argument(
      "--store must be sqlite:PATH or redis://ADDRESS[,ADDRESS...] (each HOST:PORT or "
      "unix:/PATH), not \"" +
      spec + "\"");
}

}  // namespace leaderboard
