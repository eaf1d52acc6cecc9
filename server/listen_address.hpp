#pragma once
// "HOST:PORT" as given to --listen; an IPv6 host is written in brackets, "[::1]:8080".

#include <optional>
#include <string>
#include <string_view>

namespace leaderboard {

struct ListenAddress {
  std::string host;
  int port = 0;  // 0: the system picks a free port
};

std::optional<ListenAddress> parse_listen_address(std::string_view text);

}  // namespace leaderboard
