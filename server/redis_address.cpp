/*
 * Renders an address for messages, bracketing a host with colons to set the port apart.
 */
#include "redis_address.hpp"

namespace leaderboard {

std::string RedisAddress::text() const {
  if (is_unix_socket()) return "unix:" + socket_path;
  const bool bracketed = host.find(':') != std::string::npos;
  return (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace leaderboard
