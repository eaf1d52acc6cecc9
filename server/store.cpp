#include "store.hpp"

#include "listen_address.hpp"
#include "redis_store.hpp"
#include "sqlite_store.hpp"

namespace leaderboard {

std::unique_ptr<Store> open_store(const std::string& spec, const StoreOptions& options) {
  if (spec.starts_with("sqlite:")) {
    const std::string path = spec.substr(7);
    if (path.empty()) throw std::invalid_argument("--store sqlite:PATH needs a path");
    return std::make_unique<SqliteStore>(path, SqliteOptions{options.wal_limit_bytes});
  }
  if (spec.starts_with("redis://")) {
    std::string rest = spec.substr(8);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const auto address = parse_listen_address(rest);
    if (!address || address->port == 0)
      throw std::invalid_argument("--store redis://HOST:PORT needs a host and a port");
    return std::make_unique<RedisStore>(address->host, address->port, options.connections,
                                        options.replay_window_seconds);
  }
  throw std::invalid_argument("--store must be sqlite:PATH or redis://HOST:PORT, not \"" + spec +
                              "\"");
}

}  // namespace leaderboard
