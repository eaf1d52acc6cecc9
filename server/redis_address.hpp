#pragma once
// Where one Redis listens: a TCP host and port, or a Unix domain socket on this host.

#include <string>

namespace leaderboard {

struct RedisAddress {
  std::string host;  // TCP; empty for a socket
  int port = 0;
  std::string socket_path;  // a Unix socket instead of TCP when not empty; absolute

  static RedisAddress tcp(std::string host, int port) { return {std::move(host), port, {}}; }
  static RedisAddress unix_socket(std::string path) { return {{}, 0, std::move(path)}; }

  bool is_unix_socket() const { return !socket_path.empty(); }
  // As an operator writes it in --store, for messages: "HOST:PORT" ("[::1]:PORT") or
  // "unix:/PATH".
  std::string text() const;
};

}  // namespace leaderboard
